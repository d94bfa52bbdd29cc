/*
 * Runs one program on a thread and lets another thread poll for its end and fetch the exit code.
 * The run itself happens outside the lock, which is taken only to publish the results, so polling
 * is not held up by a long-running program.
 */
#include "actions/wini/RunProgramThread.h"

#include <mutex>

#include "actions/wini/RunCommandLine.h"
#include "plat/Time.h"

namespace AsynchronousRunProgram {

namespace {
// Flag 64 of the run flags: the program path is not put in double quotes.
constexpr int kUnquoted = 64;
}  // namespace

RunProgramThread::RunProgramThread() { lock_.init(); }

RunProgramThread::~RunProgramThread() { lock_.destroy(); }

void RunProgramThread::run(void* data) {
  int exitCode = -1;
  const auto* request = static_cast<const RunProgramRequest*>(data);
  if (request) {
    const TUtils::CharString line = programCommandLine(
        request->program.text(), request->arguments.text(), !(request->flags & kUnquoted), false);
    // The wait flag is added whatever the request holds: without it the result would be 0 or 1 for
    // started or not, instead of the exit code.
    exitCode =
        runCommandLine(line.text(), request->workDir.isNull() ? nullptr : request->workDir.text(),
                       request->flags | kRunCommandWait);
  }
  // Both fields change under one hold of the lock, so a poller that sees the flag also finds the
  // final code.
  std::lock_guard<TUtils::CriticalSection> hold(lock_);
  finished_ = true;
  if (request) exitCode_ = exitCode;
}

const char* RunProgramThread::threadName() { return "InstallerRunProgramThread"; }

bool RunProgramThread::isFinished() {
  std::lock_guard<TUtils::CriticalSection> hold(lock_);
  return finished_;
}

int RunProgramThread::wait(int pollMs) {
  while (!isFinished()) plat::sleepMs(pollMs > 0 ? static_cast<uint32_t>(pollMs) : 0);
  std::lock_guard<TUtils::CriticalSection> hold(lock_);
  return exitCode_;
}

}  // namespace AsynchronousRunProgram
