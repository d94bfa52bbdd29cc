// Tables built once from the install script at start-up: the product description check, install
// types, file sets with their files, and the names of the control-variable roles.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Installer.h"
#include "engine/LogTargets.h"
#include "engine/PayloadAliasIndex.h"
#include "engine/ScriptWords.h"
#include "engine/TextCut.h"

namespace {

// The role tags of InstallerControlVariables, in the order of ControlVariableRole.
const char* const kRoleTags[kControlVariableRoleCount] = {
    "PreviousInstallation", "LegacyInstallation", "ShouldUninstall",
    "CustomizeSettings",    "ProgressDetails",    "InstallError",
    "UninstallError",       "DlgCondition",       "ExternalLegacyInstallation",
    "InstallationsCount",
};

// Bytes of a control variable's value that are read to tell whether it is set.
constexpr int kControlValueBuffer = 16;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The part of an FN text behind its last separator, looked for from the second-last character back;
// the whole text when there is none.
std::string fileNameOf(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  for (int i = length - 2; i >= 0; --i) {
    if (isSeparator(text[i])) return std::string(text + i + 1);
  }
  return std::string(text);
}

std::string withoutSeparators(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (!isSeparator(*p)) out.push_back(*p);
  }
  return out;
}

}  // namespace

int Installer::readProductDesc() { return script.findNext("ProductDesc", -1) < 0 ? -1 : 0; }

int Installer::readFileSets() {
  for (int e = script.findNext("InstallType", -1); e >= 0; e = script.findNext("InstallType", e)) {
    InstallTypeRecord& record = installTypes.appendSlot();
    record = InstallTypeRecord();
    record.name = script.getAttribute(e, "Name");
    int desc = script.findChild(e, "Desc", -1);
    if (desc >= 0) record.description = script.elementAt(desc).text;
    const char* editFileSets = script.getAttribute(e, "EditFileSets");
    const char* defaultFlag = script.getAttribute(e, "Default");
    record.editFileSets = readScriptInt(editFileSets);
    record.defaultFlag = editFileSets ? readScriptInt(defaultFlag) : 0;
  }

  const int firstFile = files.count();
  // The list grows once to hold every FN of every set: grown record by record, it would copy its
  // records again and again (each holds several texts).
  {
    int entries = 0;
    for (int e = script.findNext("FileSet", -1); e >= 0; e = script.findNext("FileSet", e)) {
      if (!script.getAttribute(e, "Name")) continue;
      PList<int> children(64);
      script.getChildren(e, children);
      entries += children.count();
    }
    if (entries > 0) files.reserve(firstFile + entries);
  }
  for (int e = script.findNext("FileSet", -1); e >= 0; e = script.findNext("FileSet", e)) {
    const char* name = script.getAttribute(e, "Name");
    if (!name) continue;
    FileSetRecord& set = fileSets.appendSlot();
    set = FileSetRecord();
    set.name = name;
    set.description = script.getAttribute(e, "Desc");
    set.condition = script.getAttribute(e, "Condition");
    const int setIndex = fileSets.count() - 1;

    // The set's FN entries enter the file list in reverse document order.
    PList<int> children(64);
    script.getChildren(e, children);
    const char* lastDest = nullptr;
    PooledText lastDestText;
    for (int c = children.count() - 1; c >= 0; --c) {
      const int f = children.at(c);
      const PXMLElement& element = script.elementAt(f);
      if (!element.name || std::strcmp(element.name, "FN") != 0 || !element.text ||
          !*element.text) {
        continue;
      }
      InstallFileRecord& file = files.appendSlot();
      file = InstallFileRecord();
      // The files of a folder share their destination's text.
      const char* dest = script.getAttribute(f, "Dest");
      if (!dest || !*dest) {
        file.dest = PooledText();
      } else if (lastDest && std::strcmp(dest, lastDest) == 0) {
        file.dest = lastDestText;
      } else {
        lastDest = dest;
        lastDestText = file.dest = fileTexts.store(dest, InstallFileRecord::kDestMax);
      }
      const char* alias = script.getAttribute(f, "Alias");
      file.alias =
          alias ? fileTexts.store(alias, InstallFileRecord::kAliasMax)
                : fileTexts.store(withoutSeparators(element.text), InstallFileRecord::kAliasMax);
      // The file's name ends its alias where it has no Alias of its own: it shares those bytes.
      const std::string name = fileNameOf(element.text);
      const std::string_view cutName(
          name.data(), static_cast<size_t>(cutLength(name.c_str(), static_cast<int>(name.size()),
                                                     InstallFileRecord::kFileNameMax)));
      const std::string_view aliasText = file.alias.view();
      const bool shared =
          !cutName.empty() && aliasText.size() >= cutName.size() &&
          aliasText.compare(aliasText.size() - cutName.size(), cutName.size(), cutName) == 0;
      file.fileName = shared ? TextPool::tail(file.alias, static_cast<int>(cutName.size()))
                             : fileTexts.store(cutName, InstallFileRecord::kFileNameMax);
      file.condition =
          fileTexts.store(script.getAttribute(f, "Condition"), InstallFileRecord::kConditionMax);
      file.fileSetIndex = setIndex;
      file.expandVarsInFile = script.getAttribute(f, "ExpandVarsInFile") ? 1 : 0;
      const bool executable = script.getAttribute(f, "Executable") != nullptr;
      file.executable = executable ? 1 : 0;
      file.okIfMissing = script.getAttribute(f, "OkIfMissing") ? 1 : 0;
      const char* stripExeExt = script.getAttribute(f, "StripExeExt");
      file.stripExeExt = (executable && stripExeExt && evaluateCondition(stripExeExt) != 0) ? 1 : 0;
      file.backupExisting = script.getAttribute(f, "BackupExisting") ? 1 : 0;
      file.logTargets = static_cast<uint8_t>(parseLogTargets(script.getAttribute(f, "Log")));
    }
  }

  // Each file's size is that of its payload entry, found through an index built once: comparing
  // every FN with every payload entry would cost seconds for a product of some ten thousand files.
  const int added = files.count() - firstFile;
  if (added > 0) {
    const PayloadAliasIndex payload(payloadEntries);
    std::vector<int> entries(static_cast<size_t>(added));
    payload.findAll(
        entries.size(),
        [this, firstFile](size_t i) -> std::string_view {
          return files.at(firstFile + static_cast<int>(i)).alias.view();
        },
        entries.data());
    for (int i = 0; i < added; ++i) {
      const int entry = entries[static_cast<size_t>(i)];
      files.at(firstFile + i).size =
          entry < 0 ? 0 : static_cast<int>(payloadEntries.at(entry).size());
    }
  }
  return 0;
}

int Installer::readControlVariables() {
  const int list = script.findNext("InstallerControlVariables", -1);
  if (list < 0) return 1;
  const bool hasLegacyApps =
      script.findPath("/QuillGroupInstallation/ProductDesc/LegacyApplication", -1) >= 0;
  const bool hasExternalLegacyApps =
      script.findPath("/QuillGroupInstallation/ProductDesc/ExternalLegacyApplication", -1) >= 0;
  const bool hasCleanup = script.findNext("InstallationCleanup", -1) >= 0;

  for (int role = 0; role < kControlVariableRoleCount; ++role) {
    const char* tag = kRoleTags[role];
    const int child = script.findChild(list, tag, -1);
    controlVariableNames[role].clear();
    if (child >= 0) {
      const char* text = script.elementAt(child).text;
      if (text && *text) {
        controlVariableNames[role] = text;
      } else {
        logDebug(
            "WARNING: Missing tag data for variable specifier in the installation template. "
            "(tag %s)",
            tag);
      }
      continue;
    }
    bool warn = true;
    if (role == kRoleLegacyInstallation) warn = hasLegacyApps;
    if (role == kRoleExternalLegacyInstallation) warn = hasExternalLegacyApps;
    if (role == kRoleInstallationsCount) warn = hasCleanup;
    if (warn) {
      logDebug("WARNING: Missing control variable specifier in the installation template. (tag %s)",
               tag);
    }
  }
  return 0;
}

int Installer::setControlVariable(int role, const char* value) {
  if (role < 0 || role >= kControlVariableRoleCount) return -1;
  const NameText& name = controlVariableNames[role];
  if (name.empty()) return -1;
  return setVariable(name.c_str(), value);
}

bool Installer::isControlVariableSet(int role) {
  if (role < 0 || role >= kControlVariableRoleCount) return false;
  const NameText& name = controlVariableNames[role];
  if (name.empty()) return false;
  char value[kControlValueBuffer] = {};
  if (getVariable(name.c_str(), value, sizeof value) == -1) return false;
  return value[0] != '\0' && std::strcmp(value, "0") != 0;
}
