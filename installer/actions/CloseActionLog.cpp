// Closing an uninstallation (Wini::closeActionLog).
#include "actions/wini/Wini.h"
#include "plat/FileHandle.h"
#include "tutils/FileSystem.h"

int Wini::closeActionLog() {
  releasePayload();
  plat::closeFile(actionLog);
  for (const TUtils::StringTriple& saved : uninstallBackups) {
    if (!saved.second.isEmpty()) TUtils::deleteFile(saved.second.text());
    if (!saved.third.isEmpty()) TUtils::deleteFile(saved.third.text());
  }
  uninstallBackups.clear();
  for (const TUtils::StringPair& copy : tempCopies) {
    if (!copy.second.isEmpty()) TUtils::deleteFile(copy.second.text());
  }
  tempCopies.clear();
  return 0;
}
