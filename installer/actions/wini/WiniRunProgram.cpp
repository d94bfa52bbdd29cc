// Running programs for the script's actions, other products' uninstallers and "-stop" requests.
//
// Three modes, chosen by the run flags:
//   - shell (1): the text is a document, URL or program opened with the desktop's "open" action;
//   - direct: the program is started at once; with 2 the call waits and succeeds on exit code 0,
//     with 128 and an output holder its standard output is collected (also when 8 is set);
//   - asynchronous (8): the program runs on the run-program thread and this thread polls it,
//     pumping the front end's events between polls (16: one percent of overall progress per poll,
//     up to 100) and sleeping pollMs (0: no sleep). Success is exit code 0.
// The program path goes in double quotes unless 64 is set; the direct mode appends one blank and
// the arguments whenever an argument text is given (even an empty one), the thread only for a
// non-empty one. Nothing is run through a command interpreter.
#include <memory>

#include "actions/wini/RunCommandLine.h"
#include "actions/wini/RunProgramThread.h"
#include "actions/wini/Wini.h"
#include "plat/Shell.h"
#include "plat/Time.h"
#include "tutils/ThreadManager.h"
#include "engine/InstallerUI.h"

bool Wini::runProgram(const char* program, const char* args, int flags, const char* workDir,
                      InstallerUI* ui, int pollMs, TUtils::CharString* output) {
  if (!program) return false;
  if (flags & kRunShellOpen) return plat::shellOpen(program);

  const bool capture = (flags & kRunCapture) && output;
  if (!(flags & kRunAsynchronous) || capture) {
    const TUtils::CharString line =
        programCommandLine(program, args, !(flags & kRunUnquoted), true);
    if (capture) return runCommandCaptured(line.text(), output, workDir, debugLog) == 0;
    return runCommandLine(line.text(), workDir, flags) == 0;
  }

  RunProgramRequest request;
  request.program = TUtils::CharString(program);
  if (args) request.arguments = TUtils::CharString(args);
  if (workDir) request.workDir = TUtils::CharString(workDir);
  request.flags = flags;
  if (!runProgramThreads) runProgramThreads = TUtils::newThreadManager();
  auto thread = std::make_unique<AsynchronousRunProgram::RunProgramThread>();
  if (runProgramThreads->startThread(thread.get(), &request) != 0) return false;

  int progress = 0;
  while (!thread->isFinished()) {
    if (ui) {
      ui->pumpEvents();
      if (flags & kRunShowProgress) {
        if (progress < 100) ++progress;
        ui->setOverallProgress(progress);
      }
    }
    if (pollMs != 0) plat::sleepMs(static_cast<uint32_t>(pollMs));
  }
  return thread->wait(100) == 0;
}
