// cleanDirectoryFields: before the copy step, the folders the user typed into Directory fields are
// tidied (backslashes, no stray white space), so the installation works with clean paths; and
// checkDirectoryFields: every such folder must be a full path whose names the file system and the
// run's journal can hold, or the installation changes nothing.
#include "engine/Installer.h"
#include "tutils/FolderFault.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"

void Installer::cleanDirectoryFields() {
  auto clean = [this](const DialogSpec& record) {
    for (const FieldSpec& field : record.fields) {
      if (field.type != kFieldDirectory) continue;
      char value[TUtils::kPathBufferSize] = {};
      // Built-in and environment names (-2) and unknown names (-1) are left alone.
      if (getVariable(field.variable, value, sizeof value) < 0) continue;
      if (TUtils::cleanPath(value) != 0) setVariable(field.variable, value);
    }
  };
  for (int d = 0; d < dialogs.count(); ++d) {
    clean(dialogs.at(d));
    for (int s = 0; s < dialogs.at(d).subDialogs.count(); ++s)
      clean(dialogs.at(d).subDialogs.at(s));
  }
}

bool Installer::checkDirectoryFields() {
  bool full = true;
  auto check = [&](const DialogSpec& record) {
    for (const FieldSpec& field : record.fields) {
      if (field.type != kFieldDirectory) continue;
      char value[TUtils::kPathBufferSize] = {};
      if (getVariable(field.variable, value, sizeof value) < 0) continue;
      TUtils::cleanPath(value);
      // A folder without a drive (or network name) would land relative to the current folder or
      // drive, wherever the installer happens to run; one whose names the file system or the run's
      // journal cannot hold would fail half way.
      const std::string fault = TUtils::folderFault(value);
      if (fault.empty()) continue;
      logFailure("ERROR: The folder \"%s\" of [%s] %s", TUtils::visibleText(value).c_str(),
                 field.variable.c_str(), fault.c_str());
      full = false;
    }
  };
  for (int d = 0; d < dialogs.count(); ++d) {
    check(dialogs.at(d));
    for (int s = 0; s < dialogs.at(d).subDialogs.count(); ++s)
      check(dialogs.at(d).subDialogs.at(s));
  }
  return full;
}

void Installer::failRun(const char* reason) {
  logFailure("%s", reason ? reason : "ERROR: The run was stopped");
  finished = 1;
}
