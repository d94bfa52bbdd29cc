/*
 * Work items go from the firing thread through the locked queue to the owner thread, where drain
 * invokes them. The timer's tick, direct callers of drain and the owner's own posts share the
 * item's invoke and dropJump protocol. The destructor stops the timer before it empties the queue.
 */
#include "pim/SceneEventPoller.h"

#include "plat/Threads.h"

#include <atomic>
#include <utility>

namespace {

constexpr double kPollSeconds = 0.1;

std::atomic<SceneEventPoller*> g_poller{nullptr};

}  // namespace

SceneEventPoller::~SceneEventPoller() {
  stop();
  clear();
}

void SceneEventPoller::tick() { drain(false); }

int SceneEventPoller::drain(bool stopAtJump) {
  for (;;) {
    std::unique_ptr<GenericCallback> item;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (queue_.empty()) return 0;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    const int state = item->invoke();
    // With A, B and C queued and B returning nonzero, drain(false) goes on to C, while drain(true)
    // returns B's state and leaves C queued.
    if (state && !stopAtJump) item->dropJump(state);
    item.reset();
    if (state && stopAtJump) return state;
  }
}

void SceneEventPoller::post(std::unique_ptr<GenericCallback> item) {
  if (!item) return;
  if (plat::currentThreadId() == ownerThread()) {
    const int state = item->invoke();
    if (state) item->dropJump(state);
    return;  // the item is destroyed here
  }
  std::lock_guard<std::mutex> guard(lock_);
  queue_.push_back(std::move(item));
}

void SceneEventPoller::clear() {
  // Swapped out so that the items are destroyed after the lock is released.
  std::deque<std::unique_ptr<GenericCallback>> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    dropped.swap(queue_);
  }
  while (!dropped.empty()) dropped.pop_front();
}

size_t SceneEventPoller::pendingCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return queue_.size();
}

SceneEventPoller& sceneEventPoller() {
  static SceneEventPoller* poller = [] {
    auto* made = new SceneEventPoller;
    made->start(kPollSeconds);
    g_poller.store(made);
    return made;
  }();
  return *poller;
}

SceneEventPoller* existingSceneEventPoller() { return g_poller.load(); }
