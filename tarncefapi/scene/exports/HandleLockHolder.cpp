#include "scene/exports/HandleLockHolder.h"

#include "plat/ForkSafeMutex.h"
#include "scene/DebugOutput.h"
#include "scene/exports/ExportCall.h"

#include <mutex>
#include <thread>
#include <unordered_set>

namespace TarnCef {

namespace {

// The holds of every iterator alive.
struct LiveHolds {
  plat::ForkSafeMutex mutex;
  std::unordered_set<HandleLockHolder*> holders;
};

// Never destroyed: threads may end while the process exits.
LiveHolds& liveHolds() {
  static auto* holds = new LiveHolds;
  return *holds;
}

// Made as the library loads: its making is then never under way when a thread forks (a forked child
// would wait for it for ever).
[[maybe_unused]] const bool kHoldsMadeAtLoad = (liveHolds(), true);

}  // namespace

// A thread that used iterators; its address names it as a hold's user. As it ends it gives back
// the holds it was the last to use.
class ThreadPresence {
 public:
  ThreadPresence() = default;
  ThreadPresence(const ThreadPresence&) = delete;
  ThreadPresence& operator=(const ThreadPresence&) = delete;

  ~ThreadPresence() {
    bool gaveBack = false;
    {
      LiveHolds& holds = liveHolds();
      std::lock_guard<plat::ForkSafeMutex> guard(holds.mutex);
      for (auto at = holds.holders.begin(); at != holds.holders.end();) {
        HandleLockHolder& holder = **at;
        if (holder.user_.load(std::memory_order_relaxed) != this) {
          ++at;
          continue;
        }
        holder.ended_.store(true, std::memory_order_release);
        holder.container_->criticalSection().giveBack(id);
        gaveBack = true;
        at = holds.holders.erase(at);
      }
    }
    if (gaveBack) {
      debugOutput("TarnCef: a thread ended holding scene iterators; their locks are released");
    }
  }

  const std::thread::id id = std::this_thread::get_id();
};

namespace {

const ThreadPresence* thisThread() {
  thread_local ThreadPresence presence;
  return &presence;
}

}  // namespace

HandleLockHolder::HandleLockHolder(PluginContainer& container) : container_(&container) {
  const ThreadPresence* me = thisThread();
  CriticalSection& section = container.criticalSection();
  section.keep();
  user_.store(me, std::memory_order_relaxed);
  try {
    LiveHolds& holds = liveHolds();
    std::lock_guard<plat::ForkSafeMutex> guard(holds.mutex);
    holds.holders.insert(this);
  } catch (...) {
    section.giveBack(me->id);
    throw;
  }
}

void HandleLockHolder::release() {
  if (released_) return;
  released_ = true;
  LiveHolds& holds = liveHolds();
  std::lock_guard<plat::ForkSafeMutex> guard(holds.mutex);
  holds.holders.erase(this);
  // On whichever thread this is; nothing once its last user's end gave it back.
  if (!ended_.load(std::memory_order_relaxed))
    container_->criticalSection().giveBack(user_.load(std::memory_order_relaxed)->id);
}

HoldUse::HoldUse(HandleLockHolder& holder) noexcept : holder_(holder) {
  if (holder.givenBack()) return;
  try {
    const ThreadPresence* me = thisThread();
    if (holder.user_.load(std::memory_order_relaxed) != me) {
      // Handed over: the level becomes this thread's, and from now on this thread's end gives it
      // back, unless its last user's end already did.
      std::lock_guard<plat::ForkSafeMutex> guard(liveHolds().mutex);
      if (holder.ended_.load(std::memory_order_relaxed)) return;
      const ThreadPresence* from = holder.user_.load(std::memory_order_relaxed);
      if (!holder.container_->criticalSection().passKept(from->id)) return;
      holder.user_.store(me, std::memory_order_relaxed);
    }
    entered_.emplace(holder.container_->criticalSection());
  } catch (const plat::LockLost&) {
    // A forked child lost the lock: the iterator stands past its end, as container() says.
  } catch (const std::exception& error) {
    reportExportFailure("TarnCef iterator", error.what());
  }
  if (entered_ && !holder.entered_) holder.entered_ = &*entered_;
}

HoldUse::~HoldUse() {
  if (entered_ && holder_.entered_ == &*entered_) holder_.entered_ = nullptr;
}

}  // namespace TarnCef
