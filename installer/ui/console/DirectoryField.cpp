/*
 * Asks for a path through the shared text question, with echo on and the answer tidied as a path.
 */
#include "ui/console/DirectoryField.h"

#include "ui/console/TextFieldQuestion.h"

namespace ConsoleInterface {

int DirectoryField::ask(const FieldSpec* field, InputProvider* provider,
                        InstallExchangeInfo* engine) {
  return askTextField(field, provider, engine, true, TextTidy::kCleanPath);
}

}  // namespace ConsoleInterface
