/*
 * Builds a labelled group of radio buttons from the field's specification and keeps its selection
 * and a script variable in step. create makes the controls, evaluates the option conditions and
 * only then picks a button, so that a disabled option is not preselected. A click arrives through
 * the page at onCommand, which writes the variable and refreshes the page when the variable is in
 * use there. layout later shows or hides the whole field by its condition, and the resulting
 * shown_ flag decides whether loadValue, storeValue and raise do anything.
 */
#include "ui/gui/RadioButtonsField.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "engine/ColourTheme.h"
#include "engine/InstallExchangeInfo.h"
#include "tutils/AsciiChars.h"
#include "tutils/TextSplit.h"
#include "ui/gui/CreateStaticText.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/WxColour.h"
#include "ui/gui/WxCustomRadioButton.h"

namespace WxFields {

namespace {

// The pieces of a list separated by ';': empty pieces between separators are kept, none after a
// final separator; an empty text has none.
std::vector<std::string> optionTexts(const char* text) {
  std::vector<std::string> pieces;
  if (!text || !*text) return pieces;
  std::string piece;
  for (const char* p = text; *p; ++p) {
    if (*p == ';') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += *p;
    }
  }
  // "A;;B;" gives "A", "" and "B": the tail after the last separator counts only when it has text.
  // Kept empty pieces hold the positions, so tool tips stay matched to their options.
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

}  // namespace

RadioButtonsField::RadioButtonsField(int index, const FieldSpec& spec, int spacing)
    : DialogField(index, spec, spacing) {
  PArray<TUtils::CharString> words;
  const int count = TUtils::splitText(spec_.style.text(), ';', words);
  // The last matching word wins, so "horizontal;vertical" ends up vertical; other words are
  // ignored.
  for (int i = 0; i < count; ++i) {
    const char* word = words.at(i).text();
    if (!word || !*word) continue;
    if (TUtils::equalsIgnoreCase(word, "horizontal")) horizontal_ = true;
    if (TUtils::equalsIgnoreCase(word, "vertical")) horizontal_ = false;
  }
}

// Uses one id for the label and one for each option, and leaves id at the next free one. y moves
// on only when the field is shown, but height_ is set either way because layout needs it later.
void RadioButtonsField::create(int x, int& y, int& id, bool show) {
  if (!page_) return;
  shown_ = show;
  std::vector<std::string> texts = optionTexts(spec_.content.c_str());
  if (static_cast<int>(texts.size()) > kMaxRadioOptions) texts.resize(kMaxRadioOptions);
  std::vector<std::string> tips;
  optionToolTips_ = !spec_.description.empty();
  if (optionToolTips_) tips = optionTexts(spec_.description.c_str());
  optionCount_ = static_cast<int>(texts.size());

  int row = y + spacing_;
  const bool theme = themed();
  const int inactive = themeColour(kSlotInactiveText);
  wxPanel* panel = page_->panel();
  label_ = createStaticText(theme, panel, id, wxString::FromUTF8(spec_.label.c_str()),
                            wxPoint(x, row), wxDefaultSize, 0, inactive);
  label_->Show(show);
  if (!spec_.tooltip.isEmpty()) label_->SetToolTip(wxString::FromUTF8(spec_.tooltip.text()));
  setOwnForeground(label_, theme, spec_.labelColours.foreground);
  ++id;

  const int labelHeight = label_->GetSize().GetHeight();
  int x0 = x;
  int step = 0;
  if (horizontal_) {
    x0 = x + spec_.width / 3;
    // Without options there is nothing to step over.
    step = optionCount_ > 0 ? ((2 * spec_.width) / 3) / optionCount_ : 0;
  } else {
    row += labelHeight + spacing_;
  }
  const int labelColour = spec_.labelColours.foreground;
  for (int i = 0; i < optionCount_; ++i) {
    const int bx = x0 + spacing_ + step * i;
    const wxString text = wxString::FromUTF8(texts[static_cast<size_t>(i)]);
    // wxRB_GROUP on the first button starts a new group; the buttons made after it join, so
    // selecting one clears the others.
    const long style = i == 0 ? wxRB_GROUP : 0;
    wxRadioButton* button;
    if (theme) {
      button = new wxCustomRadioButton(
          page_, panel, id, text, wxPoint(bx, row), wxDefaultSize, style,
          labelColour != kColourNone ? colourFromBgr(labelColour) : wxNullColour, inactive);
    } else {
      button = new wxRadioButton(panel, id, text, wxPoint(bx, row), wxDefaultSize, style,
                                 wxDefaultValidator, "radioButton");
    }
    buttons_[static_cast<size_t>(i)] = button;
    button->Show(show);
    setOwnForeground(button, theme, labelColour);
    if (!horizontal_) row += button->GetSize().GetHeight() + spacing_;
    page_->registerFieldCommand(id, this);
    ++id;
    // Options without a piece of the Description get no tool tip.
    if (optionToolTips_ && static_cast<size_t>(i) < tips.size()) {
      const wxString tip = wxString::FromUTF8(tips[static_cast<size_t>(i)]);
      if (auto* custom = dynamic_cast<wxCustomRadioButton*>(button)) {
        custom->setToolTip(tip);
      } else {
        button->SetToolTip(tip);
      }
    }
    // Options start enabled because updateOptionStates changes only those that have a condition.
    optionEnabled_[static_cast<size_t>(i)] = true;
  }
  if (horizontal_) row += labelHeight;
  row += spacing_;

  // Must run before the value is read, since the choice below depends on optionEnabled_.
  updateOptionStates();

  std::string value;
  int n = -1;
  // The stored index counts only if it is a number, in range and enabled. With three options "1"
  // selects the second; "7", or the index of a disabled option, falls back to the first enabled
  // one.
  if (readVariable(16, &value) != -1 && leadingInt(value.c_str(), &n) && n >= 0 &&
      n < optionCount_ && optionEnabled_[static_cast<size_t>(n)]) {
    buttons_[static_cast<size_t>(n)]->SetValue(true);
  } else {
    bool chosen = false;
    for (int i = 0; i < optionCount_ && !chosen; ++i) {
      if (!optionEnabled_[static_cast<size_t>(i)]) continue;
      buttons_[static_cast<size_t>(i)]->SetValue(true);
      chosen = true;
    }
    if (!chosen && optionCount_ > 0) {
      // Created right after the options, it joins their group and takes the selection from the
      // first option, which the toolkit selected when the group was made.
      noChoice_ = new wxRadioButton(panel, wxID_ANY, wxString(), wxPoint(x, y), wxSize(0, 0), 0,
                                    wxDefaultValidator, "radioButton");
      noChoice_->Hide();
      noChoice_->Disable();
      noChoice_->SetValue(true);
    }
    // Brings the variable in line with the fallback choice, or empties it when no option could be
    // chosen.
    onCommand(0);
  }
  height_ = row - y;
  if (show) y += height_;
}

void RadioButtonsField::updateOptionStates() {
  InstallExchangeInfo* e = engine();
  if (!page_ || !e || spec_.enable.empty()) return;
  PArray<TUtils::CharString> pieces;
  const int count = TUtils::splitText(spec_.enable.c_str(), '|', pieces);
  // Extra conditions beyond the array are ignored, and options without a condition keep the state
  // they had.
  for (int j = 0; j < std::min(count, kMaxRadioOptions); ++j) {
    const char* condition = pieces.at(j).text();
    optionEnabled_[static_cast<size_t>(j)] = e->evaluateCondition(condition ? condition : "") != 0;
  }
  // The label stays enabled as long as at least one option is.
  bool any = false;
  for (int i = 0; i < optionCount_; ++i) {
    const bool on = optionEnabled_[static_cast<size_t>(i)];
    if (buttons_[static_cast<size_t>(i)]) buttons_[static_cast<size_t>(i)]->Enable(on);
    any = any || on;
  }
  if (label_) label_->Enable(any);
}

int RadioButtonsField::selectedOption() const {
  for (int i = optionCount_ - 1; i >= 0; --i) {
    wxRadioButton* button = buttons_[static_cast<size_t>(i)];
    if (button && button->GetValue()) return i;
  }
  // Also the result when noChoice_ holds the selection, as that button is not in buttons_.
  return -1;
}

void RadioButtonsField::onCommand(int) {
  InstallExchangeInfo* e = engine();
  if (!page_ || !e) return;
  const int chosen = selectedOption();
  const std::string now = chosen >= 0 ? std::to_string(chosen) : std::string();
  std::string current;
  // Stopping when the variable already holds this choice avoids a needless refresh. No selection
  // compares as empty text.
  if (readVariable(16, &current) == -1 || TUtils::equalsIgnoreCase(current.c_str(), now.c_str())) {
    return;
  }
  e->setVariable(spec_.variable.c_str(), now.c_str());
  const int dialog = e->getCurrentDialog();
  const int subDialog = e->getCurrentSubDialog();
  if (e->getVariableUsage(spec_.variable.c_str(), dialog, subDialog) == 0) return;
  // The focus target is set before the refresh, because a command can rebuild the page and replace
  // these buttons.
  if (chosen >= 0) page_->setFocusTarget(buttons_[static_cast<size_t>(chosen)]);
  refreshAfterChange(0, 1);
}

void RadioButtonsField::storeValue() {
  InstallExchangeInfo* e = engine();
  // A hidden field leaves its variable untouched.
  if (!e || !shown_) return;
  e->setVariable(spec_.variable.c_str(), std::to_string(selectedOption()).c_str());
}

void RadioButtonsField::loadValue() {
  if (!engine() || !shown_) return;
  updateOptionStates();
  std::string value;
  readVariable(16, &value);
  int n = 0;
  if (value.empty() || !leadingInt(value.c_str(), &n) || n < 0 || n >= optionCount_) return;
  for (int k = 0; k < optionCount_; ++k) {
    // Starts at the stored option and wraps round to the next enabled one: with n = 2 of 3
    // options, and options 2 and 0 disabled, it tries 2, 0, 1 and selects 1. The variable is not
    // written here, and if all are disabled the selection stays as it was.
    const int i = (n + k) % optionCount_;
    if (optionEnabled_[static_cast<size_t>(i)]) {
      buttons_[static_cast<size_t>(i)]->SetValue(true);
      return;
    }
  }
}

void RadioButtonsField::layout(int& y) {
  if (!label_) return;
  InstallExchangeInfo* e = engine();
  if (!e || !e->evaluateCondition(spec_.condition.c_str())) {
    // A hidden field returns without touching y, so the fields after it close the gap.
    shown_ = false;
    label_->Hide();
    for (int i = 0; i < optionCount_; ++i) {
      if (buttons_[static_cast<size_t>(i)]) buttons_[static_cast<size_t>(i)]->Hide();
    }
    return;
  }
  shown_ = true;
  int row = layoutRow(y) + spacing_;
  label_->Move(label_->GetPosition().x, row);
  label_->Show();
  if (!horizontal_) row += label_->GetSize().GetHeight() + spacing_;
  for (int i = 0; i < optionCount_; ++i) {
    wxRadioButton* button = buttons_[static_cast<size_t>(i)];
    if (!button) continue;
    // Only the row changes; the column set by create stays, and side by side options share one
    // row.
    button->Move(button->GetPosition().x, row);
    button->Show();
    if (!horizontal_) row += button->GetSize().GetHeight() + spacing_;
  }
  // Adds the height measured by create, not one recomputed from the controls.
  y += height_;
}

void RadioButtonsField::destroy() {
  if (label_) label_->Destroy();
  label_ = nullptr;
  for (wxRadioButton*& button : buttons_) {
    if (!button) continue;
    // The button may be the source of the command that rebuilds the page: it goes later.
    button->Hide();
    wxTheApp->ScheduleForDestruction(button);
    // The pointers are cleared while optionCount_ stays, so selectedOption then meets only null
    // buttons and returns -1.
    button = nullptr;
  }
  if (noChoice_) wxTheApp->ScheduleForDestruction(noChoice_);
  noChoice_ = nullptr;
}

void RadioButtonsField::enable(bool on) {
  enabled_ = on;
  if (label_) label_->Enable(on);
  for (int i = 0; i < optionCount_; ++i) {
    wxRadioButton* button = buttons_[static_cast<size_t>(i)];
    // Enabling the field does not override an option's own condition: an option whose condition
    // failed stays disabled.
    if (button) button->Enable(on && optionEnabled_[static_cast<size_t>(i)]);
  }
}

void RadioButtonsField::raise() {
  if (!shown_) return;
  if (label_) label_->Raise();
  for (int i = 0; i < optionCount_; ++i) {
    if (buttons_[static_cast<size_t>(i)]) buttons_[static_cast<size_t>(i)]->Raise();
  }
}

}  // namespace WxFields
