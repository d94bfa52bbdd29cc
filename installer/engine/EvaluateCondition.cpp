// evaluateCondition: a condition of the install script, after its [NAME] references are expanded.
//
// A reference outside quotes is pasted into the condition as text, so [COUNT]>=2 compares numbers.
// A complete reference inside quotes ('[MODE]'=='full') gives literal text: an apostrophe in the
// value stays part of the quoted text instead of ending it. A reference whose text runs over an
// apostrophe, and an undefined one, stay as the script wrote them.
#include <cstring>
#include <string>
#include <vector>

#include "engine/ConditionReader.h"
#include "engine/Installer.h"

int Installer::evaluateCondition(const char* condition) {
  if (!condition || !*condition) return 1;

  std::string expanded;
  std::vector<unsigned char> literal;
  expandReferences(condition, false, &expanded, &literal);
  literal.push_back(0);

  // The expansion goes into the engine's condition buffer, which grows to the smallest multiple of
  // its step that holds it with its NUL.
  const int needed = static_cast<int>(expanded.size()) + 1;
  if (needed > conditionBufferSize) {
    conditionBufferSize =
        (needed + kConditionBufferStep - 1) / kConditionBufferStep * kConditionBufferStep;
    conditionBuffer.assign(static_cast<size_t>(conditionBufferSize), '\0');
  }
  std::memcpy(conditionBuffer.data(), expanded.c_str(), static_cast<size_t>(needed));

  ConditionReader reader(conditionBuffer.data(), literal.data());
  size_t pos = 0;
  int result = reader.readCondition(&pos);
  if (result < 0) logDebug("WARNING: Encountered errors in condition: \"%s\"", condition);
  return result;
}
