// The engine's environment operations: one change of a machine-wide variable with the ENV record
// that undoes it, the undo of such a record, and the broadcast that tells running programs.
//
// Records (the fields after "ENV" and its TAB): "CREATE" TAB name for a Replace that made the
// variable; "REPLACE" TAB name TAB previous value; "ADD" TAB name TAB added text for an Append or
// an Insert (an Insert into an existing value adds the text and its ";"); "NONE" when the directory
// was listed already or the kind is unknown. Values are whole: no length limit anywhere.
//
// Undoing an ADD removes the first run of whole ";"-separated elements equal to the added text
// (without the ";" an Insert added), together with one separator, so "C:\A" never cuts into
// "C:\AB"; a variable left empty is deleted, since the installation made it.
#include <string>
#include <vector>

#include "actions/wini/SystemEnvironment.h"
#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "engine/TextCut.h"
#include "plat/Broadcast.h"
#include "engine/InstallerUI.h"

namespace {

enum EnvironmentKind { kReplace = 1, kAppend = 2, kInsert = 3, kRemove = 4 };
// Status lines hold at most this many bytes.
constexpr int kStatusMax = 511;

std::vector<std::string> splitElements(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t semi = text.find(';', from);
    out.push_back(text.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  return out;
}

std::string joinElements(const std::vector<std::string>& elements) {
  std::string out;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i) out += ';';
    out += elements[i];
  }
  return out;
}

// Runs of ";" shrink to one.
std::string squeezeSemicolons(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ';' && !out.empty() && out.back() == ';') continue;
    out += c;
  }
  return out;
}

// True when the directory of the value (without its enclosing double quotes) is one of the
// elements of the current value (each without its double quotes).
bool directoryListed(const char* value, const std::string& current) {
  std::string directory = value;
  if (!directory.empty() && directory.front() == '"') {
    directory = directory.size() >= 2 ? directory.substr(1, directory.size() - 2) : "";
  }
  directory = cutText(directory, TUtils::kPathBufferSize - 1);
  for (std::string element : splitElements(current)) {
    std::string bare;
    for (char c : element) {
      if (c != '"') bare += c;
    }
    if (!bare.empty() && isSameDirectory(directory.c_str(), bare.c_str())) return true;
  }
  return false;
}

// The fields of an undo record: the text up to the first TAB and the rest after the TABs that
// follow it.
void splitField(const std::string& text, std::string* field, std::string* rest) {
  const size_t tab = text.find('\t');
  *field = text.substr(0, tab);
  if (tab == std::string::npos) {
    rest->clear();
    return;
  }
  const size_t next = text.find_first_not_of('\t', tab);
  *rest = next == std::string::npos ? "" : text.substr(next);
}

// The value without the first run of elements equal to those of `added`: false when they do not
// occur.
bool removeElements(const std::string& value, const std::string& added, std::string* out) {
  std::vector<std::string> elements = splitElements(value);
  const std::vector<std::string> wanted = splitElements(added);
  if (wanted.size() > elements.size()) return false;
  for (size_t i = 0; i + wanted.size() <= elements.size(); ++i) {
    bool match = true;
    for (size_t j = 0; j < wanted.size() && match; ++j) match = elements[i + j] == wanted[j];
    if (!match) continue;
    elements.erase(elements.begin() + static_cast<long>(i),
                   elements.begin() + static_cast<long>(i + wanted.size()));
    *out = joinElements(elements);
    return true;
  }
  return false;
}

}  // namespace

bool Wini::applyEnvironmentAction(const char* name, const char* value, int kind,
                                  std::string* record, InstallerUI* ui, bool isPath) {
  if (!name) return false;
  if (kind == kRemove) {
    const bool ok = deleteSystemEnvironmentVariable(name);
    if (ui)
      ui->addLogLine(((ok ? "Removed " : "FAILED to remove ") + std::string(name)).c_str(), false);
    return ok;
  }
  if (kind < kReplace || kind > kRemove) {
    if (record) *record = "NONE";
    return true;
  }
  const std::string text = value ? value : "";
  if (ui) ui->pumpEventsNow();
  std::string current;
  uint32_t type = 0;
  const bool exists = getSystemEnvironmentVariable(name, &current, &type);
  if (!exists) type = newEnvironmentValueType(text);

  std::string fields;
  std::string newValue;
  const char* success = "Add to ";
  const char* failure = "FAILED to add to";
  if (kind == kReplace) {
    if (exists) {
      fields = "REPLACE\t" + std::string(name) + "\t" + current;
      success = "Replace ";
      failure = "FAILED to replace";
    } else {
      fields = "CREATE\t" + std::string(name);
      success = "Create ";
      failure = "FAILED to create ";
    }
    newValue = text;
  } else if (!exists) {
    fields = "ADD\t" + std::string(name) + "\t" + text;
    newValue = text;
  } else if (isPath && directoryListed(text.c_str(), current)) {
    if (record) *record = "NONE";
    return true;
  } else if (kind == kAppend) {
    fields = "ADD\t" + std::string(name) + "\t" + text;
    newValue = squeezeSemicolons(current + ";" + text);
  } else {
    fields = "ADD\t" + std::string(name) + "\t" + text + ";";
    newValue = text + ";" + current;
  }
  if (record) *record = fields;
  // The record of the change reaches the action log before the change is made.
  const bool ok = (!recordBeforeChange || recordBeforeChange(fields)) &&
                  setSystemEnvironmentVariable(name, newValue, type);
  if (ui) {
    const std::string line = cutText((ok ? success : failure) + std::string(name), kStatusMax);
    if (!ok && reportList) reportList->addLine(line.c_str());
    ui->addLogLine(line.c_str(), false);
  }
  return ok;
}

bool Wini::undoEnvironmentAction(const char* fields, InstallerUI* ui) {
  if (!fields) return false;
  std::string first, rest;
  splitField(fields, &first, &rest);
  std::string name, text;
  bool ok = true;
  const char* success;
  const char* failure;
  if (first.compare(0, 7, "REPLACE") == 0) {
    splitField(rest, &name, &text);
    if (name.empty()) return true;
    uint32_t type = 0;
    if (!getSystemEnvironmentVariable(name.c_str(), nullptr, &type)) {
      type = newEnvironmentValueType(text);
    }
    ok = setSystemEnvironmentVariable(name.c_str(), text, type);
    success = "Restore ";
    failure = "FAILED to restore ";
  } else if (first.compare(0, 6, "CREATE") == 0) {
    name = rest;
    ok = deleteSystemEnvironmentVariable(name.c_str());
    success = "Remove ";
    failure = "FAILED to remove ";
  } else if (first.compare(0, 3, "ADD") == 0) {
    splitField(rest, &name, &text);
    if (name.empty()) return true;
    // An Insert recorded its text with the ";" it put after it.
    if (!text.empty() && text.back() == ';') text.pop_back();
    std::string current, remaining;
    uint32_t type = 0;
    if (!getSystemEnvironmentVariable(name.c_str(), &current, &type)) {
      ok = false;
    } else if (removeElements(current, text, &remaining)) {
      ok = remaining.empty() ? deleteSystemEnvironmentVariable(name.c_str())
                             : setSystemEnvironmentVariable(name.c_str(), remaining, type);
    }
    success = "Erase from ";
    failure = "FAILED to erase from ";
  } else {
    return false;
  }
  if (ui) {
    ui->pumpEventsNow();
    const std::string line = cutText((ok ? success : failure) + name, kStatusMax);
    if (!ok && reportList) reportList->addLine(line.c_str());
    ui->addLogLine(line.c_str(), false);
  }
  return ok;
}

bool Wini::broadcastEnvironmentChange() {
  // Windows takes the ANSI and the Unicode form of the broadcast in turn; here one line tells it.
  if (!plat::broadcastSettingChange("Environment")) {
    logDebug("WARNING: The environment change could not be broadcast");
  }
  return true;
}
