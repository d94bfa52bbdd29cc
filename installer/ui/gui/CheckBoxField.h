// The check-box field of a dialog page: one check box whose text is the field label. The variable
// holds "1" when ticked and "0" when not; a click stores the new value at once and refreshes the
// page as the variable asks. Never invalid.
#pragma once

#include "ui/gui/DialogField.h"

class wxCheckBox;

namespace WxFields {

class CheckBoxField : public DialogField {
 public:
  CheckBoxField(int index, const FieldSpec& spec, int spacing);

  void onCommand(int id) override;
  void create(int x, int& y, int& id, bool show) override;
  void loadValue() override;
  void storeValue() override;
  void layout(int& y) override;
  bool validate() override { return true; }

  wxCheckBox* checkBox() const;
};

}  // namespace WxFields
