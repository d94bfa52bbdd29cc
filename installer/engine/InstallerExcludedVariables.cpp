// The exclusion list: which variables are kept out of the action log's variables block (mask bit 1)
// and out of the configuration file of saved answers (mask bit 2).
//
// Besides the entries the script asks for, every variable that a Password field edits is excluded
// from both files, so that a password is never written in clear.
#include <cstring>
#include <string>

#include "engine/Installer.h"
#include "engine/ScriptWords.h"
#include "tutils/AsciiChars.h"

namespace {

constexpr int kExcludeFromLog = 1;
constexpr int kExcludeFromConfig = 2;
constexpr int kExcludeFromBoth = kExcludeFromLog | kExcludeFromConfig;

// The mask of each control-variable role, in the order of ControlVariableRole; ShouldUninstall (0)
// is not excluded.
const int kRoleMasks[kControlVariableRoleCount] = {
    kExcludeFromConfig,  // PreviousInstallation
    kExcludeFromConfig,  // LegacyInstallation
    0,                   // ShouldUninstall
    kExcludeFromBoth,    // CustomizeSettings
    kExcludeFromBoth,    // ProgressDetails
    kExcludeFromBoth,    // InstallError: a fact of one run, not a value of the installation
    kExcludeFromBoth,    // UninstallError
    kExcludeFromBoth,    // DlgCondition
    kExcludeFromConfig,  // ExternalLegacyInstallation
    kExcludeFromBoth,    // InstallationsCount
};

// The mask of an ExcludeFrom attribute: "all" gives both and ends the list, "log" and "config" add
// their bit; without the attribute both.
int excludeMask(const char* excludeFrom) {
  if (!excludeFrom) return kExcludeFromBoth;
  int mask = 0;
  for (const std::string& word : splitWordList(excludeFrom)) {
    if (TUtils::equalsIgnoreCase(word.c_str(), "all")) return kExcludeFromBoth;
    if (TUtils::equalsIgnoreCase(word.c_str(), "log")) mask |= kExcludeFromLog;
    if (TUtils::equalsIgnoreCase(word.c_str(), "config")) mask |= kExcludeFromConfig;
  }
  return mask;
}

}  // namespace

void Installer::readExcludedVariables() {
  for (int role = 0; role < kControlVariableRoleCount; ++role) {
    if (kRoleMasks[role] == 0 || controlVariableNames[role].empty()) continue;
    excludedVariables.append(StringIntPair(controlVariableNames[role].c_str(), kRoleMasks[role]));
  }

  // Validation variables (defined at once as "1") and the variables of Password fields, dialog by
  // dialog: the dialog's fields first, then those of its sub-dialogs.
  auto visitFields = [this](const DialogSpec& dialog) {
    for (const FieldSpec& field : dialog.fields) {
      if (!field.validationVariable.empty()) {
        const char* name = field.validationVariable.c_str();
        excludedVariables.append(StringIntPair(name, kExcludeFromBoth));
        defineVariable(name, "1", "1", 0, nullptr);
      }
      if (field.type == kFieldPassword && !field.variable.empty()) {
        excludedVariables.append(StringIntPair(field.variable.c_str(), kExcludeFromBoth));
      }
    }
  };
  for (const DialogSpec& dialog : dialogs) {
    visitFields(dialog);
    if (!dialog.hasSubDialogs()) continue;
    for (const DialogSpec& sub : dialog.subDialogs) visitFields(sub);
  }

  const int list = script.findNext("InstallerExcludeVariables", -1);
  if (list < 0) return;
  PList<int> children(16);
  script.getChildren(list, children);
  for (int i = 0; i < children.count(); ++i) {
    const int child = children.at(i);
    const char* name = script.elementAt(child).text;
    if (!name || !*name) continue;
    excludedVariables.append(
        StringIntPair(name, excludeMask(script.getAttribute(child, "ExcludeFrom"))));
  }
}

bool Installer::isPasswordVariable(const char* name) const {
  if (!name || !*name) return false;
  auto edits = [name](const DialogSpec& dialog) {
    for (const FieldSpec& field : dialog.fields) {
      if (field.type == kFieldPassword && TUtils::equalsIgnoreCase(field.variable.c_str(), name)) {
        return true;
      }
    }
    return false;
  };
  for (const DialogSpec& dialog : dialogs) {
    if (edits(dialog)) return true;
    if (!dialog.hasSubDialogs()) continue;
    for (const DialogSpec& sub : dialog.subDialogs) {
      if (edits(sub)) return true;
    }
  }
  return false;
}

bool Installer::isVariableIncluded(const char* name, int mask) const {
  if (!name) return false;
  for (const StringIntPair& entry : excludedVariables) {
    const char* excluded = entry.text.text();
    if (excluded && std::strcmp(excluded, name) == 0 && (entry.value & mask) != 0) return false;
  }
  // Entries compare names exactly, while a variable takes the case of its last store: a password
  // stays out whatever case its name is written in.
  if ((mask & kExcludeFromBoth) != 0 && isPasswordVariable(name)) return false;
  return true;
}
