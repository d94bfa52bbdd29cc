// The registry entries of a script's Registry action (Wini::runRegistryActions):
//
//   <Registry>
//     <AddValue Place="HKEY_LOCAL_MACHINE" Path="Software/Tarn" Value="Level"
//     Type="REG_DWORD">10</AddValue> <AddKey Place="HKEY_CURRENT_USER" Path="Software\Tarn\Cache"/>
//     <RemoveValue Place="..." Path="..." Value="..."/>
//     <RemoveKey Place="..." Path="..." KeyCount="2"/>
//   </Registry>
//
// What an entry creates is recorded so that the uninstallation removes it: a REGKEY record for
// the key levels it created, a REGVAL record for a value it set (unless ActionLog is false). During
// the copy step the records go into the installation's action log; outside it (post-install
// actions, buttons, triggers) they are appended to the script's install log file. Removals record
// nothing. Failed entries leave no record and only the error lines named below; an entry whose
// record cannot be written is taken back.
#include <cstdlib>
#include <functional>
#include <string>

#include "actions/DeleteRegistryValue.h"
#include "actions/ExpandedContent.h"
#include "actions/InstallLogWriter.h"
#include "actions/RemoveRegistryKeyLevels.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/wini/CreateRegistryKeyLevels.h"
#include "actions/wini/SetRegistryValue.h"
#include "actions/wini/Wini.h"
#include "engine/TextCut.h"
#include "tutils/AsciiChars.h"
#include "tutils/PList.h"
#include "tutils/PathText.h"
#include "ui/InstallerUI.h"

namespace {

// Longest expanded key path, value name and log line (bytes, without the NUL).
constexpr int kPathMax = TUtils::kPathBufferSize - 1;
constexpr int kValueNameMax = 1023;
constexpr int kLogMax = TUtils::kPathBufferSize - 1;

enum Entry { kAddValue, kAddKey, kRemoveValue, kRemoveKey, kUnknownEntry };

Entry entryOf(const char* tag) {
  if (TUtils::equalsIgnoreCase(tag, "AddValue")) return kAddValue;
  if (TUtils::equalsIgnoreCase(tag, "AddKey")) return kAddKey;
  if (TUtils::equalsIgnoreCase(tag, "RemoveValue")) return kRemoveValue;
  if (TUtils::equalsIgnoreCase(tag, "RemoveKey")) return kRemoveKey;
  return kUnknownEntry;
}

}  // namespace

void Wini::runRegistryActions(InstallerUI* ui, int element) {
  // Outside the copy step the records are appended to the script's install log file.
  bool opened = false;
  if (!installLog && !actionLogSink.isOpen()) {
    char logPath[TUtils::kPathBufferSize] = {};
    if (getInstallLogFile(logPath, sizeof logPath) == 0 && logPath[0]) {
      opened = openActionLogSink(actionLogSink, logPath, 1) == 0;
    }
  }
  // Writes a record: false when it did not reach the log (true when there is no log to write to).
  auto record = [this](const std::function<TUtils::ErrorChain(PConsole&)>& write) {
    if (installLog) return installLog->record(write);
    if (!actionLogSink.isOpen()) return true;
    actionLogSink.clearWriteError();
    const TUtils::ErrorChain refused = write(actionLogSink);
    if (!refused.isEmpty()) logDebug("ERROR: %s", refused.toString().text());
    return refused.isEmpty() && !actionLogSink.hasWriteError();
  };
  // What the log does not name would outlive the uninstallation and the revert: a value or key
  // levels whose record is lost are taken back at once.
  auto takeBack = [&](const char* place, const std::string& path, const std::string* valueName,
                      int levels) {
    if (valueName) deleteRegistryValue(place, path.c_str(), valueName->c_str());
    if (levels > 0) removeRegistryKeyLevels(place, path.c_str(), levels);
    logDebug("ERROR: Could not record the registry entry %s\\%s; it is taken back", place,
             path.c_str());
  };
  auto expanded = [this](const char* text, int max) {
    return cutText(expandedContent(*this, text).c_str(), max);
  };

  PList<int> children(16);
  script.getChildren(element, children);
  for (int i = 0; i < children.count(); ++i) {
    const int child = children.at(i);
    const char* tag = script.elementAt(child).name;
    if (!tag || !*tag) continue;
    const char* place = script.getAttribute(child, "Place");
    const char* pathText = script.getAttribute(child, "Path");
    if (!place || !pathText || evaluateCondition(script.getAttribute(child, "Condition")) == 0) {
      continue;
    }
    const char* expandText = script.getAttribute(child, "Expand");
    const bool expand = expandText && evaluateCondition(expandText) != 0;
    const std::string path = expand ? expanded(pathText, kPathMax) : std::string(pathText);
    const char* valueText = script.getAttribute(child, "Value");
    const std::string valueName = !valueText ? std::string()
                                  : expand   ? expanded(valueText, kValueNameMax)
                                             : valueText;
    const bool logged = evaluateCondition(script.getAttribute(child, "ActionLog")) != 0;
    const char* data = script.elementAt(child).text;

    switch (entryOf(tag)) {
      case kAddValue: {
        if (!data || !valueText) {
          logDebug("ERROR: No registry value name supplied!");
          break;
        }
        const std::string value = expand ? expandedContent(*this, data) : std::string(data);
        int levels = 0;
        if (setRegistryValue(place, path.c_str(), script.getAttribute(child, "Type"),
                             valueName.c_str(), value.c_str(), &levels) != 0 ||
            !logged) {
          break;
        }
        const bool keyRecorded = levels == 0 || record([&](PConsole& sink) {
                                   return writeRegKeyRecord(sink, levels, place, path.c_str());
                                 });
        const bool valueRecorded =
            keyRecorded && record([&](PConsole& sink) {
              return writeRegValRecord(sink, place, path.c_str(), valueName.c_str());
            });
        if (!valueRecorded) takeBack(place, path, &valueName, keyRecorded ? 0 : levels);
        break;
      }
      case kAddKey: {
        const int levels = createRegistryKeyLevels(place, path.c_str());
        if (levels > 0 && logged && !record([&](PConsole& sink) {
              return writeRegKeyRecord(sink, levels, place, path.c_str());
            })) {
          takeBack(place, path, nullptr, levels);
        }
        break;
      }
      case kRemoveValue:
        if (!valueText) {
          logDebug("ERROR: No registry value name supplied!");
          break;
        }
        deleteRegistryValue(place, path.c_str(), valueName.c_str());
        break;
      case kRemoveKey: {
        const char* countText = script.getAttribute(child, "KeyCount");
        removeRegistryKeyLevels(place, path.c_str(), countText ? std::atoi(countText) : 1);
        break;
      }
      case kUnknownEntry:
        logDebug("ERROR: Usupported registry action \"%s\"", tag);
        break;
    }

    const char* logText = script.getAttribute(child, "Log");
    if (ui && logText) {
      ui->addLogLine(expand ? expanded(logText, kLogMax).c_str() : logText, false);
    }
  }
  if (opened) actionLogSink.close();
  if (ui) ui->addLogLine(nullptr, true);
}
