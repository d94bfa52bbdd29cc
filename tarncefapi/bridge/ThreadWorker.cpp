/*
 * Runs a worker's body on a new thread. Both start functions pass the object itself as the thread
 * argument; threadEntry casts it back, publishes the thread id and only then calls run. start
 * detaches its thread at once, while startJoinable keeps the handle that join waits on and then
 * clears.
 */
#include "bridge/ThreadWorker.h"

#include "plat/Threads.h"

#include <cstdint>

namespace TarnCef {

void* ThreadWorker::threadEntry(void* arg) {
  auto* worker = static_cast<ThreadWorker*>(arg);
  worker->threadId_.store(plat::currentThreadId(), std::memory_order_release);
  worker->run();
  return nullptr;
}

bool ThreadWorker::start() {
  uint64_t handle = 0;
  if (!plat::startThread(&ThreadWorker::threadEntry, this, 0, &handle, nullptr)) return false;
  plat::detachThread(handle);
  return true;
}

bool ThreadWorker::startJoinable() {
  uint64_t handle = 0;
  if (!plat::startThread(&ThreadWorker::threadEntry, this, 0, &handle, nullptr)) return false;
  joinable_ = handle;
  return true;
}

void ThreadWorker::join() {
  if (joinable_ == 0) return;
  plat::joinThread(joinable_);
  joinable_ = 0;
}

}  // namespace TarnCef
