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
// nothing. An entry is recorded (and its record forced to disk) before it is made: one whose record
// cannot be written is not made, and a failed entry takes its records back, leaving only the error
// lines named below.
#include <cstdlib>
#include <functional>
#include <string>

#include "actions/DeleteRegistryValue.h"
#include "actions/ExpandedContent.h"
#include "actions/InstallLogWriter.h"
#include "actions/RemoveRegistryKeyLevels.h"
#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/wini/AppendedLog.h"
#include "actions/wini/CreateRegistryKeyLevels.h"
#include "actions/wini/SetRegistryValue.h"
#include "actions/wini/RegisteredLogDigest.h"
#include "actions/wini/Wini.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "engine/TextCut.h"
#include "tutils/AsciiChars.h"
#include "tutils/FileOpen.h"
#include "tutils/PList.h"
#include "tutils/PathText.h"
#include "engine/InstallerUI.h"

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
  AppendedLog appended(actionLogSink);
  if (!installLog && !actionLogSink.isOpen()) {
    char logPath[TUtils::kPathBufferSize] = {};
    char product[512] = {};
    if (getInstallLogFile(logPath, sizeof logPath) == 0 && logPath[0]) {
      if (getFullName(product, sizeof product) != 0) product[0] = '\0';
      appended.open(logPath, product);
    }
  }
  // Writes a record and forces it to disk (it may name a value being replaced): false when it did
  // not reach the log (true when there is no log to write to).
  auto record = [this, &appended](const std::function<TUtils::ErrorChain(PConsole&)>& write) {
    if (installLog) return installLog->record(write) && installLog->sync();
    if (!appended.isOpen()) return true;
    const bool recorded = appended.append(write);
    if (!appended.error().empty()) logDebug("ERROR: %s", appended.error().c_str());
    return recorded;
  };
  // Where the log ends now, and taking back the records written after such a point: a change is
  // recorded before it is made, and one that is then not made is not named.
  auto mark = [&]() -> int64_t {
    if (installLog) return installLog->mark();
    return appended.mark();
  };
  auto takeBack = [&](int64_t at) {
    if (installLog) {
      installLog->cutBack(at);
    } else if (!appended.takeBack(at)) {
      logDebug("ERROR: %s", appended.error().c_str());
    }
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
        const int missing = missingRegistryKeyLevels(place, path.c_str());
        const int64_t before = mark();
        if (logged && !((missing == 0 || record([&](PConsole& sink) {
                           return writeRegKeyRecord(sink, missing, place, path.c_str());
                         })) &&
                        record([&](PConsole& sink) {
                          return writeRegValRecord(sink, place, path.c_str(), valueName.c_str());
                        }))) {
          takeBack(before);
          logDebug("ERROR: Could not record the registry entry %s\\%s; it is not made", place,
                   path.c_str());
          break;
        }
        int levels = 0;
        if (setRegistryValue(place, path.c_str(), script.getAttribute(child, "Type"),
                             valueName.c_str(), value.c_str(), &levels) != 0 &&
            logged) {
          takeBack(before);
        }
        break;
      }
      case kAddKey: {
        const int missing = missingRegistryKeyLevels(place, path.c_str());
        if (missing == 0) break;
        const int64_t before = mark();
        if (logged && !record([&](PConsole& sink) {
              return writeRegKeyRecord(sink, missing, place, path.c_str());
            })) {
          takeBack(before);
          logDebug("ERROR: Could not record the registry key %s\\%s; it is not made", place,
                   path.c_str());
          break;
        }
        if (createRegistryKeyLevels(place, path.c_str()) == 0 && logged) takeBack(before);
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
  appended.close();
  if (ui) ui->addLogLine(nullptr, true);
}
