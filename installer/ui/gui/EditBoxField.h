// The text field of a dialog page (and the base of the password field): a label on the left
// two fifths of the field's width and a text box on the rest. Typing stores each change in the
// variable at once, untrimmed; storing the field writes the box text trimmed of surrounding white
// space (when the field trims). Shown, enabled and empty, the field is invalid.
#pragma once

#include <string>

#include "ui/gui/DialogField.h"

class wxStaticText;
class wxTextCtrl;

namespace WxFields {

class EditBoxField : public DialogField {
 public:
  EditBoxField(int index, const FieldSpec& spec, int spacing, bool trim);

  void create(int x, int& y, int& id, bool show) override;
  void destroy() override;
  void enable(bool on) override;
  void raise() override;
  void loadValue() override;
  void storeValue() override;
  void layout(int& y) override;
  bool validate() override;

  wxStaticText* label() const { return label_; }
  wxTextCtrl* textBox() const { return box_; }

 protected:
  // Builds the controls with the text box's style (0, or a masked box for passwords).
  void createControls(int x, int& y, int& id, bool show, long boxStyle);
  // A change of the box text by the user: stored at once, the page refreshed as the variable asks
  // (and with its fields when the text became empty or stopped being empty).
  void onTextChanged(wxCommandEvent& event);
  // The box text as UTF-8, trimmed when the field trims.
  std::string boxText(bool trimmed) const;
  // The box colours of the valid or invalid state (theme only).
  void applyBoxColours();

  bool inChange_ = false;  // set while the field's own text change stores and refreshes
  wxStaticText* label_ = nullptr;
  wxTextCtrl* box_ = nullptr;
  bool trim_;
};

}  // namespace WxFields
