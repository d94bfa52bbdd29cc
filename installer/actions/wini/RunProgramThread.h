// The run-program thread: one program run on a pooled thread while the engine's thread polls it and
// keeps the front end alive.
//
// Thread rules: the engine's thread creates the request and the thread object, starts the thread
// and polls isFinished; the pooled thread only runs the command line and then stores the finished
// flag and the exit code under the object's lock. Both objects are deleted by the engine's thread,
// only after it has seen the finished flag.
#pragma once

#include "tutils/CharString.h"
#include "tutils/CriticalSection.h"
#include "tutils/ThreadManager.h"

// What the run-program thread runs: program path, arguments, working folder (may be null) and the
// run flags of Wini::runProgram.
struct RunProgramRequest {
  TUtils::CharString program;
  TUtils::CharString arguments;
  TUtils::CharString workDir;
  int flags = 0;
};

namespace AsynchronousRunProgram {

class RunProgramThread : public TUtils::ThreadProcedure {
 public:
  RunProgramThread();
  RunProgramThread(const RunProgramThread&) = delete;
  RunProgramThread& operator=(const RunProgramThread&) = delete;
  ~RunProgramThread() override;

  // The thread body: data is a RunProgramRequest. Builds the command line (the program in double
  // quotes unless the request's flags hold 64, one blank and the arguments when there are any),
  // runs it and waits for it, then sets the finished flag and the exit code (-1 when the program
  // did not start). Without a request it only sets the flag.
  void run(void* data) override;
  // "InstallerRunProgramThread".
  const char* threadName() override;
  // The finished flag, read under the lock.
  virtual bool isFinished();
  // Sleeps pollMs milliseconds at a time until the thread has finished; the exit code.
  virtual int wait(int pollMs);

 private:
  TUtils::CriticalSection lock_;
  bool finished_ = false;
  int exitCode_ = -1;
};

}  // namespace AsynchronousRunProgram
