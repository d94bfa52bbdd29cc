/*
 * Asks one text question of a dialog field and leaves the tidied answer in the field's variable.
 * The current and default values are read once, before the loop, so a repeated question offers the
 * same ones. Tidying comes before the folder check, so the text that is checked is exactly the
 * text that is stored. Edit boxes and passwords leave the loop after one round, folders once
 * folderFault returns an empty text.
 */
#include "ui/console/TextFieldQuestion.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/FieldSpec.h"
#include "engine/InstallExchangeInfo.h"
#include "engine/TextCut.h"
#include "tutils/FolderFault.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"
#include "tutils/TerminalPrint.h"
#include "tutils/TextClean.h"
#include "ui/console/InputProvider.h"

namespace ConsoleInterface {

int askTextField(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine,
                 bool echo, TextTidy tidy) {
  if (!field || !provider || !engine) return 0;
  if (!engine->evaluateCondition(field->condition)) return 0;
  const int size = TUtils::kPathBufferSize;
  std::vector<char> current(size, '\0');
  std::vector<char> defaultValue(size, '\0');
  std::vector<char> answer(size, '\0');
  engine->getVariable(field->variable, current.data(), size);
  engine->getVariableDefault(field->variable, defaultValue.data(), size);
  for (;;) {
    bool answered = true;
    if (!provider->askString(field->label, answer.data(), size, current.data(), defaultValue.data(),
                             echo)) {
      // Whatever the provider left in the buffer is overwritten; the default is taken, not the
      // current value.
      copyCut(answer.data(), defaultValue.data(), size);
      answered = false;
    }
    if (tidy == TextTidy::kCleanPath) TUtils::cleanPath(answer.data());
    if (tidy == TextTidy::kTrimSpaces) TUtils::trimSpaces(answer.data());
    if (tidy != TextTidy::kCleanPath) break;
    // A folder without its drive (or network name) would land relative to the current folder; one
    // whose names the file system or the run's journal cannot hold would fail half way.
    const std::string fault = TUtils::folderFault(answer.data());
    if (fault.empty()) break;
    const std::string refusal =
        "ERROR: The folder \"" + TUtils::visibleText(answer.data()) + "\" " + fault;
    // Another round would bring the same text again: an unattended provider repeats its answer,
    // and an aborted question falls back to the same default.
    if (!answered || provider->answersUnattended()) {
      engine->failRun((refusal + " for \"" + field->label.c_str() + "\"").c_str());
      return -1;
    }
    TUtils::printfLaidOut("%s: please enter another.\n", refusal.c_str());
    std::fflush(stdout);
  }
  engine->setVariable(field->variable, answer.data());
  return 1;
}

}  // namespace ConsoleInterface
