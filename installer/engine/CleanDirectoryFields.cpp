// cleanDirectoryFields: before the copy step, the folders the user typed into Directory fields are
// tidied (backslashes, no stray white space), so the installation works with clean paths.
#include "engine/Installer.h"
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
