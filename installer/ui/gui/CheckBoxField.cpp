/*
 * Ties a wxCheckBox on a dialog page to an installer variable that is written as "1" or "0". The
 * box is filled from the variable when created or reloaded, and a click or a store writes it back.
 * The field's condition decides at layout whether the box is shown, and a hidden box is neither
 * stored nor reloaded.
 */
#include "ui/gui/CheckBoxField.h"

#include <wx/checkbox.h>
#include <wx/panel.h>

#include "engine/InstallExchangeInfo.h"
#include "tutils/AsciiChars.h"
#include "ui/gui/MainFrame.h"

namespace WxFields {

CheckBoxField::CheckBoxField(int index, const FieldSpec& spec, int spacing)
    : DialogField(index, spec, spacing) {}

wxCheckBox* CheckBoxField::checkBox() const { return static_cast<wxCheckBox*>(mainControl_); }

void CheckBoxField::create(int x, int& y, int& id, bool show) {
  if (!page_) return;
  shown_ = show;
  const wxSize size(spec_.width > 0 ? spec_.width : -1, spec_.height > 0 ? spec_.height : -1);
  auto* box = new wxCheckBox(page_->panel(), id, wxString::FromUTF8(spec_.label.c_str()),
                             wxPoint(x, y), size, 0, wxDefaultValidator, "check");
  mainControl_ = box;
  const wxString tip = labelToolTip();
  if (!tip.empty()) box->SetToolTip(tip);
  box->Show(show);
  setOwnForeground(box, themed(), spec_.labelColours.foreground);
  std::string value;
  readVariable(5, &value);
  // An empty value leaves the box unchecked.
  box->SetValue(!value.empty() && value[0] == '1');
  // One and a half spacings are part of the row: spacing 10 and a box 20 high give 35. A hidden
  // box keeps this height for layout but does not move y.
  height_ = spacing_ * 3 / 2 + box->GetSize().GetHeight();
  if (show) y += height_;
  page_->registerFieldCommand(id, this);
  ++id;
}

void CheckBoxField::onCommand(int) {
  InstallExchangeInfo* e = engine();
  wxCheckBox* box = checkBox();
  if (!e || !box) return;
  const char* now = box->GetValue() ? "1" : "0";
  std::string current;
  // Nothing is written or refreshed when the variable already holds the box's state.
  if (readVariable(5, &current) == -1 || TUtils::equalsIgnoreCase(current.c_str(), now)) return;
  e->setVariable(spec_.variable.c_str(), now);
  const int dialog = e->getCurrentDialog();
  const int subDialog = e->getCurrentSubDialog();
  // The new value is stored by now; the refresh is only needed if the current dialog uses the
  // variable.
  if (e->getVariableUsage(spec_.variable.c_str(), dialog, subDialog) == 0) return;
  page_->setFocusTarget(box);
  refreshAfterChange(0, 1);
}

void CheckBoxField::storeValue() {
  InstallExchangeInfo* e = engine();
  wxCheckBox* box = checkBox();
  if (!e || !shown_ || !box) return;
  e->setVariable(spec_.variable.c_str(), box->GetValue() ? "1" : "0");
}

void CheckBoxField::loadValue() {
  wxCheckBox* box = checkBox();
  if (!engine() || !shown_ || !box) return;
  std::string value;
  readVariable(16, &value);
  box->SetValue(!TUtils::equalsIgnoreCase(value.c_str(), "0"));
}

void CheckBoxField::layout(int& y) {
  wxCheckBox* box = checkBox();
  if (!box) return;
  InstallExchangeInfo* e = engine();
  if (!e || !e->evaluateCondition(spec_.condition.c_str())) {
    shown_ = false;
    box->Hide();
    // y is left alone, so the next field moves up into the free row.
    return;
  }
  shown_ = true;
  const wxRect r = box->GetRect();
  box->SetSize(r.x, layoutRow(y), r.width, r.height, wxSIZE_AUTO);
  box->Show();
  y += height_;
}

}  // namespace WxFields
