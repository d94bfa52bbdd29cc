#include "plat/CountedLock.h"

#include <pthread.h>

#include <algorithm>
#include <new>

namespace plat {

LockLost::LockLost()
    : std::runtime_error("the lock was held by a thread that this forked process does not have") {}

// Every live CountedLock and every mutex held across forks, and the fork handlers that carry them
// into a child in a sound state. Before the fork the mutexes given to holdAcrossForks are taken (by
// rank), then each lock's inner mutex: those are only ever held for a few instructions (a waiter
// gives its mutex up while it waits), so this cannot freeze the fork, and the child then sees every
// lock's state whole, never half-changed by a thread it does not have.
class CountedLockForkGuard {
 public:
  // Never destroyed: locks of static objects may outlive it otherwise.
  static CountedLockForkGuard& instance() {
    static CountedLockForkGuard* const guard = new CountedLockForkGuard;
    return *guard;
  }

  void enlist(CountedLock* lock) {
    std::lock_guard<std::mutex> held(locksMutex_);
    lock->next_ = head_;
    if (head_) head_->previous_ = lock;
    head_ = lock;
  }

  void delist(CountedLock* lock) {
    std::lock_guard<std::mutex> held(locksMutex_);
    if (lock->previous_) {
      lock->previous_->next_ = lock->next_;
    } else {
      head_ = lock->next_;
    }
    if (lock->next_) lock->next_->previous_ = lock->previous_;
  }

  void holdAcrossForks(std::mutex& mutex, ForkRank rank) {
    std::lock_guard<std::mutex> held(mutexesMutex_);
    // After every mutex of its rank and the earlier ones.
    const auto after =
        std::upper_bound(mutexes_.begin(), mutexes_.end(), rank,
                         [](ForkRank wanted, const std::pair<ForkRank, std::mutex*>& at) {
                           return wanted < at.first;
                         });
    mutexes_.insert(after, {rank, &mutex});
  }

 private:
  CountedLockForkGuard() { pthread_atfork(&beforeFork, &inParent, &inChild); }

  // The list of mutexes first: it is taken only to add one, by code that holds none of them. The
  // list of locks last: it is taken where locks are made and destroyed, also under a held mutex
  // (a registry that makes scenes).
  static void beforeFork() {
    CountedLockForkGuard& guard = instance();
    guard.mutexesMutex_.lock();
    for (const auto& [rank, mutex] : guard.mutexes_) mutex->lock();
    guard.locksMutex_.lock();
    for (CountedLock* lock = guard.head_; lock; lock = lock->next_) lock->m_.lock();
  }

  static void inParent() {
    CountedLockForkGuard& guard = instance();
    for (CountedLock* lock = guard.head_; lock; lock = lock->next_) lock->m_.unlock();
    guard.releaseMutexes();
  }

  // The child runs on the forking thread alone: a lock that any other thread was inside or kept a
  // level of is lost, and the waiters each lock counted are gone (a condition variable that still
  // counted them could leave a later notify waiting for them), so its condition variable starts
  // afresh.
  static void inChild() {
    CountedLockForkGuard& guard = instance();
    const std::thread::id me = std::this_thread::get_id();
    for (CountedLock* lock = guard.head_; lock; lock = lock->next_) {
      bool heldByOther = lock->insideLevels_ != 0 && lock->inside_ != me;
      for (const auto& [keeper, levels] : lock->keepers_) heldByOther |= keeper != me;
      if (heldByOther) lock->lost_.store(true);
      lock->waiters_ = 0;
      new (&lock->freed_) std::condition_variable;
      lock->m_.unlock();
    }
    guard.releaseMutexes();
  }

  void releaseMutexes() {
    locksMutex_.unlock();
    for (auto at = mutexes_.rbegin(); at != mutexes_.rend(); ++at) at->second->unlock();
    mutexesMutex_.unlock();
  }

  std::mutex mutexesMutex_;
  std::vector<std::pair<ForkRank, std::mutex*>> mutexes_;  // held across forks, by rank
  std::mutex locksMutex_;
  CountedLock* head_ = nullptr;
};

CountedLock::CountedLock() { CountedLockForkGuard::instance().enlist(this); }

CountedLock::~CountedLock() { CountedLockForkGuard::instance().delist(this); }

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
  std::unique_lock<std::mutex> held(m_);
  enter(held, me);
  ++keeperSlot(me);
  ++keptLevels_;
}

void CountedLock::giveBack(std::thread::id keeper) {
  std::lock_guard<std::mutex> held(m_);
  if (lost_.load(std::memory_order_relaxed) || !dropKept(keeper)) return;
  if (waiters_ != 0) freed_.notify_all();
}

bool CountedLock::passKept(std::thread::id from) {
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

void holdAcrossForks(std::mutex& mutex, ForkRank rank) {
  CountedLockForkGuard::instance().holdAcrossForks(mutex, rank);
}

}  // namespace plat
