// The relaunch for uninstallation: the installed uninstaller copies the action log and itself into
// a private folder of the temporary folder and starts that copy, so that the installed files, the
// uninstaller among them, can be removed.
//
// The folder is made anew for each relaunch, exclusively and readable by this user alone
// ("tarnuninst-" and six random characters); the copies inside are "tarnuninst.log" and
// "tarnuninst.dll" (a program all the same).
#pragma once

#include <string>

extern const char kRelaunchFolderPrefix[];  // "tarnuninst-"
extern const char kRelaunchLogName[];       // "tarnuninst.log"
extern const char kRelaunchProgramName[];   // "tarnuninst.dll"

// The copy's command line: the program copy in quotes, -uninstallFile with the log copy and
// -uninstallApp with its value (both in quotes, escaped where the Windows rules need it, so that a
// quote or a final backslash in a value cannot end it early and change the switches after it), then
// " -gui=0" without the graphical front end, " -quiet=1" when quiet and " -debug=" with a level
// above 0. No other switch is passed on.
std::string buildRelaunchCommandLine(const std::string& programCopy, const std::string& logCopy,
                                     const std::string& uninstallApp, bool graphical, bool quiet,
                                     int debugLevel);

// True when the path names the action-log copy of a relaunch: "tarnuninst.log" in a
// "tarnuninst-..." folder directly inside the user's temporary folder (separators and ASCII case
// ignored).
bool isRelaunchLogCopy(const std::string& path);
