// Looking variables up: getVariable with its substring modifiers, and getVariableDefault.
//
// A reference is a name, optionally followed by ":" and modifiers. A name that begins with "$"
// addresses a process environment variable; the seven built-in names are answered before the table
// is searched; everything else is a variable of the table.
#include <cstring>
#include <string>

#include "engine/Installer.h"
#include "engine/TextCut.h"
#include "plat/Env.h"
#include "tutils/NumberText.h"

void Installer::indexVariables() const {
  if (variables.data() != variablesStorage_ || variables.count() < variablesIndexed_) {
    variableIndex_.clear();
    variableIndex_.reserve(variables.count());
    variablesIndexed_ = 0;
    variablesStorage_ = variables.data();
  }
  for (; variablesIndexed_ < variables.count(); ++variablesIndexed_) {
    variableIndex_.add(variables, variablesIndexed_);
  }
}

void Installer::reserveVariables(int extra) {
  const int needed = variables.count() + extra;
  if (extra <= 0 || needed <= variables.capacity()) return;
  // The records keep their places: an index of the old storage still holds for the new one.
  const bool indexCurrent = variables.data() == variablesStorage_;
  variables.reserve(needed);
  if (indexCurrent) variablesStorage_ = variables.data();
  variableIndex_.reserve(needed);
}

int Installer::findVariable(const char* name) const {
  // The index answers when the record it names still holds the name; a table changed in place
  // under it is indexed anew, and the search over the table stays the last word.
  for (int attempt = 0; attempt < 2; ++attempt) {
    indexVariables();
    const VariableIndex::Found found = variableIndex_.find(variables, name);
    if (found.position >= 0) return found.position;
    if (!found.stale) return -1;
    variablesStorage_ = nullptr;
  }
  for (int i = variables.count() - 1; i >= 0; --i) {
    if (VariableIndex::sameName(variables.at(i).name.c_str(), name)) return i;
  }
  return -1;
}

// Cuts the destination's text down to the part the modifiers select: a start modifier and a length
// modifier separated by ":", each "#" and a text to search for, or a decimal number.
void Installer::applySubstring(const char* reference, const std::string& modifiers,
                               char* dest) const {
  size_t colon = modifiers.find(':');
  const std::string startModifier = modifiers.substr(0, colon);
  const std::string lengthModifier =
      colon == std::string::npos ? std::string() : modifiers.substr(colon + 1);
  const std::string value(dest);
  const long long length = static_cast<long long>(value.size());
  long long start = 0;
  long long end = length;

  int n = 0;
  if (!startModifier.empty()) {
    if (startModifier[0] == '#') {
      size_t at = value.find(startModifier.c_str() + 1);
      if (at != std::string::npos) start = static_cast<long long>(at + startModifier.size() - 1);
    } else if (TUtils::parseInt(&n, startModifier.c_str())) {
      // A negative start counts from the beginning of the value: nothing before it is ever read.
      start = n < 0 ? 0 : (n >= length ? length : n);
    } else {
      logDebug("WARNING: Invalid modifier used for substring of a variable: [%s]", reference);
    }
  }

  if (!lengthModifier.empty()) {
    if (lengthModifier[0] == '#') {
      size_t at = value.find(lengthModifier.c_str() + 1, static_cast<size_t>(start));
      if (at != std::string::npos) end = static_cast<long long>(at);
    } else if (TUtils::parseInt(&n, lengthModifier.c_str())) {
      // Zero or a negative length selects nothing.
      if (start + n < length) end = start + n;
    } else {
      logDebug("WARNING: Invalid modifier used for length of a substring of variable: [%s]",
               reference);
    }
  }

  if (end < start) end = start;
  std::memmove(dest, dest + start, static_cast<size_t>(end - start));
  dest[end - start] = '\0';
}

int Installer::getVariable(const char* reference, char* dest, int size) {
  if (!reference || !*reference) return -1;
  const char* colon = std::strchr(reference, ':');
  const std::string name = colon ? std::string(reference, colon) : std::string(reference);
  const std::string modifiers = colon ? std::string(colon + 1) : std::string();
  if (name.empty()) return -1;
  const bool haveDest = dest && size > 0;

  int result;
  std::string value;
  if (name[0] == '$') {
    auto env = plat::getEnv(name.c_str() + 1);
    if (!env) {
      if (haveDest) dest[0] = '\0';
      logDebug("WARNING: Environment variable \"%s\" is not defined!", name.c_str() + 1);
      return -1;
    }
    value = *env;
    result = -2;
  } else if (isBuiltInName(name.c_str())) {
    if (!haveDest) return -2;
    if (!builtInValue(name.c_str(), &value)) {
      dest[0] = '\0';
      logDebug("WARNING: Failed to obtain temp directory for variable usage!");
      return -1;
    }
    result = -2;
  } else {
    result = findVariable(name.c_str());
    if (result < 0 || !haveDest) return result;
    std::memset(dest, 0, static_cast<size_t>(size));
    copyCut(dest, variables.at(result).value.c_str(), size);
    if (!modifiers.empty()) applySubstring(reference, modifiers, dest);
    return result;
  }

  if (!haveDest) return result;
  copyCut(dest, value.c_str(), size);
  if (!modifiers.empty()) applySubstring(reference, modifiers, dest);
  return result;
}

int Installer::getVariableDefault(const char* reference, char* dest, int size) {
  if (!reference || !dest) return -1;
  const char* colon = std::strchr(reference, ':');
  const std::string name = colon ? std::string(reference, colon) : std::string(reference);
  // Built-in and environment names have no default: their current value stands for it.
  if (!name.empty() && (name[0] == '$' || isBuiltInName(name.c_str()))) {
    return getVariable(reference, dest, size);
  }
  int index = getVariable(reference, nullptr, 0);
  if (index < 0) return -1;
  copyCut(dest, variables.at(index).defaultValue.c_str(), size);
  return index;
}
