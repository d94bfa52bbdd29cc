/*
 * Builds the text of a command line and runs such a text as a child process, either for its exit
 * code or for its output. Both runners take their spawn options from optionsFor and turn away a
 * null or empty line before anything is spawned. They differ in what they report: runCommandLine
 * can hand back the program's own exit code, while runCommandCaptured tells only whether the
 * process was started.
 */
#include "actions/wini/RunCommandLine.h"

#include <cstdint>
#include <string>

#include "plat/Events.h"
#include "plat/Process.h"
#include "tutils/PConsole.h"
#include "tutils/TextBuilder.h"

namespace {

// Block size of the command-line builder.
constexpr int kCommandLineBlock = 4096;

plat::SpawnOptions optionsFor(const char* workDir, bool capture) {
  plat::SpawnOptions options;
  if (workDir) options.workingFolder = workDir;
  options.captureOutput = capture;
  return options;
}

}  // namespace

TUtils::CharString programCommandLine(const char* program, const char* args, bool quote,
                                      bool blankForEmpty) {
  TUtils::TextBuilder line(kCommandLineBlock);
  line.clear();
  if (quote) line.appendChar('"');
  line.appendText(program);
  if (quote) line.appendChar('"');
  // Null args add nothing; an empty text still adds the blank when blankForEmpty is true, so the
  // line then ends in a blank.
  if (args && (blankForEmpty || *args)) {
    line.appendChar(' ');
    line.appendText(args);
  }
  return line.toCharString();
}

int runCommandLine(const char* commandLine, const char* workDir, int flags) {
  if (!commandLine || !*commandLine) return -1;
  plat::ChildProcess child;
  const bool started = plat::spawnProcess(commandLine, optionsFor(workDir, false), child);
  if (!(flags & kRunCommandWait)) return started ? 0 : 1;
  int exitCode = -1;
  // A program that itself exits with -1 cannot be told apart here from one that did not start.
  if (!started || !plat::waitProcess(child, plat::INFINITE, &exitCode)) return -1;
  return exitCode;
}

int runCommandCaptured(const char* commandLine, TUtils::CharString* output, const char* workDir,
                       PConsole* log) {
  plat::ChildProcess child;
  if (!commandLine || !*commandLine ||
      !plat::spawnProcess(commandLine, optionsFor(workDir, true), child)) {
    if (log) {
      log->logLine("ERROR: Failed to open process pipe with command line: %s",
                   commandLine ? commandLine : "");
    }
    return -1;
  }
  // The exit code is not asked for, so a program that ran and reported failure still gives 0.
  plat::waitProcess(child, plat::INFINITE, nullptr);
  if (output) *output = TUtils::CharString(child.output().c_str());
  return 0;
}
