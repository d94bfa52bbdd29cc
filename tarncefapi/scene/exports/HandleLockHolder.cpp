#include "scene/exports/HandleLockHolder.h"

#include "plat/CountedLock.h"
#include "scene/DebugOutput.h"

#include <mutex>
#include <thread>
#include <unordered_set>

namespace TarnCef {

namespace {

// The holds of every iterator alive.
struct LiveHolds {
  std::mutex mutex;
  std::unordered_set<HandleLockHolder*> holders;
};

// Never destroyed: threads may end while the process exits. A fork takes its mutex (only ever
// held for a few steps), so the child never finds it held by a thread it does not have.
LiveHolds& liveHolds() {
  static auto* holds = [] {
    auto* made = new LiveHolds;
    plat::holdAcrossForks(made->mutex);
    return made;
  }();
  return *holds;
}

}  // namespace

// A thread that used iterators; its address names it as a hold's user. As it ends it gives back
// the holds it was the last to use, and the locks it owns whose levels holds of other threads still
// carry are owned by no thread any more.
class ThreadPresence {
 public:
  ThreadPresence() = default;
  ThreadPresence(const ThreadPresence&) = delete;
  ThreadPresence& operator=(const ThreadPresence&) = delete;

  ~ThreadPresence() {
    const std::thread::id me = std::this_thread::get_id();
    bool gaveBack = false;
    {
      LiveHolds& holds = liveHolds();
      std::lock_guard<std::mutex> guard(holds.mutex);
      for (auto at = holds.holders.begin(); at != holds.holders.end();) {
        HandleLockHolder& holder = **at;
        if (holder.user_.load(std::memory_order_relaxed) != this) {
          holder.container_->criticalSection().disown(me);
          ++at;
          continue;
        }
        holder.ended_.store(true, std::memory_order_release);
        holder.guard_.reset();
        gaveBack = true;
        at = holds.holders.erase(at);
      }
    }
    if (gaveBack) {
      debugOutput("TarnCef: a thread ended holding scene iterators; their locks are released");
    }
  }
};

namespace {

const ThreadPresence* thisThread() {
  thread_local ThreadPresence presence;
  return &presence;
}

}  // namespace

HandleLockHolder::HandleLockHolder(PluginContainer& container) : container_(&container) {
  const ThreadPresence* me = thisThread();
  guard_.emplace(container.criticalSection());
  enlist(me);
}

HandleLockHolder::HandleLockHolder(BesideHeld, const HandleLockHolder& held)
    : container_(held.container()) {
  const ThreadPresence* me = thisThread();
  guard_.emplace(container_->criticalSection(), CriticalSectionLock::BesideHeld{});
  enlist(me);
}

void HandleLockHolder::enlist(const ThreadPresence* user) {
  user_.store(user, std::memory_order_relaxed);
  LiveHolds& holds = liveHolds();
  std::lock_guard<std::mutex> guard(holds.mutex);
  holds.holders.insert(this);
}

PluginContainer* HandleLockHolder::use() {
  if (released_) return nullptr;
  const ThreadPresence* me = thisThread();
  if (user_.load(std::memory_order_relaxed) != me) {
    // Handed over: from now on this thread's end gives the hold back, unless its last user's end
    // already did.
    std::lock_guard<std::mutex> guard(liveHolds().mutex);
    if (ended_.load(std::memory_order_relaxed)) return nullptr;
    user_.store(me, std::memory_order_relaxed);
  }
  return container();
}

void HandleLockHolder::release() {
  if (released_) return;
  released_ = true;
  LiveHolds& holds = liveHolds();
  std::lock_guard<std::mutex> guard(holds.mutex);
  holds.holders.erase(this);
  guard_.reset();  // gives the level back, on whichever thread this is (nothing once ended)
}

}  // namespace TarnCef
