// Mutexes that a forked child never finds held by a thread it lacks.
//
// After a fork the child has only the thread that forked. A mutex that another thread held at that
// instant stays held for ever in the child, and the data it guards may be half changed. Every fork
// of the process therefore first closes a gate and waits until no thread is in the middle of a
// ForkActivity (every hold of a ForkSafeMutex is one, and so is every operation on a CountedLock),
// keeps the gate closed through the fork, and opens it again in the parent and in the child. A
// thread that starts an activity while the gate is closed waits at the gate first, unless it is in
// one already (it then goes on, and the fork waits for it). At the fork's instant no other thread
// holds one of these mutexes or is changing what one guards.
//
// Rules: an activity is bounded work. A thread never waits for another thread, a condition or a
// CountedLock's level inside one (a CountedLock pauses its own waits: ForkActivity::pause). A
// thread that forks inside one of its own goes on with it in the child (the mutexes it holds stay
// its own there).
#pragma once

#include <mutex>
#include <utility>

namespace plat {

// One activity of the calling thread, from construction to destruction; nested ones count as one.
// The outermost one waits at the gate while a fork is under way.
class ForkActivity {
 public:
  ForkActivity() { enter(); }
  ~ForkActivity() { leave(); }
  ForkActivity(const ForkActivity&) = delete;
  ForkActivity& operator=(const ForkActivity&) = delete;

  static void enter();
  static void leave();

  // A wait of any length inside the thread's outermost activity (a CountedLock waiting for its
  // level): the fork does not wait for it meanwhile. The activity goes on with resume(), which may
  // wait at the gate: call it holding nothing that an activity of another thread waits for.
  static void pause();
  static void resume();
};

// A mutex whose holds are activities; usable with std::lock_guard and std::unique_lock. Hold it
// only for bounded work: never while waiting for a CountedLock, a condition or another thread.
class ForkSafeMutex {
 public:
  constexpr ForkSafeMutex() noexcept = default;
  ForkSafeMutex(const ForkSafeMutex&) = delete;
  ForkSafeMutex& operator=(const ForkSafeMutex&) = delete;

  void lock() {
    ForkActivity::enter();
    m_.lock();
  }
  void unlock() {
    m_.unlock();
    ForkActivity::leave();
  }
  bool try_lock() {
    ForkActivity::enter();
    if (m_.try_lock()) return true;
    ForkActivity::leave();
    return false;
  }

 private:
  std::mutex m_;
};

// Runs the initialisation once per process (std::call_once) inside an activity: a fork waits until
// it is done, so that no child finds it half done (a child would wait for it for ever, or find its
// data half built). A thread that comes while it runs waits for it, inside an activity too. The
// initialisation is bounded work, as every activity is.
template <typename Init>
void callOnceForkSafe(std::once_flag& once, Init&& init) {
  const ForkActivity active;
  std::call_once(once, std::forward<Init>(init));
}

// Called in the child of every later fork, before the gate opens and while the child still has no
// other thread: for the platform's own locks (CountedLock), which carry their state into the child.
// Registered once, as the program loads. The registration is an activity: it may run inside
// another activity of the thread, and never runs while a fork is under way.
void addForkChildStep(void (*step)());

// Whether a fork has closed the gate and not yet opened it again (in the parent or the child). For
// tests, which wait for that moment to act while the fork waits.
bool forkUnderWay();

}  // namespace plat
