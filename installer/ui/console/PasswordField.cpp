/*
 * Asks for a secret through the shared text question, with echo off and the answer kept untrimmed.
 */
#include "ui/console/PasswordField.h"

#include "ui/console/TextFieldQuestion.h"

namespace ConsoleInterface {

int PasswordField::ask(const FieldSpec* field, InputProvider* provider,
                       InstallExchangeInfo* engine) {
  return askTextField(field, provider, engine, false, TextTidy::kAsTyped);
}

}  // namespace ConsoleInterface
