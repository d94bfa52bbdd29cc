#include "engine/PageWayOn.h"

#include <cstring>

#include "engine/DialogSpec.h"

namespace {

// The place and size of the window's own button (those of the default Next button).
constexpr int kButtonRight = 100;
constexpr int kButtonBottom = 50;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;

// True when one of the buttons moves on through the dialogs.
bool movesOn(const RecordList<ButtonSpec>& buttons) {
  for (const ButtonSpec& button : buttons) {
    if ((button.flags & kButtonDialogShift) && button.dialogShift > 0) return true;
  }
  return false;
}

// True when the page's activation passes over it (the special name is compared exactly, as the
// activation compares it).
bool passesItself(const DialogSpec& page) {
  return (page.flags & kDialogAutoNext) != 0 || std::strcmp(page.name.c_str(), "PostInstall") == 0;
}

void addButton(DialogSpec& page, bool finish) {
  page.buttons.append(ButtonSpec(finish ? "&Close" : "&Next", nullptr, nullptr, nullptr, 1,
                                 kButtonDialogShift | kButtonDefault, kButtonRight, kButtonBottom,
                                 kButtonWidth, kButtonHeight, kAlignRight, kAlignBottom,
                                 kColourNone, kColourNone, kColourNone, kColourNone));
}

}  // namespace

std::vector<std::string> giveEveryPageAWayOn(PArray<DialogSpec>& dialogs) {
  std::vector<std::string> given;
  for (DialogSpec& dialog : dialogs) {
    const bool finish = (dialog.flags & kDialogFinish) != 0;
    const bool ownButtons = movesOn(dialog.buttons);
    if (!dialog.hasSubDialogs() || dialog.subDialogs.count() == 0) {
      if (ownButtons || passesItself(dialog)) continue;
      addButton(dialog, finish);
      given.push_back(dialog.name.c_str());
      continue;
    }
    if (ownButtons) continue;
    for (DialogSpec& sub : dialog.subDialogs) {
      if (movesOn(sub.buttons) || passesItself(sub)) continue;
      addButton(sub, finish || (sub.flags & kDialogFinish) != 0);
      given.push_back(std::string(dialog.name.c_str()) + "/" + sub.name.c_str());
    }
  }
  return given;
}
