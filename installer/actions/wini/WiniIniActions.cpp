// The engine's INI-file operations: one key set with the INI record that undoes it, the undo of
// such a record, and direct edits.
//
// Records (the fields after "INI" and its TAB, joined by single TABs): "CREATE", file, section,
// key, new value for a key that was absent; "REPLACE", file, section, key, previous value for a
// key that was present, also with an empty value (its undo writes the empty value back instead of
// deleting a key the installation did not make); "NONE" when the value names a directory another
// key of the section already names. Previous values are kept whole and as stored: the blanks
// around them and enclosing quotes, which a reading of the value drops, are written back too. Key
// and section names match ignoring ASCII case, in the reader and in the writer alike.
//
// Whether two directories are the same is decided from the file system (no probe file is written
// into the folders of other programs).
#include <string>
#include <vector>

#include "actions/wini/SystemEnvironment.h"
#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "engine/TextCut.h"
#include "tutils/FileSystem.h"
#include "tutils/IniValue.h"
#include "engine/InstallerUI.h"

namespace {

enum IniKind { kIniSet = 1, kIniSetBefore = 2, kIniRemove = 3 };
// Status lines of applying and of undoing hold at most these many bytes.
constexpr int kApplyStatusMax = TUtils::kPathBufferSize - 1;
constexpr int kUndoStatusMax = 511;
// The key names of a section are first read into this many bytes; the buffer grows as needed.
constexpr int kKeyNamesBuffer = 2048;

// The key names of a section, however many.
std::vector<std::string> sectionKeyNames(const char* file, const char* section) {
  std::vector<std::string> names;
  std::vector<char> buffer(kKeyNamesBuffer);
  for (;;) {
    const int size = static_cast<int>(buffer.size());
    const int n = TUtils::readIniValue(file, section, nullptr, nullptr, buffer.data(), size);
    if (n < size - 2) {
      for (int at = 0; at < n;) {
        names.emplace_back(buffer.data() + at);
        at += static_cast<int>(names.back().size()) + 1;
      }
      return names;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The next field of an undo record: the text up to the next TAB; the cursor moves past that TAB.
std::string nextField(const std::string& text, size_t* at) {
  if (*at >= text.size()) return std::string();
  const size_t tab = text.find('\t', *at);
  std::string field = text.substr(*at, tab == std::string::npos ? std::string::npos : tab - *at);
  *at = tab == std::string::npos ? text.size() : tab + 1;
  return field;
}

// GetPrivateProfileString's reading of the key: true when the key is present, also with an empty
// value; the value whole.
bool readIniValueIfPresent(const char* file, const char* section, const char* key,
                           std::string* value) {
  return TUtils::getPrivateProfileString(section, key, "", value, file);
}

}  // namespace

bool Wini::writeIniValue(const char* file, const char* section, const char* key, const char* value,
                         int kind, const char* beforeKey) {
  switch (kind) {
    case kIniSet:
      return TUtils::writeIniValue(file, section, key, value, nullptr);
    case kIniSetBefore:
      return TUtils::writeIniValue(file, section, key, value, beforeKey);
    case kIniRemove:
      return TUtils::writeIniValue(file, section, key, nullptr, nullptr);
    default:
      return false;
  }
}

bool Wini::applyIniAction(const char* file, const char* section, const char* key, const char* value,
                          int kind, std::string* record, InstallerUI* ui, bool isPath,
                          const char* beforeKey) {
  if (kind != kIniSet) return true;
  if (!file || !section || !key || !value) return false;
  if (isPath) {
    for (const std::string& name : sectionKeyNames(file, section)) {
      std::string listed;
      readIniValueIfPresent(file, section, name.c_str(), &listed);
      if (!listed.empty() && isSameDirectory(listed.c_str(), value)) {
        if (record) *record = "NONE";
        return true;
      }
    }
  }
  if (ui) ui->pumpEventsNow();
  // The previous value as the file holds it (blanks and enclosing quotes included), so that the
  // undo gives the user's line back unchanged.
  std::string previous;
  const bool present = TUtils::findIniValue(file, section, key, &previous);
  const std::string fields = std::string(present ? "REPLACE" : "CREATE") + "\t" + file + "\t" +
                             section + "\t" + key + "\t" + (present ? previous : value);
  if (record) *record = fields;
  // The record of the change reaches the action log before the change is made.
  const bool ok = (!recordBeforeChange || recordBeforeChange(fields)) &&
                  TUtils::writeIniValue(file, section, key, value, beforeKey);
  if (ui) {
    const char* prefix =
        present ? (ok ? "Replace " : "FAILED to replace ") : (ok ? "Create " : "FAILED to create ");
    const std::string line =
        cutText(prefix + std::string("[") + section + "]/" + key + " in " + file, kApplyStatusMax);
    if (!ok && reportList) reportList->addLine(line.c_str());
    ui->addLogLine(line.c_str(), false);
  }
  return ok;
}

bool Wini::undoIniAction(const char* fields, InstallerUI* ui) {
  if (!fields) return false;
  const std::string text = fields;
  size_t at = text.find('\t');
  const std::string first = text.substr(0, at);
  at = at == std::string::npos ? text.size() : text.find_first_not_of('\t', at);
  if (at == std::string::npos) at = text.size();
  const std::string file = nextField(text, &at);
  const std::string section = nextField(text, &at);
  const std::string key = nextField(text, &at);
  const std::string value = at < text.size() ? text.substr(at) : std::string();
  const bool replace = first.compare(0, 7, "REPLACE") == 0;
  if (!replace && first.compare(0, 6, "CREATE") != 0) return false;
  // A record without its file, section or key names nothing to undo; written anyway, it would make
  // an empty file or remove a whole section.
  if (file.empty() || section.empty() || key.empty()) {
    logDebug("WARNING: Malformed INI record left alone (%s)", fields);
    return false;
  }
  const auto statusLine = [&](const char* prefix) {
    return cutText(prefix + std::string("[") + section + "]/" + key + " in " + file,
                   kUndoStatusMax);
  };
  // The file is gone: the key is not there to remove, and a value written back would make a new
  // file that holds only it.
  if (!TUtils::fileExists(file.c_str())) {
    if (ui) {
      ui->pumpEventsNow();
      ui->addLogLine(statusLine("Missing ").c_str(), false);
    }
    return true;
  }
  bool ok;
  const char* success;
  const char* failure;
  if (replace) {
    ok = TUtils::writeIniValue(file.c_str(), section.c_str(), key.c_str(), value.c_str(), nullptr);
    success = "Restore ";
    failure = "FAILED to restore ";
  } else {
    ok = TUtils::writeIniValue(file.c_str(), section.c_str(), key.c_str(), nullptr, nullptr);
    success = "Remove ";
    failure = "FAILED to remove ";
  }
  if (ui) {
    ui->pumpEventsNow();
    const std::string line = statusLine(ok ? success : failure);
    if (!ok && reportList) reportList->addLine(line.c_str());
    ui->addLogLine(line.c_str(), false);
  }
  return ok;
}
