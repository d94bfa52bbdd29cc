// Creating, changing and resetting variables: setVariable, defineVariable, setVariableDefault,
// assignVariable and resetVariable.
//
// Every stored text (value, template, default) is cut to fit a path buffer and has its doubled
// separators reduced by the rule of TUtils::collapseSeparatorRuns (a network path's leading pair
// and an address's "scheme://" stay).
#include <cstring>
#include <string>

#include "engine/Installer.h"
#include "engine/TextCut.h"
#include "tutils/Environment.h"
#include "tutils/SeparatorRuns.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// True when the first `length` bytes of text hold two separators in a row: only such a run can
// be collapsed.
bool hasSeparatorRun(const char* text, int length) {
  for (int i = 1; i < length; ++i) {
    if (isSeparator(text[i]) && isSeparator(text[i - 1])) return true;
  }
  return false;
}

void storeText(PathText& field, const char* text) {
  if (!text) text = "";
  const int length = cutLength(text, PathText::kMaxLength);
  if (!hasSeparatorRun(text, length)) {
    field.assign(text);  // cut at the same length; stored without a copy in between
    return;
  }
  field = TUtils::collapseSeparatorRuns(std::string_view(text, static_cast<size_t>(length)));
}

// The part of text after the first `open` (from the start without one) and before the last `close`
// (to the end without one), cut to 1023 bytes; false when it would end before it starts.
bool partBetween(const char* text, char open, char close, std::string* part) {
  const char* first = std::strchr(text, open);
  const char* last = std::strrchr(text, close);
  const char* from = first ? first + 1 : text;
  const char* to = last ? last : text + std::strlen(text);
  if (to < from) return false;
  *part = cutText(std::string(from, to), LongText::kMaxLength);
  return true;
}

// A name that a store refuses: empty, built-in, or holding ":" (lookups would take the part before
// the ":" for the name and reach another variable).
bool isStorableName(const char* name) { return std::strchr(name, ':') == nullptr; }

void setEnvironment(const char* name, const char* value) {
  TUtils::setEnvironmentVariable(name, value ? value : "");
}

}  // namespace

int Installer::appendVariable(const char* name, const char* value, const char* templateText,
                              const char* defaultValue, uint8_t recalculate) {
  // A table that grows here keeps its records in place of order: an index of the old storage
  // still holds for the new one, and is not built again.
  const bool indexCurrent = variables.data() == variablesStorage_;
  VariableRecord& record = variables.appendSlot();
  if (indexCurrent) variablesStorage_ = variables.data();
  record.name = name;
  storeText(record.value, value);
  storeText(record.templateText, templateText);
  storeText(record.defaultValue, defaultValue);
  record.recalculate = recalculate ? 1 : 0;
  return variables.count() - 1;
}

int Installer::setVariable(const char* name, const char* value) {
  if (!name || !*name) return -1;
  if (name[0] == '$') {
    setEnvironment(name + 1, value);
    return -1;
  }
  if (!isStorableName(name) || isBuiltInName(name)) return -1;
  int index = findVariable(name);
  if (index < 0) {
    appendVariable(name, value ? value : "", "", "", 0);
    return 0;
  }
  VariableRecord& record = variables.at(index);
  record.name = name;
  if (value) storeText(record.value, value);
  // A value set this way is not rebuilt from its template until the flag is set again.
  record.recalculate = 0;
  recalculateVariables(index);
  return 0;
}

int Installer::defineVariable(const char* name, const char* value, const char* templateText,
                              uint8_t recalculate, const char* defaultValue) {
  if (!name || !*name) return -1;
  if (name[0] == '$') {
    setEnvironment(name + 1, value ? value : defaultValue);
    return -1;
  }
  if (!isStorableName(name) || isBuiltInName(name)) return -1;
  int index = findVariable(name);
  if (index < 0) {
    appendVariable(name, value ? value : (defaultValue ? defaultValue : ""),
                   templateText ? templateText : "", defaultValue ? defaultValue : "", recalculate);
    return 0;
  }
  VariableRecord& record = variables.at(index);
  record.name = name;
  if (defaultValue) storeText(record.defaultValue, defaultValue);
  if (value) storeText(record.value, value);
  if (templateText) storeText(record.templateText, templateText);
  record.recalculate = recalculate ? 1 : 0;
  recalculateVariables(index);
  return 0;
}

int Installer::setVariableDefault(const char* name, const char* defaultValue) {
  if (!name || !*name) return -1;
  if (name[0] == '$') {
    setEnvironment(name + 1, defaultValue);
    return -1;
  }
  if (!isStorableName(name) || isBuiltInName(name)) return -1;
  int index = findVariable(name);
  if (index < 0) {
    const char* text = defaultValue ? defaultValue : "";
    appendVariable(name, text, "", text, 0);
    return 0;
  }
  VariableRecord& record = variables.at(index);
  record.name = name;
  if (defaultValue) storeText(record.defaultValue, defaultValue);
  record.recalculate = 0;
  recalculateVariables(index);
  return 0;
}

int Installer::assignVariable(const char* assignment) {
  if (!assignment) return -1;
  std::string name;
  std::string value;
  if (!partBetween(assignment, '[', ']', &name) || !partBetween(assignment, '\'', '\'', &value)) {
    return -1;
  }
  return setVariable(name.c_str(), value.c_str());
}

int Installer::resetVariable(const char* name, int mode) {
  if (!name) return -1;
  int index = getVariable(name, nullptr, 0);
  if (index < 0) return -1;
  VariableRecord& record = variables.at(index);
  if (mode == 2) {
    record.value = record.defaultValue;
    return 0;
  }
  // A template that names an undefined variable or does not fit leaves the old value.
  std::string value;
  if (expandTemplate(record.templateText.c_str(), PathText::kMaxLength, &value)) {
    record.value = value;
  }
  record.recalculate = mode == 1 ? 1 : 0;
  return 0;
}
