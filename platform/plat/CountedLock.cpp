#include "plat/CountedLock.h"

#include <new>

namespace plat {

LockLost::LockLost()
    : std::runtime_error("the lock was held by a thread that this forked process does not have") {}

// Every live CountedLock, and the step that carries them into a forked child in a sound state. Each
// operation on a lock (and on this list) is a ForkActivity, so at the fork's instant no other
// thread is changing one; only a waiter woken at that instant may hold a lock's inner mutex, having
// touched nothing but the count of waiters.
class CountedLockList {
 public:
  // Never destroyed: locks of static objects may outlive it otherwise.
  static CountedLockList& instance() {
    static CountedLockList* const list = [] {
      auto* made = new CountedLockList;
      addForkChildStep(&inChild);
      return made;
    }();
    return *list;
  }

  void enlist(CountedLock* lock) {
    const ForkActivity active;
    std::lock_guard<std::mutex> held(mutex_);
    lock->next_ = head_;
    if (head_) head_->previous_ = lock;
    head_ = lock;
  }

  void delist(CountedLock* lock) {
    const ForkActivity active;
    std::lock_guard<std::mutex> held(mutex_);
    if (lock->previous_) {
      lock->previous_->next_ = lock->next_;
    } else {
      head_ = lock->next_;
    }
    if (lock->next_) lock->next_->previous_ = lock->previous_;
  }

 private:
  // The child runs on the forking thread alone: a lock that any other thread was inside or kept a
  // level of is lost, and the waiters each lock counted are gone (a condition variable that still
  // counted them could leave a later notify waiting for them), so its inner mutex, where a waiter
  // held it, and its condition variable start afresh.
  static void inChild() {
    CountedLockList& list = instance();
    const std::thread::id me = std::this_thread::get_id();
    for (CountedLock* lock = list.head_; lock; lock = lock->next_) {
      if (lock->m_.try_lock()) {
        lock->m_.unlock();
      } else {
        new (&lock->m_) std::mutex;
      }
      bool heldByOther = lock->insideLevels_ != 0 && lock->inside_ != me;
      for (const auto& [keeper, levels] : lock->keepers_) heldByOther |= keeper != me;
      if (heldByOther) lock->lost_.store(true);
      lock->waiters_ = 0;
      new (&lock->freed_) std::condition_variable;
    }
  }

  std::mutex mutex_;
  CountedLock* head_ = nullptr;
};

namespace {

// Made as the program loads, with its step for forked children: the making (and the registration
// inside it) is then never under way on another thread when a thread forks, which a child would
// wait for for ever.
[[maybe_unused]] const bool kListMadeAtLoad = (CountedLockList::instance(), true);

}  // namespace

CountedLock::CountedLock() { CountedLockList::instance().enlist(this); }

CountedLock::~CountedLock() { CountedLockList::instance().delist(this); }

uint64_t& CountedLock::keeperSlot(std::thread::id thread) {
  for (auto& [keeper, levels] : keepers_)
    if (keeper == thread) return levels;
  keepers_.emplace_back(thread, 0);
  return keepers_.back().second;
}

bool CountedLock::dropKept(std::thread::id thread) {
  for (auto at = keepers_.begin(); at != keepers_.end(); ++at) {
    if (at->first != thread) continue;
    if (--at->second == 0) keepers_.erase(at);
    --keptLevels_;
    return true;
  }
  return false;
}

void CountedLock::keep() {
  const std::thread::id me = std::this_thread::get_id();
  const ForkActivity active;
  std::unique_lock<std::mutex> held(m_);
  enter(held, me);
  ++keeperSlot(me);
  ++keptLevels_;
}

void CountedLock::giveBack(std::thread::id keeper) {
  const ForkActivity active;
  std::lock_guard<std::mutex> held(m_);
  if (lost_.load(std::memory_order_relaxed) || !dropKept(keeper)) return;
  if (waiters_ != 0) freed_.notify_all();
}

bool CountedLock::passKept(std::thread::id from) {
  const ForkActivity active;
  const std::thread::id me = std::this_thread::get_id();
  std::lock_guard<std::mutex> held(m_);
  if (lost_.load(std::memory_order_relaxed) || keptBy(from) == 0) return false;
  if (from == me) return true;
  uint64_t& mine = keeperSlot(me);  // the one step that may throw, before anything changes
  ++mine;
  ++keptLevels_;
  dropKept(from);
  return true;
}

void CountedLock::throwLost() { throw LockLost(); }

}  // namespace plat
