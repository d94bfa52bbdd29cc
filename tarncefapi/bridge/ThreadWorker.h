// A thread body that runs on a thread of its own: for the life of the process (start), or until
// its owner stops it and waits for it (startJoinable, join).
#pragma once

#include <atomic>
#include <cstdint>

namespace TarnCef {

class ThreadWorker {
 public:
  virtual ~ThreadWorker() = default;
  // The body; in the bridge it loops for ever, or until its owner tells it to end.
  virtual void run() = 0;

  // Starts a detached thread (default stack size) that calls run. False when the system refuses
  // the thread. The worker must outlive the thread (the bridge's workers are never destroyed).
  bool start();

  // Starts a thread (default stack size) that calls run and that join waits for; false when the
  // system refuses the thread. The owner makes run return and joins before the worker goes.
  bool startJoinable();
  // Waits until the thread of startJoinable has ended; nothing when there is none (or it was
  // joined already). Never called on the worker's own thread.
  void join();

  // The system id of the worker's thread; 0 until the thread has begun.
  int threadId() const { return threadId_.load(std::memory_order_acquire); }

 private:
  static void* threadEntry(void* worker);

  std::atomic<int> threadId_{0};
  uint64_t joinable_ = 0;  // the handle of a thread of startJoinable, until joined
};

}  // namespace TarnCef
