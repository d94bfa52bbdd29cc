/*
 * Turns a field into a numbered choice: labels, descriptions and per-choice conditions are split
 * from its texts, the provider asks, and the chosen index goes back into the variable that
 * supplied the default.
 */
#include "ui/console/RadioField.h"

#include <string>
#include <vector>

#include "engine/FieldSpec.h"
#include "engine/InstallExchangeInfo.h"
#include "tutils/TextSplit.h"
#include "ui/console/InputProvider.h"

namespace ConsoleInterface {

namespace {

// The variable's value is read into a buffer of this size.
constexpr int kValueSize = 512;

}  // namespace

int RadioField::ask(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine) {
  if (!field || !provider || !engine) return 0;
  if (!engine->evaluateCondition(field->condition)) return 0;
  char value[kValueSize] = {};
  engine->getVariable(field->variable, value, kValueSize);

  PArray<TUtils::CharString> labels(16);
  PArray<TUtils::CharString> descriptions(16);
  const int count = TUtils::splitText(field->content, ';', labels) > 0 ? labels.count() : 0;
  const int described =
      TUtils::splitText(field->description, ';', descriptions) > 0 ? descriptions.count() : 0;
  // Descriptions are used only when every one of them has its label.
  if (count >= described) {
    // Labels "A;B" with the single description "x" become "A x" and "B".
    for (int i = 0; i < described; ++i) {
      labels.at(i) =
          TUtils::CharString::joined3(labels.at(i).text(), " ", descriptions.at(i).text());
    }
  }

  PArray<TUtils::CharString> conditions(16);
  const int conditioned =
      !field->enable.empty() && TUtils::splitText(field->enable, '|', conditions) > 0
          ? conditions.count()
          : 0;
  // A choice without a condition of its own stays enabled; the minimum size of one keeps data()
  // valid when there are no choices.
  std::vector<unsigned char> enabled(static_cast<size_t>(count > 0 ? count : 1), 1);
  for (int i = 0; i < count && i < conditioned; ++i) {
    const char* condition = conditions.at(i).text();
    enabled[static_cast<size_t>(i)] =
        !condition || !*condition || engine->evaluateCondition(condition) ? 1 : 0;
  }

  // With three choices "2" preselects the last, while "3" or text without a number gives no
  // default.
  int number = -1;
  const int defaultIndex =
      readLeadingInt(value, &number) && number >= 0 && number < count ? number : -1;
  const int answer = provider->askChoice(field->label, defaultIndex, labels, enabled.data());
  // An aborted question stores -1, which a later ask takes as no default.
  engine->setVariable(field->variable, std::to_string(answer).c_str());
  return 1;
}

}  // namespace ConsoleInterface
