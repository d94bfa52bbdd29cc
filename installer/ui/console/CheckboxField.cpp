/*
 * Turns the stored value into a default answer, asks, and stores the answer as a decimal number.
 */
#include "ui/console/CheckboxField.h"

#include <string>

#include "engine/FieldSpec.h"
#include "engine/InstallExchangeInfo.h"
#include "ui/console/InputProvider.h"

namespace ConsoleInterface {

namespace {

// The variable's value is read into a buffer of this size.
constexpr int kValueSize = 16;

}  // namespace

int CheckboxField::ask(const FieldSpec* field, InputProvider* provider,
                       InstallExchangeInfo* engine) {
  if (!field || !provider || !engine) return 0;
  if (!engine->evaluateCondition(field->condition)) return 0;
  char value[kValueSize] = {};
  engine->getVariable(field->variable, value, kValueSize);
  int number = -1;
  // Text without a leading number, or with one outside -1 to 1, counts as undecided: both "yes"
  // and "2" give -1.
  const int defaultWord =
      readLeadingInt(value, &number) && number >= -1 && number <= 1 ? number : -1;
  // The order of the words fixes the stored number, "no" being 0.
  const int answer = provider->askYesNo(field->label, defaultWord, "no", "yes", 0, 1);
  engine->setVariable(field->variable, std::to_string(answer).c_str());
  return 1;
}

}  // namespace ConsoleInterface
