// The question of an EditBox field (type 36): a text, echoed; an empty answer keeps the current
// value (else the default), an aborted one takes the default. The answer is stored trimmed of
// leading and trailing white space.
#pragma once

#include "ui/console/ConsoleField.h"

namespace ConsoleInterface {

class PlainTextField : public ConsoleField {
 public:
  int ask(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine) override;
};

}  // namespace ConsoleInterface
