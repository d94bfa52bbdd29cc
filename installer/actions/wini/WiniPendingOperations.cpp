// The engine's environment, INI-file, shortcut, program and firewall operations, and the integrated
// uninstallation of another installation, as far as they stand today: none of them is built yet,
// so each one fails without touching the machine (and says so in the debug log where a caller
// would otherwise not know why).
#include "actions/wini/Wini.h"

bool Wini::applyEnvironmentAction(const char*, const char*, int, char*, int, InstallerUI*, bool) {
  return false;
}
bool Wini::undoEnvironmentAction(const char*, InstallerUI*) { return false; }
bool Wini::broadcastEnvironmentChange() { return false; }
bool Wini::writeIniValue(const char*, const char*, const char*, const char*, int, const char*) {
  return false;
}
bool Wini::applyIniAction(const char*, const char*, const char*, const char*, int, char*, int,
                          InstallerUI*, bool, const char*) {
  return false;
}
bool Wini::undoIniAction(const char*, InstallerUI*) { return false; }
bool Wini::createShortcut(int, const char*, const char*, const char*, const char*, const char*,
                          const char*, char*, int, InstallerUI*) {
  return false;
}
bool Wini::removeShortcut(const char*, InstallerUI*) { return false; }
bool Wini::runProgram(const char* program, const char*, int, const char*, InstallerUI*, int,
                      TUtils::CharString*) {
  logDebug("ERROR: Running programs is not available (%s)", program ? program : "");
  return false;
}
int Wini::addFirewallApp(const char*, const char*) { return 2; }
int Wini::removeFirewallApp(const char*) { return 2; }
int Wini::addFirewallPort(const FirewallPortRecord*) { return 2; }
int Wini::undoFirewallAction(const char*) { return 2; }

int Wini::uninstallOtherInstallation(Wini&, InstallerUI*, const char* name, const char*, bool) {
  logDebug("ERROR: Uninstalling another installation is not available (%s)", name ? name : "");
  return -1;
}
