// The copy step's stage of the script's Environment elements (Wini::installEnvironmentActions).
//
// Every Environment element whose Condition holds, in document order; each child is one action:
// its tag (Replace, Append, Insert, Remove; ASCII case ignored) the kind, VarName the variable (as
// written), the text the value (variables expanded, doubled separators reduced by the shared rule
// that keeps a network path's leading pair and an address's "scheme://"). IsPath makes Append and
// Insert skip a directory already listed; Log names where the change is recorded (the action log
// by default, the installs clean-up log). A failed action is logged and the next one runs; the
// stage then fails. Each change is recorded (and the record forced to disk) before it is made: a
// change whose record cannot be written is not made, and one that then fails takes its record
// back. When something changed and nothing failed, running programs are told.
#include <string>

#include "actions/InstallLogWriter.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/wini/Wini.h"
#include "engine/LogTargets.h"
#include "tutils/PList.h"
#include "tutils/SeparatorRuns.h"
#include "engine/InstallerUI.h"

namespace {

struct KindName {
  const char* tag;
  int kind;
};
const KindName kKinds[] = {{"Replace", 1}, {"Append", 2}, {"Insert", 3}, {"Remove", 4}};

bool sameIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

int kindOfTag(const char* tag) {
  for (const KindName& k : kKinds) {
    if (tag && sameIgnoringAsciiCase(tag, k.tag)) return k.kind;
  }
  return 0;
}

}  // namespace

int Wini::installEnvironmentActions(InstallerUI* ui) {
  int result = 0;
  bool changed = false;
  for (int element = script.findNext("Environment", -1); element >= 0;
       element = script.findNext("Environment", element)) {
    if (!evaluateCondition(script.getAttribute(element, "Condition"))) continue;
    PList<int> children(16);
    script.getChildren(element, children);
    for (int i = 0; i < children.count(); ++i) {
      const int child = children.at(i);
      const char* name = script.getAttribute(child, "VarName");
      const char* text = script.elementAt(child).text;
      const int kind = kindOfTag(script.elementAt(child).name);
      if (!name || !text || !kind || !evaluateCondition(script.getAttribute(child, "Condition"))) {
        continue;
      }
      char expanded[TUtils::kPathBufferSize] = {};
      expandVariables(text, expanded, sizeof expanded, false);
      const std::string value = TUtils::collapseSeparatorRuns(expanded);
      const bool isPath = script.getAttribute(child, "IsPath") != nullptr;
      const int targets = parseLogTargets(script.getAttribute(child, "Log"));
      const bool logged = (targets & kLogToActionLog) && kind != 4;
      // The record goes to the log (and to disk: it names the value being replaced) before the
      // change; a change that is then not made takes its record back.
      const int64_t mark = installRecordMark();
      bool recorded = false;
      bool unrecorded = false;
      recordBeforeChange = [&](const std::string& fields) {
        if (!logged) return true;
        recorded = writeInstallRecord(
            [&](PConsole& sink) { return writeEnvRecord(sink, fields.c_str()); }, true);
        unrecorded = !recorded;
        return recorded;
      };
      std::string record;
      const bool applied = applyEnvironmentAction(name, value.c_str(), kind, &record, ui, isPath);
      recordBeforeChange = nullptr;
      if (!applied) {
        if (recorded) takeBackInstallRecords(mark);
        result = 1;
        if (unrecorded) logDebug("ERROR: Could not record ENV %s; nothing is changed", name);
        logDebug("ERROR: Updating ENV: %s=\"%s\"", name, value.c_str());
        continue;
      }
      // An action that changed nothing ("NONE") is recorded after it.
      if (logged && !recorded && !writeInstallRecord([&](PConsole& sink) {
            return writeEnvRecord(sink, record.c_str());
          })) {
        result = 1;
        continue;
      }
      if (targets & kLogToCleanup) cleanupLog.addEnv(name);
      changed = true;
    }
    if (ui) ui->addLogLine(nullptr, true);
  }
  if (result == 0 && changed && !broadcastEnvironmentChange()) result = 1;
  return result;
}
