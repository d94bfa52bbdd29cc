// The thread pool's interface: jobs run on N pooled threads at once, procedures on one thread.
#pragma once

#include <atomic>

#include "tutils/FormatAttr.h"

namespace TUtils {

// The body of a thread started with ThreadManager::startThread.
class ThreadProcedure {
 public:
  virtual ~ThreadProcedure() = default;
  virtual void run(void* data) = 0;
  // A name for debuggers, or null.
  virtual const char* threadName() { return nullptr; }
};

// A job that ThreadManager::runJob runs on several threads at once.
class MultiThreaded {
 public:
  virtual ~MultiThreaded() = default;
  // One thread's part: index 0 .. count - 1. `abort` becomes non-zero when the job must stop;
  // `progress` is this thread's own progress counter.
  virtual void run(std::atomic<int>* abort, std::atomic<int>* progress, int index, int count) = 0;
  virtual const char* threadName() { return nullptr; }

  // The part of the job's progress not held by its threads; 0 when the job starts.
  std::atomic<int> progress{0};
  // 0 while the job may go on; set when the progress reporter asks to stop.
  std::atomic<int> abort{0};
};

// The optional progress reporter of ThreadManager::runJob. Every operation does nothing by default.
class JobProgress {
 public:
  virtual ~JobProgress() = default;
  // A text message (the pool passes 0 and 30000 as the two numbers).
  virtual void message(int first, int second, const char* format, ...) TUTILS_PRINTF_FORMAT(4, 5);
  virtual void start() {}
  virtual void end() {}
  // True when the calling thread must let its window messages flow while it waits.
  virtual bool mustPumpMessages() { return false; }
  virtual void pumpMessages() {}
  virtual void setProgress(int) {}
  // Non-zero to stop the job; the value becomes the job's abort value.
  virtual int shouldStop() { return 0; }
};

class ThreadManager {
 public:
  // Ends every thread; without force, a thread that does not end in time is left running.
  virtual void terminateAll(bool force) = 0;
  // Runs the job on `threads` threads (0: the default thread count) and waits for all of them.
  // Returns the job's abort value (0 when it was not stopped).
  virtual int runJob(int threads, MultiThreaded* job, JobProgress* reporter,
                     bool reportProgress) = 0;
  virtual void setLowPriority(bool low) = 0;
  // Runs procedure->run(data) on a pooled thread without waiting: 0, or -1 when no thread could be
  // started.
  virtual int startThread(ThreadProcedure* procedure, void* data) = 0;
  // Stack size in bytes for threads created from now on (0: the system default).
  virtual void setStackSize(int bytes) = 0;
  // The calling thread's index in its current job; 0 in a procedure; -1 outside the pool.
  virtual int currentThreadIndex() = 0;

 protected:
  // Managers are deleted through deleteThreadManager only.
  ~ThreadManager() = default;
};

// A new pool manager.
ThreadManager* newThreadManager();
// Ends the manager's threads (without force) and deletes it; null is ignored.
void deleteThreadManager(ThreadManager* manager);
// The process-wide default thread count, computed once at program start.
int defaultThreadCount();
// The default thread count, but no more than the processors this process may run on.
int processThreadLimit();
// Names the calling thread for debuggers.
void setThreadName(const char* name);

}  // namespace TUtils
