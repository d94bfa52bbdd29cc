// A thread body that runs on a thread of its own for the life of the process.
#pragma once

#include <atomic>

namespace TarnCef {

class ThreadWorker {
 public:
  virtual ~ThreadWorker() = default;
  // The body; in the bridge it loops for ever.
  virtual void run() = 0;

  // Starts a detached thread (default stack size) that calls run. False when the system refuses
  // the thread. The worker must outlive the thread (the bridge's workers are never destroyed).
  bool start();

  // The system id of the worker's thread; 0 until the thread has begun.
  int threadId() const { return threadId_.load(std::memory_order_acquire); }

 private:
  static void* threadEntry(void* worker);

  std::atomic<int> threadId_{0};
};

}  // namespace TarnCef
