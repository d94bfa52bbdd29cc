#include "scene/exports/HandleLockHolder.h"

#include "scene/DebugOutput.h"

#include <mutex>
#include <unordered_map>

namespace TarnCef {

namespace {

// Guards every thread's ThreadHandleLocks: another thread looks into them when it deletes an
// iterator, and a thread's own list goes when the thread ends. Never destroyed: threads may end
// while the process exits.
std::mutex& handleLocksMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

// The scene locks that the iterators made on one thread hold, by holder id.
class ThreadHandleLocks {
 public:
  struct Held {
    ContainerRef container;
    std::unique_ptr<CriticalSectionLock> guard;
    std::shared_ptr<std::atomic<bool>> ended;
  };

  ThreadHandleLocks() = default;
  ThreadHandleLocks(const ThreadHandleLocks&) = delete;
  ThreadHandleLocks& operator=(const ThreadHandleLocks&) = delete;

  // The thread ends: the locks still held are given back here, on their own thread.
  ~ThreadHandleLocks() {
    std::lock_guard<std::mutex> guard(handleLocksMutex());
    if (!held.empty()) {
      debugOutput("TarnCef: a thread ended holding scene iterators; their locks are released");
    }
    for (auto& [id, entry] : held) {
      entry.ended->store(true, std::memory_order_release);
      entry.guard.reset();
    }
    held.clear();
  }

  std::unordered_map<uint64_t, Held> held;
  uint64_t nextId = 0;
};

namespace {

ThreadHandleLocks& thisThreadsHandleLocks() {
  thread_local ThreadHandleLocks locks;
  return locks;
}

}  // namespace

HandleLockHolder::HandleLockHolder(PluginContainer& container)
    : container_(&container), ended_(std::make_shared<std::atomic<bool>>(false)) {
  ThreadHandleLocks& mine = thisThreadsHandleLocks();
  auto guard = std::make_unique<CriticalSectionLock>(container.criticalSection());
  guard_ = guard.get();
  std::lock_guard<std::mutex> lock(handleLocksMutex());
  id_ = ++mine.nextId;
  mine.held.emplace(id_,
                    ThreadHandleLocks::Held{ContainerRef(&container), std::move(guard), ended_});
  maker_ = &mine;
}

void HandleLockHolder::release() {
  if (released_) return;
  released_ = true;
  std::unique_ptr<CriticalSectionLock> leaving;
  {
    std::lock_guard<std::mutex> lock(handleLocksMutex());
    if (ended_->load(std::memory_order_acquire)) return;  // given back as its maker ended
    const auto found = maker_->held.find(id_);
    if (found != maker_->held.end()) {
      leaving = std::move(found->second.guard);
      maker_->held.erase(found);
    }
  }
  leaving.reset();  // gives the level back, on whichever thread this is
  guard_ = nullptr;
}

}  // namespace TarnCef
