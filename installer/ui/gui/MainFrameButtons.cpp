// The buttons and fields of a page: button windows by kind (link style, themed, native), their
// accelerators on themed pages, and the fields built from the dialog model's records.
#include <vector>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/dcclient.h>

#include "engine/ButtonSpec.h"
#include "engine/FieldSpec.h"
#include "engine/Installer.h"
#include "ui/gui/DialogField.h"
#include "ui/gui/FitText.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageIds.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/WxColour.h"
#include "ui/gui/WxDialogButton.h"
#include "ui/gui/WxLinkStyledButton.h"

namespace {

// The label as shown: without the '&' that marks its mnemonic.
wxString withoutMnemonic(const wxString& label) {
  // Only the first '&' goes; a label without one comes back unchanged.
  wxString shown = label;
  const int amp = shown.Find('&');
  if (amp != wxNOT_FOUND) shown.Remove(static_cast<size_t>(amp), 1);
  return shown;
}

}  // namespace

// The width is measured without the '&', since the mnemonic mark takes no room on screen. A button
// 80 pixels wide leaves 72 for a drawn label and 56 for a native one. A label that fits is
// returned untouched, '&' included, and buildButton relies on that to tell whether it was cut.
wxString MainFrame::fittedButtonLabel(const wxString& label, int width, bool drawn) {
  // The room the label has: a drawn button (themed or link style) draws it centred on its whole
  // face, a native one within its frame and padding.
  const int room = width - (drawn ? 8 : 24);
  wxClientDC dc(panel_);
  dc.SetFont(panel_->GetFont());
  const wxString shown = withoutMnemonic(label);
  const FittedText fitted = fitText(
      shown, room, 1, [&dc](const wxString& line) { return dc.GetTextExtent(line).GetWidth(); });
  if (!fitted.cut) return label;
  // The mnemonic stays marked while its letter is still shown.
  wxString cut = fitted.text;
  const int amp = label.Find('&');
  // After the '&' is taken out, its letter sits at index amp, and it must lie before the last
  // three characters of the cut text. With amp 0 and a cut text of 7 characters the mark goes back
  // in; with amp 5 and 8 characters (5 + 3 is not below 8) it is left out.
  if (amp != wxNOT_FOUND && static_cast<size_t>(amp) + 3 < cut.length()) {
    cut.insert(static_cast<size_t>(amp), '&');
  }
  return cut;
}

PageButton MainFrame::buildButton(const ButtonSpec& spec, int& id) {
  PageButton button;
  button.label = spec.label;
  button.condition = spec.condition;
  button.enableCondition = spec.enableCondition;
  button.action = spec.action;
  button.flags = spec.flags;
  button.shift = spec.dialogShift;
  button.hAlign = spec.hAlign;
  button.vAlign = spec.vAlign;
  const PageBox box = placeOnPage(spec.x, spec.y, spec.width, spec.height, spec.hAlign, spec.vAlign,
                                  pageClientSize());
  button.x = box.x;
  button.y = box.y;
  button.w = box.w;
  button.h = box.h;
  button.id = id++;

  const wxString label = fittedButtonLabel(wxString::FromUTF8(spec.label.c_str()), box.w,
                                           (spec.flags & kButtonLinkStyle) || themed());
  const wxPoint position(box.x, box.y);
  const wxSize size(box.w, box.h);
  const int activeColours[2] = {spec.activeBackgroundColour, spec.activeForegroundColour};
  // The engine pointer is null once the front end has detached, so the colour then falls back to
  // none.
  const int inactiveText = engine_ ? engine_->getThemeColour(kSlotInactiveText) : kColourNone;
  // Link style is tested first, so such a button looks the same on themed and native pages.
  if (spec.flags & kButtonLinkStyle) {
    button.window = new wxLinkStyledButton(panel_, button.id, label, position, size, inactiveText,
                                           activeColours, wxTAB_TRAVERSAL);
  } else if (themed()) {
    button.window = new wxDialogButton(panel_, button.id, label, position, size, inactiveText,
                                       activeColours, wxTAB_TRAVERSAL);
  } else {
    button.window =
        new wxButton(panel_, button.id, label, position, size, 0, wxDefaultValidator, "button");
  }
  // On pages that are not themed the script's two colours are ignored, for link style buttons too.
  if (themed()) {
    if (spec.foregroundColour != kColourNone) {
      button.window->SetForegroundColour(colourFromBgr(spec.foregroundColour));
    }
    if (spec.backgroundColour != kColourNone) {
      button.window->SetBackgroundColour(colourFromBgr(spec.backgroundColour));
    }
  }
  // A difference means the label was shortened, so the tool tip carries the whole text.
  if (label != wxString::FromUTF8(spec.label.c_str())) {
    button.window->SetToolTip(withoutMnemonic(wxString::FromUTF8(spec.label.c_str())));
  }
  if (spec.flags & kButtonDisableable) button.window->Disable();
  return button;
}

// The table is rebuilt from the main and sub buttons as they are now, so it has to be called again
// after either table changes, or Alt keys would still send the ids of dropped buttons.
void MainFrame::updateAccelerators() {
  std::vector<wxAcceleratorEntry> entries;
  for (std::vector<PageButton>* table : {&mainButtons_, &subButtons_}) {
    for (const PageButton& button : *table) {
      const wxString label = wxString::FromUTF8(button.label.c_str());
      const int amp = label.Find('&');
      // A button without a mnemonic has no entry (the table keeps no empty ones).
      if (amp == wxNOT_FOUND || static_cast<size_t>(amp) + 1 >= label.length()) continue;
      int key = static_cast<int>(label[static_cast<size_t>(amp) + 1].GetValue());
      // Lower-case ASCII letters are folded to capitals, so "&next" and "&Next" both give Alt+N;
      // other characters pass as they are.
      if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
      entries.emplace_back(wxACCEL_ALT, key, button.id);
    }
  }
  entries.emplace_back(wxACCEL_NORMAL, WXK_RETURN, kEnterCommandId);
  entries.emplace_back(wxACCEL_ALT, WXK_ALT, kAltCommandId);
  const wxAcceleratorTable table(static_cast<int>(entries.size()), entries.data());
  if (table.IsOk()) SetAcceleratorTable(table);
}

std::unique_ptr<DialogField> MainFrame::createField(FieldSpec& copy, int x, int& y, int& id,
                                                    int index, bool visible) {
  const wxSize client = pageClientSize();
  // A width below -1 is the distance kept from the right edge: at scale 1, with a client width of
  // 500 and x 25, -20 gives 500 - 20 - 25 = 455.
  if (copy.width < -1) {
    copy.width = client.GetWidth() + scaled(copy.width) - x;
  } else if (copy.width == -1 || copy.width == 0) {
    // No width given: the field runs to 16 script units before the right edge.
    copy.width = client.GetWidth() - x - scaled(16);
  } else {
    copy.width = scaled(copy.width);
  }
  // Zero and negative heights reach the field unscaled.
  if (copy.height > 0) copy.height = scaled(copy.height);
  std::unique_ptr<DialogField> field = makeDialogField(index, copy, scaled(8));
  if (!field) return nullptr;
  field->setPage(this);
  field->create(x, y, id, visible);
  field->raise();
  // The condition is evaluated after create, once the controls exist; an empty one leaves the
  // field as it was created.
  if (!copy.enable.empty() && copy.type != kFieldRadioButtons && engine_) {
    field->enable(engine_->evaluateCondition(copy.enable.c_str()) != 0);
  }
  return field;
}
