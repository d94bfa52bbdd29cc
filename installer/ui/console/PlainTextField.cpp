/*
 * Asks for a line of text through the shared text question, echoed, with surrounding spaces
 * trimmed from the answer.
 */
#include "ui/console/PlainTextField.h"

#include "ui/console/TextFieldQuestion.h"

namespace ConsoleInterface {

int PlainTextField::ask(const FieldSpec* field, InputProvider* provider,
                        InstallExchangeInfo* engine) {
  return askTextField(field, provider, engine, true, TextTidy::kTrimSpaces);
}

}  // namespace ConsoleInterface
