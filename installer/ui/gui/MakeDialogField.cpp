#include <memory>

#include "ui/gui/DialogField.h"

// The kinds of fields are added here as they are built; a type without a kind makes no field.
std::unique_ptr<DialogField> makeDialogField(int, const FieldSpec&, int) { return nullptr; }
