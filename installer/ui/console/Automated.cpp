/*
 * Answers the questions of an unattended run without reading any input: a text question gets its
 * current value, the others their default. init only decides whether the configuration file can be
 * used and keeps none of its values.
 */
#include "ui/console/Automated.h"

#include <cstdio>
#include <cstring>

#include "engine/TextCut.h"
#include "tutils/FileSystem.h"
#include "tutils/PXML.h"
#include "tutils/TerminalPrint.h"

Automated::Automated(const char* configFile, bool uninstall)
    : configFile_(configFile), uninstall_(uninstall) {}

int Automated::init() {
  if (configFile_.empty()) return 1;
  const char* path = configFile_.c_str();
  if (!TUtils::fileExists(path)) {
    TUtils::printfLaidOut("The file \"%s\" does not exist! Please specify existing file!\n", path);
    std::fflush(stdout);
    return 0;
  }
  // Lives only for this check; what it parsed is gone when init returns.
  PXML xml;
  // A file cut short (its writing stopped half way) would give the values it lost their
  // defaults.
  if (xml.loadFile(path) != 0 || !xml.complete() || xml.findNext("DefValues", -1) < 0) {
    TUtils::printfLaidOut(
        "The file \"%s\" is not a propper XML installation config file. The installation can "
        "not continue!\n",
        path);
    std::fflush(stdout);
    return 0;
  }
  return 1;
}

// The default value is ignored in favour of the current one, cut to the buffer. A size below 1
// leaves no room even for a terminator, so the question fails with 0.
int Automated::askString(const char*, char* answer, int size, const char* current, const char*,
                         bool) {
  if (!answer || size < 1) return 0;
  copyCut(answer, current, size);
  return 1;
}

int Automated::askYesNo(const char*, int defaultWord, const char*, const char*, unsigned char,
                        unsigned char) {
  return defaultWord;
}

int Automated::askChoice(const char*, int defaultIndex, const PArray<TUtils::CharString>&,
                         const unsigned char*) {
  return defaultIndex;
}

void Automated::pause(const char* text) {
  TUtils::printLaidOut(text ? text : "");
  std::fflush(stdout);
}

int Automated::finish(bool error) {
  // The prefix completes both messages, as in "Automatic uninstallation".
  const char* un = uninstall_ ? "un" : "";
  if (!error) {
    TUtils::printfLaidOut("Automatic %sinstallation was successful!\n", un);
  } else {
    TUtils::printfLaidOut("The automatic %sinstaller has encountered an ERROR!\n", un);
  }
  std::fflush(stdout);
  return 1;
}

int Automated::finishUnchanged() {
  std::fflush(stdout);
  return 1;
}
