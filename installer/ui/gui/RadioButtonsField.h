// The radio-buttons field of a dialog page: a label and one radio button per option (at most
// kMaxRadioOptions), one under the other or side by side (Style "horizontal"). The variable holds
// the chosen option's index in decimal ("0" for the first). Each option can have a condition of
// its own (Enable: conditions separated by '|'); a disabled option cannot be chosen. Never invalid.
#pragma once

#include <array>

#include "ui/gui/DialogField.h"

class wxRadioButton;
class wxStaticText;

namespace WxFields {

// The options a radio field holds; further options of the Content are not shown.
constexpr int kMaxRadioOptions = 20;

class RadioButtonsField : public DialogField {
 public:
  RadioButtonsField(int index, const FieldSpec& spec, int spacing);

  void onCommand(int id) override;
  void create(int x, int& y, int& id, bool show) override;
  void destroy() override;
  void enable(bool on) override;
  void raise() override;
  void loadValue() override;
  void storeValue() override;
  void layout(int& y) override;
  bool validate() override { return true; }

  // Re-evaluates the option conditions and enables the buttons and the label accordingly.
  void updateOptionStates();

  wxStaticText* label() const { return label_; }
  wxRadioButton* button(int i) const { return buttons_[static_cast<size_t>(i)]; }
  bool optionEnabled(int i) const { return optionEnabled_[static_cast<size_t>(i)]; }
  int optionCount() const { return optionCount_; }
  bool horizontal() const { return horizontal_; }

 private:
  // The highest option whose button is selected, or -1.
  int selectedOption() const;

  wxStaticText* label_ = nullptr;
  std::array<wxRadioButton*, kMaxRadioOptions> buttons_{};
  // A hidden button of the options' group, selected when no option may be chosen: the toolkit
  // keeps one button of a group selected, and it must not be a disabled option.
  wxRadioButton* noChoice_ = nullptr;
  bool optionToolTips_ = false;
  std::array<bool, kMaxRadioOptions> optionEnabled_{};
  int optionCount_ = 0;
  bool horizontal_ = false;
};

}  // namespace WxFields
