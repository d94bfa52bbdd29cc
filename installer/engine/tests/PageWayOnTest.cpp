// Every page of the window has a way on: a table of dialogs, each named with what its pages hold,
// and which of them get the window's own button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DialogSpec.h"
#include "engine/PageWayOn.h"

namespace {

ButtonSpec button(const char* label, int shift, unsigned flags, const char* action = nullptr) {
  return ButtonSpec(label, nullptr, nullptr, action, shift, flags, 10, 10, 80, 30, kAlignNone,
                    kAlignNone, kColourNone, kColourNone, kColourNone, kColourNone);
}

DialogSpec page(const char* name, unsigned flags, std::vector<ButtonSpec> buttons = {}) {
  DialogSpec dialog(name, 0, 560, 400, kColourNone, kColourNone, flags, "");
  for (const ButtonSpec& b : buttons) dialog.buttons.append(b);
  return dialog;
}

const ButtonSpec kNext = button("&Next", 1, kButtonDialogShift | kButtonDefault);
const ButtonSpec kBack = button("&Back", -1, kButtonDialogShift);
const ButtonSpec kCancel = button("Cancel", 0, kButtonAction, "Cancel");

struct Case {
  const char* name;
  std::vector<DialogSpec> dialogs;
  std::vector<std::string> given;  // the pages that get a button
};

// The label of the window's button on a page, or "" when the page kept its buttons as they were.
std::string addedLabel(const DialogSpec& before, const DialogSpec& after) {
  if (after.buttons.count() == before.buttons.count()) return "";
  EXPECT_EQ(after.buttons.count(), before.buttons.count() + 1);
  const ButtonSpec& added = after.buttons.at(after.buttons.count() - 1);
  // At the place of the default Next button, shifting by one, the page's default button.
  EXPECT_EQ(added.dialogShift, 1);
  EXPECT_EQ(added.flags, static_cast<unsigned>(kButtonDialogShift | kButtonDefault));
  EXPECT_EQ(added.x, 100);
  EXPECT_EQ(added.y, 50);
  EXPECT_EQ(added.width, 80);
  EXPECT_EQ(added.height, 30);
  EXPECT_EQ(added.hAlign, kAlignRight);
  EXPECT_EQ(added.vAlign, kAlignBottom);
  return added.label.c_str();
}

DialogSpec withSubs(const char* name, unsigned flags, std::vector<ButtonSpec> buttons,
                    std::vector<DialogSpec> subs) {
  DialogSpec dialog = page(name, flags | kDialogHasSubDialogs, std::move(buttons));
  for (const DialogSpec& sub : subs) dialog.subDialogs.append(sub);
  return dialog;
}

}  // namespace

TEST(EnginePageWayOn, APageWithoutAWayOnGetsTheWindowsButton) {
  const std::vector<Case> cases = {
      {"a Next button", {page("Welcome", 0, {kCancel, kNext})}, {}},
      {"no button", {page("Welcome", 0)}, {"Welcome"}},
      {"only Back and Cancel", {page("Options", 0, {kBack, kCancel})}, {"Options"}},
      {"a finish page without button", {page("Finish", kDialogFinish)}, {"Finish"}},
      {"AutoNext", {page("Register", kDialogAutoNext)}, {}},
      {"PostInstall", {page("PostInstall", 0)}, {}},
      {"postinstall in other letters (the activation compares exactly)",
       {page("postInstall", 0)},
       {"postInstall"}},
      {"sub-dialogs under the dialog's Next",
       {withSubs("Install", 0, {kNext}, {page("Uninstall", 0), page("CopyProgress", 0)})},
       {}},
      {"sub-dialogs without the dialog's button",
       {withSubs("Install", 0, {kCancel},
                 {page("Uninstall", kDialogAutoNext), page("CopyProgress", 0, {kNext}),
                  page("RevertInstallation", 0), page("RegisterApplication", kDialogFinish)})},
       {"Install/RevertInstallation", "Install/RegisterApplication"}},
      {"a dialog with sub-dialogs that has none", {withSubs("Install", 0, {}, {})}, {"Install"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PArray<DialogSpec> dialogs(16);
    for (const DialogSpec& d : c.dialogs) dialogs.append(d);
    EXPECT_EQ(giveEveryPageAWayOn(dialogs), c.given);
    // Which pages got which label: a Finish page (or a page of a Finish sub-dialog) is closed.
    for (int i = 0; i < dialogs.count(); ++i) {
      const DialogSpec& before = c.dialogs[static_cast<size_t>(i)];
      const DialogSpec& after = dialogs.at(i);
      const std::string own = addedLabel(before, after);
      const bool given =
          std::find(c.given.begin(), c.given.end(), before.name.c_str()) != c.given.end();
      EXPECT_EQ(own, given ? ((before.flags & kDialogFinish) ? "&Close" : "&Next") : "");
      for (int s = 0; s < after.subDialogs.count(); ++s) {
        const DialogSpec& sub = after.subDialogs.at(s);
        const std::string path = std::string(before.name.c_str()) + "/" + sub.name.c_str();
        const bool subGiven = std::find(c.given.begin(), c.given.end(), path) != c.given.end();
        EXPECT_EQ(addedLabel(before.subDialogs.at(s), sub),
                  subGiven ? ((sub.flags & kDialogFinish) ? "&Close" : "&Next") : "");
      }
    }
  }
}
