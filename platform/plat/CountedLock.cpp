#include "plat/CountedLock.h"

#include <pthread.h>

#include <new>
#include <vector>

namespace plat {

LockLost::LockLost()
    : std::runtime_error("the lock was held by a thread that this forked process does not have") {}

// Every live CountedLock, and the fork handlers that carry them into a child in a sound state.
// Before the fork each lock's inner mutex is taken: it is only ever held for a few instructions
// (a waiter gives it up while it waits), so this cannot freeze the fork, and the child then sees
// every lock's state whole, never half-changed by a thread it does not have. The mutexes given to
// holdAcrossForks are taken before them, in the order given.
class CountedLockForkGuard {
 public:
  // Never destroyed: locks of static objects may outlive it otherwise.
  static CountedLockForkGuard& instance() {
    static CountedLockForkGuard* const guard = new CountedLockForkGuard;
    return *guard;
  }

  void enlist(CountedLock* lock) {
    std::lock_guard<std::mutex> held(m_);
    lock->next_ = head_;
    if (head_) head_->previous_ = lock;
    head_ = lock;
  }

  void holdAcrossForks(std::mutex& mutex) {
    std::lock_guard<std::mutex> held(m_);
    mutexes_.push_back(&mutex);
  }

  void delist(CountedLock* lock) {
    std::lock_guard<std::mutex> held(m_);
    if (lock->previous_) {
      lock->previous_->next_ = lock->next_;
    } else {
      head_ = lock->next_;
    }
    if (lock->next_) lock->next_->previous_ = lock->previous_;
  }

 private:
  CountedLockForkGuard() { pthread_atfork(&beforeFork, &inParent, &inChild); }

  static void beforeFork() {
    CountedLockForkGuard& guard = instance();
    guard.m_.lock();
    for (std::mutex* mutex : guard.mutexes_) mutex->lock();
    for (CountedLock* lock = guard.head_; lock; lock = lock->next_) lock->m_.lock();
  }

  static void inParent() {
    CountedLockForkGuard& guard = instance();
    for (CountedLock* lock = guard.head_; lock; lock = lock->next_) lock->m_.unlock();
    guard.releaseMutexes();
  }

  // The child runs on the forking thread alone: a lock held by any other thread is lost, and the
  // waiters each lock counted are gone (a condition variable that still counted them could leave
  // a later notify waiting for them), so its condition variable starts afresh.
  static void inChild() {
    CountedLockForkGuard& guard = instance();
    const std::thread::id me = std::this_thread::get_id();
    for (CountedLock* lock = guard.head_; lock; lock = lock->next_) {
      if (lock->levels_ != 0 && lock->owner_ != me) lock->lost_.store(true);
      lock->waiters_ = 0;
      new (&lock->freed_) std::condition_variable;
      lock->m_.unlock();
    }
    guard.releaseMutexes();
  }

  void releaseMutexes() {
    for (auto at = mutexes_.rbegin(); at != mutexes_.rend(); ++at) (*at)->unlock();
    m_.unlock();
  }

  std::mutex m_;
  CountedLock* head_ = nullptr;
  std::vector<std::mutex*> mutexes_;  // held across forks, in the order given
};

CountedLock::CountedLock() { CountedLockForkGuard::instance().enlist(this); }

CountedLock::~CountedLock() { CountedLockForkGuard::instance().delist(this); }

void CountedLock::addLevel() {
  std::lock_guard<std::mutex> held(m_);
  if (lost_.load(std::memory_order_relaxed)) throwLost();
  if (levels_ == 0) throw std::logic_error("CountedLock::addLevel: the lock is not held");
  ++levels_;
}

void CountedLock::disown(std::thread::id ending) {
  std::lock_guard<std::mutex> held(m_);
  if (levels_ != 0 && owner_ == ending) owner_ = std::thread::id();
}

void CountedLock::throwLost() { throw LockLost(); }

void holdAcrossForks(std::mutex& mutex) { CountedLockForkGuard::instance().holdAcrossForks(mutex); }

}  // namespace plat
