/*
 * Runs a labelled text box and keeps it in step with its install variable. Typing reaches
 * onTextChanged, which stores the raw text at once and refreshes the page; storeValue writes an
 * edited text again, trimmed if trim_ is set, and loadValue copies the variable back into the box.
 * These paths do nothing until the controls exist and the field is shown. Validity picks the box
 * colours, which are recomputed after creation, layout and enabling.
 */
#include "ui/gui/EditBoxField.h"

#include <algorithm>
#include <vector>

#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "engine/ColourTheme.h"
#include "engine/InstallExchangeInfo.h"
#include "tutils/TextClean.h"
#include "ui/gui/CreateStaticText.h"
#include "ui/gui/MainFrame.h"

namespace WxFields {

EditBoxField::EditBoxField(int index, const FieldSpec& spec, int spacing, bool trim)
    : DialogField(index, spec, spacing), trim_(trim) {}

void EditBoxField::create(int x, int& y, int& id, bool show) { createControls(x, y, id, show, 0); }

void EditBoxField::createControls(int x, int& y, int& id, bool show, long boxStyle) {
  if (!page_ || !engine()) return;
  std::string value;
  readVariable(TUtils::kPathBufferSize, &value);
  shown_ = show;
  const int w = spec_.width;
  // With a width of 500 and spacing 8, the label takes 200 and the box 284; the box starts at x +
  // 208 and ends 8 short of the field's right edge.
  const int labelWidth = (2 * w) / 5;
  const int boxWidth = (3 * w) / 5 - 2 * spacing_;
  wxPanel* panel = page_->panel();

  box_ = new wxTextCtrl(panel, id, wxString::FromUTF8(value), wxPoint(x + labelWidth + spacing_, y),
                        wxSize(boxWidth, -1), boxStyle, wxDefaultValidator, "text");
  // Bound after construction, so the initial value does not come back through onTextChanged as a
  // change.
  box_->Bind(wxEVT_TEXT, &EditBoxField::onTextChanged, this);
  box_->Bind(wxEVT_SET_FOCUS, &EditBoxField::onTextFocusGained, this);
  box_->Bind(wxEVT_KILL_FOCUS, &EditBoxField::onTextFocusLost, this);
  box_->Show(show);
  ++id;

  const int boxHeight = box_->GetSize().GetHeight();
  // Centres the label's text line on the box: a box 30 high with a line height of 16 moves the
  // label down by 7. The max keeps a low box from moving it up.
  const int offset = std::max(boxHeight - page_->lineHeight(), 0) / 2;
  const bool theme = themed();
  label_ = createStaticText(theme, panel, id, wxString::FromUTF8(spec_.label.c_str()),
                            wxPoint(x, y + offset), wxSize(labelWidth, -1), 0,
                            themeColour(kSlotInactiveText));
  const wxString tip = labelToolTip();
  if (!tip.empty()) label_->SetToolTip(tip);
  label_->Show(show);
  ++id;

  setOwnForeground(label_, theme, spec_.labelColours.foreground);
  applyBoxColours();
  height_ = std::max(label_->GetSize().GetHeight(), boxHeight) + spacing_ * 3 / 2;
  if (show) y += height_;
}

std::string EditBoxField::boxText(bool trimmed) const {
  if (!box_) return std::string();
  std::string text = box_->GetValue().utf8_string();
  if (trimmed) {
    // Trimming works in place on the string's buffer, so the string is then resized to the new NUL
    // position to make size and empty agree with it.
    TUtils::trimSpaces(&text[0]);
    text.resize(std::char_traits<char>::length(text.c_str()));
  }
  return text;
}

void EditBoxField::onTextChanged(wxCommandEvent&) {
  InstallExchangeInfo* e = engine();
  // A window that goes at the next idle time runs no more engine work (its yield would free it).
  if (!page_ || !e || !shown_ || !box_ || page_->destroyRequested()) return;
  // The refresh runs the engine, which may take up a page change that drops this field: the field
  // (and the window) stay until the handler has returned.
  MainFrame::EngineScope scope(page_);
  // While this is set loadValue returns early, so the refresh below cannot overwrite the box and
  // disturb the caret during typing.
  inChange_ = true;
  const std::string now = boxText(false);
  std::string old;
  const bool read = readVariable(TUtils::kPathBufferSize, &old) != -1;
  // Only a step to or from empty adds the fields to the refresh: "" to "a" does, "a" to "ab"
  // leaves the mask to the variable's own usage.
  const bool emptinessChanged = read && now != old && (now.empty() || old.empty());
  e->setVariable(spec_.variable.c_str(), now.c_str());
  refreshAfterChange(emptinessChanged ? static_cast<int>(kUpdateFields) : 0, 0);
  inChange_ = false;
}

void EditBoxField::loadValue() {
  if (!engine() || !shown_ || inChange_ || !box_) return;
  std::string value;
  if (readVariable(TUtils::kPathBufferSize, &value) == -1) return;
  // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so loading does not write the variable
  // again.
  box_->ChangeValue(wxString::FromUTF8(value));
}

void EditBoxField::storeValue() {
  InstallExchangeInfo* e = engine();
  if (!e || !shown_ || !box_ || !box_->IsModified()) return;
  // Resets the modified flag, so another call writes nothing until the text is edited again.
  box_->DiscardEdits();
  e->setVariable(spec_.variable.c_str(), boxText(trim_).c_str());
}

bool EditBoxField::validate() {
  if (!shown_ || !enabled_) return true;
  return !boxText(trim_).empty();
}

void EditBoxField::applyBoxColours() {
  setStateColours(box_, themed(), validate(), spec_.inputColours, spec_.invalidColours);
}

void EditBoxField::layout(int& y) {
  if (!label_ || !box_) return;
  InstallExchangeInfo* e = engine();
  if (!e || !e->evaluateCondition(spec_.condition.c_str())) {
    // A hidden field leaves y alone, so the next field takes its row, and validate then accepts it
    // whatever the box holds.
    shown_ = false;
    label_->Hide();
    box_->Hide();
    return;
  }
  shown_ = true;
  const int row = layoutRow(y);
  const int offset = std::max(box_->GetSize().GetHeight() - page_->lineHeight(), 0) / 2;
  label_->Move(label_->GetPosition().x, row + offset);
  box_->Move(box_->GetPosition().x, row);
  label_->Show();
  box_->Show();
  applyBoxColours();
  y += height_;
}

void EditBoxField::destroy() {
  if (label_) label_->Destroy();
  if (box_) box_->Destroy();
  label_ = nullptr;
  box_ = nullptr;
}

void EditBoxField::enable(bool on) {
  enabled_ = on;
  if (label_) label_->Enable(on);
  if (box_) box_->Enable(on);
  // Validity depends on the enabled state: a disabled box never shows the invalid colours.
  if (box_) applyBoxColours();
}

void EditBoxField::raise() {
  if (!shown_) return;
  if (label_) label_->Raise();
  if (box_) box_->Raise();
}

}  // namespace WxFields
