// The installer's debug log: its level from the debug switch and QUILL_INSTALLER_DEBUG, and its
// file in the temporary folder.
#pragma once

#include <ctime>
#include <string>

#include "tutils/PConsole.h"

class PFileConsole;

// The level that QUILL_INSTALLER_DEBUG asks for: 0 when it is not set, 1 for "true" in any letter
// case, otherwise its decimal value (0 when anything but a number is written).
int debugLevelFromEnvironment();

// The log's file name for a level (above 0) and a local time: "installer_debug", from level 2
// "_" year "_" month "_" day "_" hour "_" minute (two digits each but the year), from level 3 "_"
// seconds, then ".log".
std::string debugLogFileName(int level, const std::tm& localTime);

// The effective level: the larger of the option and the environment, clamped to 0..4 (above 4 gives
// 4, below 1 gives 0). Above 0 the log file is created in the user's private temporary folder
// (a stale file of the same name is replaced, the new one created exclusively) and opened on the
// console; the path, or the failure, is printed to standard output, and the path of the file opened
// goes to openedPath (may be null; emptied when no file was opened). The clock gives the local time
// for the name (null: the system's).
int openDebugLog(PFileConsole* console, int optionLevel, PConsole::TimeSource clock = nullptr,
                 std::string* openedPath = nullptr);
