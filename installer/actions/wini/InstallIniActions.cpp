// The copy step's stage of the script's IniFiles elements (Wini::installIniActions).
//
// Every IniFiles element whose Condition holds, in document order; each Add child (ASCII case
// ignored) whose Condition holds and that has FileName, Section, Key and a text sets one key. File
// name and value have their variables expanded and their doubled separators reduced by the shared
// rule (a network path's leading pair and an address's "scheme://" stay); Section, Key and
// BeforeKey are expanded (BeforeKey is the empty text when absent). A failed key stops the rest of
// its element and fails the stage, unless IgnoreErrors is present: then it is recorded as if it had
// been written, so the uninstallation tries to undo it. Each key is recorded (and the record forced
// to disk) before it is written: a key whose record cannot be written is not written.
#include <string>

#include "actions/InstallLogWriter.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/wini/Wini.h"
#include "tutils/PList.h"
#include "tutils/SeparatorRuns.h"
#include "engine/InstallerUI.h"

namespace {

// Capacities of the expanded texts (with their NUL).
constexpr int kPathBuffer = TUtils::kPathBufferSize;
constexpr int kNameBuffer = 512;

bool isAddTag(const char* tag) {
  static const char kAdd[] = "add";
  for (int i = 0; i < 4; ++i) {
    char c = tag ? tag[i] : '\0';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kAdd[i]) return false;
  }
  return true;
}

}  // namespace

int Wini::installIniActions(InstallerUI* ui) {
  int result = 0;
  for (int element = script.findNext("IniFiles", -1); element >= 0;
       element = script.findNext("IniFiles", element)) {
    if (!evaluateCondition(script.getAttribute(element, "Condition"))) continue;
    PList<int> children(16);
    script.getChildren(element, children);
    for (int i = 0; i < children.count(); ++i) {
      const int child = children.at(i);
      const char* fileName = script.getAttribute(child, "FileName");
      const char* section = script.getAttribute(child, "Section");
      const char* key = script.getAttribute(child, "Key");
      const char* text = script.elementAt(child).text;
      if (!isAddTag(script.elementAt(child).name) || !fileName || !section || !key || !text ||
          !evaluateCondition(script.getAttribute(child, "Condition"))) {
        continue;
      }
      char buffer[kPathBuffer] = {};
      expandVariables(fileName, buffer, sizeof buffer, false);
      const std::string file = TUtils::collapseSeparatorRuns(buffer);
      expandVariables(text, buffer, sizeof buffer, false);
      const std::string value = TUtils::collapseSeparatorRuns(buffer);
      char sectionText[kNameBuffer] = {};
      char keyText[kNameBuffer] = {};
      char beforeKey[kNameBuffer] = {};
      expandVariables(section, sectionText, sizeof sectionText, false);
      expandVariables(key, keyText, sizeof keyText, false);
      expandVariables(script.getAttribute(child, "BeforeKey"), beforeKey, sizeof beforeKey, false);
      const bool isPath = script.getAttribute(child, "IsPath") != nullptr;
      const bool ignoreErrors = script.getAttribute(child, "IgnoreErrors") != nullptr;

      // The record goes to the log (and to disk: it names the value being replaced) before the
      // key is written.
      const int64_t mark = installRecordMark();
      bool recorded = false;
      bool unrecorded = false;
      recordBeforeChange = [&](const std::string& fields) {
        recorded = writeInstallRecord(
            [&](PConsole& sink) { return writeIniRecord(sink, fields.c_str()); }, true);
        unrecorded = !recorded;
        return recorded;
      };
      std::string record;
      const bool applied = applyIniAction(file.c_str(), sectionText, keyText, value.c_str(), 1,
                                          &record, ui, isPath, beforeKey);
      recordBeforeChange = nullptr;
      if (unrecorded) {
        logDebug("ERROR: Could not record INI \"%s\"; nothing is changed", file.c_str());
        result = 1;
        break;
      }
      if (!applied) {
        logDebug("ERROR: Updating INI: \"%s\"", file.c_str());
        if (!ignoreErrors) {
          // A key that was not written is not named.
          if (recorded) takeBackInstallRecords(mark);
          result = 1;
          break;
        }
      }
      // A key skipped as "NONE" is recorded after it.
      if (!recorded && !record.empty() && !writeInstallRecord([&](PConsole& sink) {
            return writeIniRecord(sink, record.c_str());
          })) {
        result = 1;
      }
    }
    if (ui) ui->addLogLine(nullptr, true);
  }
  return result;
}
