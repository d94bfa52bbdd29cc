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
#include "engine/SystemErrorText.h"
#include "engine/TextCut.h"
#include "plat/Env.h"
#include "tutils/AsciiChars.h"
#include "tutils/FileSystem.h"
#include "tutils/ParamList.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"
#include "engine/InstallerUI.h"

namespace {

const char kVariablePrefix[] = "VARIABLE_";
const char kHidden[] = "***";

}  // namespace

// One Value element of a DefValues section while it is resolved.
struct DefValue {
  PXML& document;
  int element;
  const char* name;         // the variable
  const char* text;         // the element's text (may be null)
  const char* defaultText;  // its Default attribute (may be null)
  const char* useOld;       // its UseOld attribute (may be null)
  const char* current;      // the variable's value before (empty when it did not exist)
  bool exists;              // the variable existed before
  bool keep;                // UseOld holds for an existing variable: its value stays

  const char* attribute(const char* attributeName) const {
    return document.getAttribute(element, attributeName);
  }
};

// The readers of the DataTypes, one per type.
struct DefValueTypes {
  // The value becomes the variable's default, and its value unless the old one is kept.
  static void offer(Installer& engine, const DefValue& v, const char* value) {
    engine.setVariableDefault(v.name, value);
    if (!v.keep) engine.setVariable(v.name, value);
  }

  static void registry(Installer& engine, const DefValue& v) {
    const char* place = v.attribute("RegPlace");
    const char* key = v.attribute("RegKey");
    if (!place || !key) return;
    std::vector<char> value(8192, '\0');
    const char* valueName = v.text ? v.text : "";
    int result = std::strchr(key, '*')
                     ? readRegistryValueWildcard(place, key, valueName, value.data(),
                                                 static_cast<int>(value.size()),
                                                 v.attribute("PreferredKey"), '*', false)
                     : readRegistryValue(place, key, valueName, value.data(),
                                         static_cast<int>(value.size()), false);
    if (result == 0) {
      offer(engine, v, value.data());
    } else if (v.defaultText && v.current[0] == '\0') {
      offer(engine, v, v.defaultText);
    }
  }

  static void installVar(Installer& engine, const DefValue& v) {
    const char* appName = v.attribute("AppName");
    if (!appName || !v.text) return;
    char logPath[TUtils::kPathBufferSize] = {};
    char value[1024] = {};
    if (engine.getAppUninstallLog(appName, logPath, sizeof logPath) &&
        engine.readVariableFromLogFile(logPath, v.text, value, sizeof value)) {
      offer(engine, v, value);
    } else if (v.defaultText) {
      offer(engine, v, v.defaultText);
    }
  }

  static void installApp(Installer& engine, const DefValue& v) {
    if (!v.text) return;
    if (v.defaultText) engine.setVariableDefault(v.name, v.defaultText);
    engine.setVariable(
        v.name, engine.isAppInstalled(v.text, 0) ? "1" : (v.defaultText ? v.defaultText : "0"));
  }

  static void value(Installer& engine, const DefValue& v) {
    char expansion[1024] = {};
    if (!engine.expandDollarVariables(v.text ? v.text : "", expansion, sizeof expansion)) return;
    const char* recalculate = v.attribute("Recalculate");
    uint8_t flag = (recalculate && recalculate[0] != '0') ? 1 : 0;
    if (flag && v.exists && v.useOld && v.useOld[0] != '0') {
      char a[1024] = {};
      char b[1024] = {};
      copyCut(a, v.current, sizeof a);
      copyCut(b, expansion, sizeof b);
      TUtils::cleanPath(a);
      TUtils::cleanPath(b);
      flag = std::strncmp(a, b, sizeof a) == 0 ? 1 : 0;
    }
    const bool store = !v.keep || v.current[0] == '\0';
    engine.defineVariable(v.name, store ? expansion : nullptr, v.text ? v.text : "", flag,
                          expansion);
  }

  static void literal(Installer& engine, const DefValue& v) {
    // The saved answers are a text file, written with every line break of a value as CR LF; read
    // back, each CR LF is the line break again.
    std::string text = v.text ? v.text : "";
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1)) {
      text.erase(at, 1);
    }
    const char* value = text.c_str();
    const bool store = !v.keep || v.current[0] == '\0';
    engine.defineVariable(v.name, store ? value : nullptr, nullptr, 0, value);
  }

  static void checkProc(Installer& engine, const DefValue& v) {
    char folder[TUtils::kPathBufferSize] = {};
    const char* directory = v.attribute("Directory");
    bool useFolder = false;
    if (directory && engine.expandVariables(directory, folder, sizeof folder, true) > 0 &&
        folder[0]) {
      TUtils::cleanPath(folder);
      useFolder = true;
    }
    const bool running = v.text && engine.isAppRunning(v.text, useFolder ? folder : nullptr);
    engine.setVariable(v.name, running ? "1" : "0");
  }

  static void cmdLineArg(Installer& engine, const DefValue& v) {
    const TUtils::ParamList* parameters = engine.parameters;
    if (!parameters) return;
    int last = -1;
    for (int at = parameters->indexOf(v.name, -1); at >= 0; at = parameters->indexOf(v.name, at)) {
      last = at;
    }
    if (last >= 0) {
      engine.setVariable(v.name, parameters->at(last)->value.c_str());
    } else if (v.text) {
      offer(engine, v, v.text);
    }
  }

  static void checkFile(Installer& engine, const DefValue& v) {
    if (!v.text) return;
    char path[TUtils::kPathBufferSize] = {};
    if (!engine.expandDollarVariables(v.text, path, sizeof path)) return;
    TUtils::cleanPath(path);
    const char* fallback = v.defaultText ? v.defaultText : "0";
    if (TUtils::fileExists(path)) {
      engine.setVariable(v.name, path);
      engine.setVariableDefault(v.name, fallback);
    } else {
      engine.setVariable(v.name, fallback);
      if (v.keep) {
        engine.setVariableDefault(v.name, fallback);
        engine.logDebug(
            "WARNING: File check variables should NOT be used from previous installations!");
      }
    }
  }

  static void envVar(Installer& engine, const DefValue& v) {
    if (v.defaultText) engine.setVariableDefault(v.name, v.defaultText);
    std::optional<std::string> env;
    if (v.text && *v.text) env = plat::getEnv(v.text);
    engine.setVariable(v.name, env ? env->c_str() : (v.defaultText ? v.defaultText : ""));
  }
};

namespace {

// A DataType: its keyword, the value its variable is declared with in the first pass (from the
// element's text and Default attribute; null declares nothing), and its reader.
struct DataType {
  const char* keyword;
  const char* (*declared)(const char* text, const char* defaultText);
  void (*read)(Installer& engine, const DefValue& v);
};

const char* declaredAsText(const char* text, const char*) { return text; }
const char* declaredAsDefault(const char*, const char* defaultText) { return defaultText; }
const char* declaredAsZero(const char*, const char*) { return "0"; }
const char* declaredAsDefaultOrZero(const char*, const char* defaultText) {
  return defaultText ? defaultText : "0";
}

const DataType kDataTypes[] = {
    {"registry", declaredAsDefault, DefValueTypes::registry},
    {"installvar", declaredAsText, DefValueTypes::installVar},
    {"install_app", declaredAsText, DefValueTypes::installApp},
    {"value", declaredAsText, DefValueTypes::value},
    {"checkproc", declaredAsZero, DefValueTypes::checkProc},
    {"cmdlinearg", declaredAsText, DefValueTypes::cmdLineArg},
    {"checkfile", declaredAsDefaultOrZero, DefValueTypes::checkFile},
    {"envvar", declaredAsText, DefValueTypes::envVar},
    {"literal", declaredAsText, DefValueTypes::literal},
};

// A DataType is known by its beginning (the keyword's length, ASCII case ignored); null when
// unknown.
const DataType* dataTypeOf(const char* text) {
  if (!text) return nullptr;
  for (const DataType& type : kDataTypes) {
    if (beginsWithIgnoreCase(text, type.keyword)) return &type;
  }
  return nullptr;
}

}  // namespace

namespace {

// The attributes of one child of a DefValues section, read from the document once for both
// passes (null where absent; name null as well for a child that is no Value), with its text and
// its DataType, so that the second pass goes back to the document only for what a reader asks.
struct DefValueAttributes {
  int element;
  bool isValue;
  const char* name;
  const char* typeText;
  const char* defaultText;
  const char* useOld;
  const char* condition;
  const char* text;
  const DataType* type;
};

// Reads the five attributes a Value uses in one walk of its pairs; as in a search by name, of two
// pairs with one name (ASCII case ignored) the later one counts.
void gatherDefValueAttributes(const PXMLAttributes& list, DefValueAttributes& entry) {
  for (const PXMLAttribute& pair : list.pairs) {
    const char* n = pair.name;
    switch (TUtils::asciiLower(n[0])) {
      case 'n':
        if (TUtils::equalsIgnoreCase(n, "Name")) entry.name = pair.value;
        break;
      case 'd':
        if (TUtils::equalsIgnoreCase(n, "DataType")) {
          entry.typeText = pair.value;
        } else if (TUtils::equalsIgnoreCase(n, "Default")) {
          entry.defaultText = pair.value;
        }
        break;
      case 'u':
        if (TUtils::equalsIgnoreCase(n, "UseOld")) entry.useOld = pair.value;
        break;
      case 'c':
        if (TUtils::equalsIgnoreCase(n, "Condition")) entry.condition = pair.value;
        break;
      default:
        break;
    }
  }
}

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
  std::vector<DefValueAttributes> entries;
  entries.reserve(static_cast<size_t>(children.count()));
  // Room for every name the section may add, so that the table is not grown value by value.
  reserveVariables(children.count());

  // Declaration, in the walk that reads each child's attributes for both passes: a child is
  // declared while what it holds was just read.
  for (int i = 0; i < children.count(); ++i) {
    const int e = children.at(i);
    const PXMLElement& element = document.elementAt(e);
    const char* tag = element.name;
    DefValueAttributes entry{};
    entry.element = e;
    entry.isValue = tag && TUtils::equalsIgnoreCase(tag, "Value");
    entry.text = element.text;
    if (entry.isValue && element.attributes) {
      gatherDefValueAttributes(*element.attributes, entry);
      entry.type = dataTypeOf(entry.typeText);
    }
    entries.push_back(entry);
    if (!entry.isValue) continue;
    if (entry.useOld && evaluateCondition(entry.useOld)) continue;
    if (!evaluateCondition(entry.condition)) continue;
    const DataType* type = entry.type;
    const char* firstDefault = type ? type->declared(entry.text, entry.defaultText) : entry.text;
    if (firstDefault && entry.name) defineVariable(entry.name, "", "", 0, firstDefault);
  }

  // Resolution.
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const DefValueAttributes& entry = entries[static_cast<size_t>(i)];
    const int e = entry.element;
    if (!entry.isValue) {
      logDebug("WARNING: Unrecognized tag type \"%s\" in <DefValues> tag!",
               document.elementAt(e).name);
      continue;
    }
    const char* typeText = entry.typeText;
    const char* name = entry.name;
    if (!typeText || !name) {
      const std::string withName = name ? std::string(" with name: ") + name : std::string();
      logDebug(
          "WARNING: A variable in <DefValues> is missing %s%s%s attribute! (Value index: %d%s)",
          typeText ? "" : "\"Type\"", (!typeText && !name) ? " and " : "", name ? "" : "\"Name\"",
          i, withName.c_str());
      continue;
    }
    if (!evaluateCondition(entry.condition)) continue;

    char current[1024] = {};
    const bool exists = getVariable(name, current, sizeof current) != -1;
    const DefValue value{document,
                         e,
                         name,
                         entry.text,
                         entry.defaultText,
                         entry.useOld,
                         current,
                         exists,
                         exists && entry.useOld && evaluateCondition(entry.useOld)};
    if (entry.type) entry.type->read(*this, value);
  }
  readingDefaults = 0;
  return 0;
}

void Installer::recalculateAfterSavedAnswers(PXML& config) {
  // The values the file holds stay as the user saved them; the variables built from them (the
  // binaries' folder from the installation folder) are rebuilt, as when the user types a value.
  std::vector<int> saved;
  const int list = config.findNext("DefValues", -1);
  PList<int> children(16);
  if (list >= 0) config.getChildren(list, children);
  for (int i = 0; i < children.count(); ++i) {
    const char* name = config.getAttribute(children.at(i), "Name");
    if (name) savedAnswers.emplace_back(name);
    const int index = name ? findVariable(name) : -1;
    if (index >= 0 && variables.at(index).recalculate) saved.push_back(index);
  }
  for (const int index : saved) variables.at(index).recalculate = 0;
  recalculateVariables(-1);
  for (const int index : saved) variables.at(index).recalculate = 1;
}

int Installer::loadDefaultValues(InstallerUI* ui) {
  int result = readDefValues(script);
  if (result == 0 && !actionLog) {
    char path[TUtils::kPathBufferSize] = {};
    getConfigFilePath(path, sizeof path);
    if (path[0]) {
      PXML config;
      int error = config.loadFile(path);
      if (error == 0 && config.elementCount() == 0) {
        // Not saved answers at all (the file is no XML, or empty): said as such, not as a file
        // whose writing stopped.
        const std::string message = cutText(
            formatString("The configuration file \"%s\" holds no saved answers (it is not XML). "
                         "Installation can not continue.",
                         path),
            2047);
        if (ui) ui->messageBox(message.c_str(), 1);
        logFailure("ERROR: The configuration file \"%s\" holds no saved answers: it is not XML",
                   path);
        result = -1;
      } else if (error == 0 && !config.complete()) {
        // A file whose writing stopped half way would give the values it lost their defaults.
        const std::string message = cutText(
            formatString("The configuration file \"%s\" is not complete (it ends before its "
                         "last element is closed). Installation can not continue.",
                         path),
            2047);
        if (ui) ui->messageBox(message.c_str(), 1);
        logFailure("ERROR: The configuration file \"%s\" is not complete", path);
        result = -1;
      } else if (error == 0) {
        if (config.findNext("DefValues", -1) < 0) {
          logFailure(
              "ERROR: The configuration file \"%s\" holds no saved answers: it has no DefValues "
              "element",
              path);
        }
        result = readDefValues(config);
        if (result == 0) recalculateAfterSavedAnswers(config);
      } else {
        const std::string message = cutText(
            formatString("Error loading configuration file \"%s\" (%i). Installation can not "
                         "continue.",
                         path, error),
            2047);
        if (ui) ui->messageBox(message.c_str(), 1);
        // Why, with the system's reason where the file could not be opened.
        logFailure("ERROR: The configuration file \"%s\" cannot be read: %s", path,
                   error > 0 ? systemErrorText(static_cast<unsigned>(error)).c_str()
                             : formatString("error %d", error).c_str());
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
