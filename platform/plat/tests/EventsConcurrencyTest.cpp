/*
 * Exercises the recursive lock and the event with real threads: ownership and nesting for the
 * lock, auto and manual reset for the event. Results are read after a join or through an atomic
 * counter.
 */
#include "plat/Events.h"
#include "plat/Lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(PlatRecursiveLockTest, ReentrantForTheOwnerExclusiveForOthers) {
  plat::RecursiveLock lock;
  std::lock_guard<plat::RecursiveLock> outer(lock);
  {
    std::lock_guard<plat::RecursiveLock> inner(lock);
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
  }
  // Starts true so that only a refused try_lock can make it false; the outer guard is still held
  // during the join.
  bool otherGot = true;
  std::thread([&] { otherGot = lock.try_lock(); }).join();
  EXPECT_FALSE(otherGot);
}

TEST(PlatRecursiveLockTest, ProtectsACounterAcrossThreads) {
  plat::RecursiveLock lock;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        std::lock_guard<plat::RecursiveLock> a(lock);
        // The second guard nests in the first, so each increment runs two levels deep; 4 threads
        // times 20000 rounds give 80000.
        std::lock_guard<plat::RecursiveLock> b(lock);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

TEST(PlatEventTest, AutoResetReleasesOneWaiterPerSet) {
  plat::Event ev;  // auto-reset, unsignalled
  EXPECT_FALSE(ev.wait(0));
  ev.set();
  ev.set();  // does not stack up
  EXPECT_TRUE(ev.wait(0));
  EXPECT_FALSE(ev.wait(0));

  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (ev.wait(20000)) ++released;
    });
  // Sets do not add up, so the next one waits until the previous waiter has counted itself;
  // otherwise two could merge into one release.
  for (int i = 1; i <= 3; ++i) {
    ev.set();
    while (released.load() < i) std::this_thread::yield();
    EXPECT_EQ(released.load(), i);
  }
  for (auto& t : waiters) t.join();
}

TEST(PlatEventTest, ManualResetReleasesEveryoneUntilReset) {
  plat::Event ev(true, false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      if (ev.wait()) ++released;
    });
  // The event stays signalled, so a thread that reaches its wait after this call passes too.
  ev.set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 4);
  EXPECT_TRUE(ev.wait(0));
  EXPECT_TRUE(ev.wait(0));
  ev.reset();
  EXPECT_FALSE(ev.wait(10));
  EXPECT_TRUE(plat::Event(true, true).wait(0));
  EXPECT_TRUE(plat::Event(false, true).wait(0));
}

}  // namespace
