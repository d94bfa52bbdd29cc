// The installer's command-line switches as the program entry reads them.
//
// Every switch is a name after one or two dashes with an optional value (after "=" or as the next
// argument); names ignore case. Integer switches read as the C library's atoi (the empty value and
// text read 0); "auto" counts by its presence alone.
#pragma once

#include <string>

class PConsole;
namespace TUtils {
class ParamList;
}

struct EntrySwitches {
  int debug = 0;  // debug log level asked for
  int gui = 1;    // non-zero: graphical front end
  int ignoreErrors = 0;
  int backup = 1;         // back up replaced files
  bool autoMode = false;  // "auto": unattended
  bool hasConfigFile = false;
  std::string configFile;  // saved answers
  int quiet = 0;
  bool hasBin = false;
  std::string bin;  // payload file instead of the program itself
  int binaryOffset = 0;
  bool hasUninstall = false;
  std::string uninstall;     // relaunch road with this action log
  std::string uninstallApp;  // passed on to the relaunched copy
  bool hasUninstallFile = false;
  std::string uninstallFile;  // uninstall road with this action log
  unsigned modeFlags = 0;     // Installer::modeFlags: kModeBackup, kModeUninstall
};

// The debug switch, read first (before the log exists).
int readDebugSwitch(const TUtils::ParamList& parameters);

// The other switches, in this order: gui, ignoreErrors, backup, auto (gui 0), configFile (gui 0,
// quiet 1), quiet, bin, binaryOffset, uninstall, uninstallApp, uninstallFile; then the mode flags.
// The files named by configFile, bin, uninstall and uninstallFile are given in their Windows form:
// a host path ("/..." but not "//...") becomes one ("Z:\...", or the drive path within the machine
// root).
void readSwitches(const TUtils::ParamList& parameters, EntrySwitches* switches);

// Logs every parameter ("  [ARG %02d] -name="value"" or "  [ARG %02d] -name") after a heading. Only
// the values of the installer's own switches are shown; the others ("-VARIABLE_" arguments and the
// values that "cmdlinearg" definitions take) are shown as "***": they may carry passwords, and
// which of them do is known only once the script is read.
void logArguments(PConsole& log, const TUtils::ParamList& parameters);
