// The question of a CheckBox field (type 31): "no" or "yes" (whole words, any letter case), with
// the variable's value (-1, 0 or 1) as the default. Stored as 0, 1, or -1 after an abort.
#pragma once

#include "ui/console/ConsoleField.h"

namespace ConsoleInterface {

class CheckboxField : public ConsoleField {
 public:
  int ask(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine) override;
};

}  // namespace ConsoleInterface
