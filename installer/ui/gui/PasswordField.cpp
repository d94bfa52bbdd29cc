/*
 * An edit box field that differs from its base only by a constructor argument and the masking
 * wxTE_PASSWORD style.
 */
#include "ui/gui/PasswordField.h"

#include <wx/textctrl.h>

namespace WxFields {

PasswordField::PasswordField(int index, const FieldSpec& spec, int spacing)
    : EditBoxField(index, spec, spacing, false) {}

void PasswordField::create(int x, int& y, int& id, bool show) {
  createControls(x, y, id, show, wxTE_PASSWORD);
}

}  // namespace WxFields
