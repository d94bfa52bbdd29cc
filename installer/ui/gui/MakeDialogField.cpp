/*
 * Turns a field's type code into the matching WxFields object, handing index, spec and spacing on
 * unchanged. The caller owns the result and sees only the DialogField interface.
 */
#include <memory>

#include "engine/DialogCodes.h"
#include "ui/gui/CheckBoxField.h"
#include "ui/gui/DialogField.h"
#include "ui/gui/DirectoryField.h"
#include "ui/gui/EditBoxField.h"
#include "ui/gui/InstallParameterField.h"
#include "ui/gui/PasswordField.h"
#include "ui/gui/RadioButtonsField.h"

std::unique_ptr<DialogField> makeDialogField(int index, const FieldSpec& spec, int spacing) {
  switch (spec.type) {
    case kFieldDirectory:
      return std::make_unique<WxFields::DirectoryField>(index, spec, spacing);
    case kFieldCheckBox:
      return std::make_unique<WxFields::CheckBoxField>(index, spec, spacing);
    case kFieldRadioButtons:
      return std::make_unique<WxFields::RadioButtonsField>(index, spec, spacing);
    case kFieldInstallParameter:
      return std::make_unique<WxFields::InstallParameterField>(index, spec, spacing);
    case kFieldEditBox:
      return std::make_unique<WxFields::EditBoxField>(index, spec, spacing, true);
    case kFieldPassword:
      return std::make_unique<WxFields::PasswordField>(index, spec, spacing);
    default:
      // An unlisted type gives null, so callers must test the result before using it. A new field
      // type needs its own case above.
      return nullptr;
  }
}
