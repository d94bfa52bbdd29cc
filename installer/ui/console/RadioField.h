// The question of a RadioButtons field (type 32): one of the choices of its Content (';' between
// labels), each followed by its Description piece when there are at least as many labels as
// descriptions; choice i is enabled unless piece i of Enable ('|' between conditions) is false.
// The variable's value, when it names a choice, is the default. Stored as the choice's index, or
// -1 after an abort.
#pragma once

#include "ui/console/ConsoleField.h"

namespace ConsoleInterface {

class RadioField : public ConsoleField {
 public:
  int ask(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine) override;
};

}  // namespace ConsoleInterface
