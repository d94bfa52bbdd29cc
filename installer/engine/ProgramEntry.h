// The program entry of the installer: start-up, the switches, and the three roads.
//
//   -uninstall=<log>       relaunch road: copy the action log and the program into a private
//                          temporary folder, start the copy with -uninstallFile, wait for it and
//                          remove the copies; the copy's exit code is the program's.
//   -uninstallFile=<log>   uninstall road: uninstall the product that the action log describes.
//   otherwise              install road: install from the payload appended to the program, or from
//                          the file named by -bin (at -binaryOffset, without the self-check).
//
// The exit code is 0 for success; -1 when the start-up or the run failed, when the user cancelled
// the run, and when the run ended with its install or uninstall error variable set: the run's one
// outcome, from which the console's last line comes as well.
#pragma once

#include <string>

#include "engine/EntrySwitches.h"

class EntryServices;
class Installer;
class PConsole;

// The whole program: argv[0] is the program, the rest its arguments.
int wmain(int argc, char** argv, EntryServices& services);

// The roads, after start-up (the engine built, the debug log open).
int runRelaunchRoad(Installer& engine, const EntrySwitches& switches, int debugLevel, PConsole& log,
                    EntryServices& services);
int runUninstallRoad(Installer& engine, const EntrySwitches& switches, int debugLevel,
                     PConsole& log, EntryServices& services);
int runInstallRoad(Installer& engine, const EntrySwitches& switches, PConsole& log,
                   EntryServices& services);
