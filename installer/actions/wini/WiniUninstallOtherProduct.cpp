// Uninstalling another product from its action log on a temporary engine of the same settings.
#include "actions/wini/Wini.h"

int Wini::uninstallOtherProduct(InstallerUI* ui, const char* name, const char* logPath,
                                bool withBackup) {
  // The temporary engine goes when this call ends, also when an InstallerError passes.
  Wini other(debugLevel_, graphical_, ignoreErrors_);
  return uninstallOtherInstallation(other, ui, name, logPath, withBackup);
}
