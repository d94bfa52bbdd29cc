// The engine's program operations and the integrated uninstallation of another installation, as
// far as they stand today: neither is built yet, so each one fails without touching the machine
// (and says so in the debug log where a caller would otherwise not know why).
#include "actions/wini/Wini.h"

bool Wini::runProgram(const char* program, const char*, int, const char*, InstallerUI*, int,
                      TUtils::CharString*) {
  logDebug("ERROR: Running programs is not available (%s)", program ? program : "");
  return false;
}

int Wini::uninstallOtherInstallation(Wini&, InstallerUI*, const char* name, const char*, bool) {
  logDebug("ERROR: Uninstalling another installation is not available (%s)", name ? name : "");
  return -1;
}
