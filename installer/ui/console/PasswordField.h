// The question of a Password field (type 37): a text read without echo; its current value is never
// shown. An empty answer keeps the current value (else the default), an aborted one takes the
// default. The answer is stored as typed.
#pragma once

#include "ui/console/ConsoleField.h"

namespace ConsoleInterface {

class PasswordField : public ConsoleField {
 public:
  int ask(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine) override;
};

}  // namespace ConsoleInterface
