// Default values: the DefValues sections of the install script and of a configuration file of saved
// answers, and the -VARIABLE_ arguments of the command line.
//
// A DefValues section is read in two passes. The first declares every variable it defines (its
// value emptied unless UseOld keeps it); the second resolves each definition by its DataType. Saved
// answers are written with the DataType "literal", whose text is stored as it stands: a value is
// never expanded as a "$NAME" template a second time.
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/FormatText.h"
#include "engine/Installer.h"
#include "engine/ReadRegistryValue.h"
#include "engine/ScriptWords.h"
#include "engine/TextCut.h"
#include "plat/Env.h"
#include "tutils/AsciiChars.h"
#include "tutils/FileSystem.h"
#include "tutils/ParamList.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"
#include "ui/InstallerUI.h"

namespace {

enum DataType {
  kTypeUnknown,
  kTypeRegistry,
  kTypeInstallVar,
  kTypeInstallApp,
  kTypeValue,
  kTypeCheckProc,
  kTypeCmdLineArg,
  kTypeCheckFile,
  kTypeEnvVar,
  kTypeLiteral,
};

// A DataType is known by its beginning (the keyword's length, ASCII case ignored).
DataType dataTypeOf(const char* text) {
  static const std::pair<const char*, DataType> kKeywords[] = {
      {"registry", kTypeRegistry},      {"installvar", kTypeInstallVar},
      {"install_app", kTypeInstallApp}, {"value", kTypeValue},
      {"checkproc", kTypeCheckProc},    {"cmdlinearg", kTypeCmdLineArg},
      {"checkfile", kTypeCheckFile},    {"envvar", kTypeEnvVar},
      {"literal", kTypeLiteral},
  };
  if (!text) return kTypeUnknown;
  for (const auto& keyword : kKeywords) {
    if (beginsWithIgnoreCase(text, keyword.first)) return keyword.second;
  }
  return kTypeUnknown;
}

const char kVariablePrefix[] = "VARIABLE_";
const char kHidden[] = "***";

}  // namespace

int Installer::readDefValues(PXML& document) {
  readingDefaults = 1;
  const int section = document.findNext("DefValues", -1);
  if (section < 0) {
    readingDefaults = 0;
    return -1;
  }
  PList<int> children(64);
  document.getChildren(section, children);
  auto isValue = [&document](int e) {
    const char* tag = document.elementAt(e).name;
    return tag && TUtils::equalsIgnoreCase(tag, "Value");
  };

  // Declaration.
  for (int i = 0; i < children.count(); ++i) {
    const int e = children.at(i);
    if (!isValue(e)) continue;
    const char* useOld = document.getAttribute(e, "UseOld");
    if (useOld && evaluateCondition(useOld)) continue;
    if (!evaluateCondition(document.getAttribute(e, "Condition"))) continue;
    const char* text = document.elementAt(e).text;
    const char* defaultText = document.getAttribute(e, "Default");
    const char* firstDefault = text;
    switch (dataTypeOf(document.getAttribute(e, "DataType"))) {
      case kTypeRegistry:
        firstDefault = defaultText;
        break;
      case kTypeCheckProc:
        firstDefault = "0";
        break;
      case kTypeCheckFile:
        firstDefault = defaultText ? defaultText : "0";
        break;
      default:
        break;
    }
    const char* name = document.getAttribute(e, "Name");
    if (firstDefault && name) defineVariable(name, "", "", 0, firstDefault);
  }

  // Resolution.
  for (int i = 0; i < children.count(); ++i) {
    const int e = children.at(i);
    if (!isValue(e)) {
      logDebug("WARNING: Unrecognized tag type \"%s\" in <DefValues> tag!",
               document.elementAt(e).name);
      continue;
    }
    const char* typeText = document.getAttribute(e, "DataType");
    const char* name = document.getAttribute(e, "Name");
    if (!typeText || !name) {
      const std::string withName = name ? std::string(" with name: ") + name : std::string();
      logDebug(
          "WARNING: A variable in <DefValues> is missing %s%s%s attribute! (Value index: %d%s)",
          typeText ? "" : "\"Type\"", (!typeText && !name) ? " and " : "", name ? "" : "\"Name\"",
          i, withName.c_str());
      continue;
    }
    if (!evaluateCondition(document.getAttribute(e, "Condition"))) continue;

    char current[1024] = {};
    const bool exists = getVariable(name, current, sizeof current) != -1;
    const char* useOld = document.getAttribute(e, "UseOld");
    const bool keep = exists && useOld && evaluateCondition(useOld);
    const char* text = document.elementAt(e).text;
    const char* defaultText = document.getAttribute(e, "Default");

    switch (dataTypeOf(typeText)) {
      case kTypeRegistry: {
        const char* place = document.getAttribute(e, "RegPlace");
        const char* key = document.getAttribute(e, "RegKey");
        if (!place || !key) break;
        std::vector<char> value(8192, '\0');
        const char* valueName = text ? text : "";
        int result = std::strchr(key, '*')
                         ? readRegistryValueWildcard(
                               place, key, valueName, value.data(), static_cast<int>(value.size()),
                               document.getAttribute(e, "PreferredKey"), '*', false)
                         : readRegistryValue(place, key, valueName, value.data(),
                                             static_cast<int>(value.size()), false);
        if (result == 0) {
          setVariableDefault(name, value.data());
          if (!keep) setVariable(name, value.data());
        } else if (defaultText && current[0] == '\0') {
          setVariableDefault(name, defaultText);
          if (!keep) setVariable(name, defaultText);
        }
        break;
      }
      case kTypeInstallVar: {
        const char* appName = document.getAttribute(e, "AppName");
        if (!appName || !text) break;
        char logPath[TUtils::kPathBufferSize] = {};
        char value[1024] = {};
        if (getAppUninstallLog(appName, logPath, sizeof logPath) &&
            readVariableFromLogFile(logPath, text, value, sizeof value)) {
          setVariableDefault(name, value);
          if (!keep) setVariable(name, value);
        } else if (defaultText) {
          setVariableDefault(name, defaultText);
          if (!keep) setVariable(name, defaultText);
        }
        break;
      }
      case kTypeInstallApp:
        if (!text) break;
        if (defaultText) setVariableDefault(name, defaultText);
        setVariable(name, isAppInstalled(text, 0) ? "1" : (defaultText ? defaultText : "0"));
        break;
      case kTypeValue: {
        char expansion[1024] = {};
        if (!expandDollarVariables(text ? text : "", expansion, sizeof expansion)) break;
        const char* recalculate = document.getAttribute(e, "Recalculate");
        uint8_t flag = (recalculate && recalculate[0] != '0') ? 1 : 0;
        if (flag && exists && useOld && useOld[0] != '0') {
          char a[1024] = {};
          char b[1024] = {};
          copyCut(a, current, sizeof a);
          copyCut(b, expansion, sizeof b);
          TUtils::cleanPath(a);
          TUtils::cleanPath(b);
          flag = std::strncmp(a, b, sizeof a) == 0 ? 1 : 0;
        }
        const bool store = !keep || current[0] == '\0';
        defineVariable(name, store ? expansion : nullptr, text ? text : "", flag, expansion);
        break;
      }
      case kTypeLiteral: {
        const char* value = text ? text : "";
        const bool store = !keep || current[0] == '\0';
        defineVariable(name, store ? value : nullptr, nullptr, 0, value);
        break;
      }
      case kTypeCheckProc: {
        char folder[TUtils::kPathBufferSize] = {};
        const char* directory = document.getAttribute(e, "Directory");
        bool useFolder = false;
        if (directory && expandVariables(directory, folder, sizeof folder, true) > 0 && folder[0]) {
          TUtils::cleanPath(folder);
          useFolder = true;
        }
        const bool running = text && isAppRunning(text, useFolder ? folder : nullptr);
        setVariable(name, running ? "1" : "0");
        break;
      }
      case kTypeCmdLineArg: {
        if (!parameters) break;
        int last = -1;
        for (int at = parameters->indexOf(name, -1); at >= 0; at = parameters->indexOf(name, at)) {
          last = at;
        }
        if (last >= 0) {
          setVariable(name, parameters->at(last)->value.c_str());
        } else if (text) {
          setVariableDefault(name, text);
          if (!keep) setVariable(name, text);
        }
        break;
      }
      case kTypeCheckFile: {
        if (!text) break;
        char path[TUtils::kPathBufferSize] = {};
        if (!expandDollarVariables(text, path, sizeof path)) break;
        TUtils::cleanPath(path);
        const char* fallback = defaultText ? defaultText : "0";
        if (TUtils::fileExists(path)) {
          setVariable(name, path);
          setVariableDefault(name, fallback);
        } else {
          setVariable(name, fallback);
          if (keep) {
            setVariableDefault(name, fallback);
            logDebug(
                "WARNING: File check variables should NOT be used from previous installations!");
          }
        }
        break;
      }
      case kTypeEnvVar: {
        if (defaultText) setVariableDefault(name, defaultText);
        std::optional<std::string> env;
        if (text && *text) env = plat::getEnv(text);
        setVariable(name, env ? env->c_str() : (defaultText ? defaultText : ""));
        break;
      }
      case kTypeUnknown:
        break;
    }
  }
  readingDefaults = 0;
  return 0;
}

int Installer::loadDefaultValues(InstallerUI* ui) {
  int result = readDefValues(script);
  if (result == 0 && !actionLog) {
    char path[TUtils::kPathBufferSize] = {};
    getConfigFilePath(path, sizeof path);
    if (path[0]) {
      PXML config;
      int error = config.loadFile(path);
      if (error == 0) {
        result = readDefValues(config);
      } else {
        const std::string message = cutText(
            formatString("Error loading configuration file \"%s\" (%i). Installation can not "
                         "continue.",
                         path, error),
            2047);
        if (ui) ui->messageBox(message.c_str(), 1);
        result = -1;
      }
    }
  }
  applyCommandLineVariables();

  if (debugLog && debugLevel >= 2) {
    logDebug("Installation variables used (%d):", variables.count());
    for (const VariableRecord& record : variables) {
      const char* name = record.name.c_str();
      if (isPasswordVariable(name)) {
        logDebug("  [%s] = \"%s\"", name, kHidden);
      } else if (!TUtils::equalsIgnoreCase(record.defaultValue.c_str(), record.value.c_str())) {
        logDebug("  [%s] = \"%s\" (%s)", name, record.value.c_str(), record.defaultValue.c_str());
      } else {
        logDebug("  [%s] = \"%s\"", name, record.value.c_str());
      }
    }
  }
  return result;
}

int Installer::applyCommandLineVariables() {
  if (!parameters || parameters->count() == 0) return 0;
  std::vector<std::pair<std::string, std::string>> collected;
  for (int i = 0; i < parameters->count(); ++i) {
    const TUtils::Param* param = parameters->at(i);
    const char* paramName = param->name.c_str();
    if (!beginsWithIgnoreCase(paramName, kVariablePrefix)) continue;
    const std::string name(paramName + sizeof kVariablePrefix - 1);
    if (name.empty()) continue;
    bool seen = false;
    for (const auto& entry : collected) seen = seen || entry.first == name;
    if (!seen) collected.emplace_back(name, param->value);
  }
  for (const auto& entry : collected) {
    const int found = getVariable(entry.first.c_str(), nullptr, 0);
    if (found == -1) excludedVariables.append(StringIntPair(entry.first.c_str(), 3));
    if (found != -2) setVariable(entry.first.c_str(), entry.second.c_str());
  }
  return 0;
}
