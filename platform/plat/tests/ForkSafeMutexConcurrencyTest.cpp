// Mutexes that a fork waits for: however other threads hold them (one inside another, or alone)
// when a thread forks, the fork and those threads never wait for each other for good, and every
// child finds them free.
#include "plat/ForkSafeMutex.h"
#include "plat/testing/ForkedChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Two mutexes, one taken inside the other.
plat::ForkSafeMutex outerMutex;
plat::ForkSafeMutex innerMutex;

// Children forked while other threads take the mutexes, one inside the other and one alone: the
// fork waits until no other thread holds one, and no child finds one held by a thread it lacks.
TEST(PlatForkSafeMutexTest, FreeInEveryChildForkedWhileOtherThreadsHoldThem) {
  std::atomic<bool> stop{false};
  std::atomic<long> rounds{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    while (!stop) {
      std::lock_guard<plat::ForkSafeMutex> outer(outerMutex);
      std::lock_guard<plat::ForkSafeMutex> inner(innerMutex);
      ++rounds;
    }
  });
  threads.emplace_back([&] {
    while (!stop) {
      std::lock_guard<plat::ForkSafeMutex> inner(innerMutex);
      ++rounds;
    }
  });
  constexpr int kChildren = 24;
  int hung = 0;
  for (int child = 0; child < kChildren; ++child) {
    const long before = rounds.load();
    while (rounds.load() < before + 2) std::this_thread::yield();
    const int seen = plat::testing::runInForkedChild(
        [] {
          std::lock_guard<plat::ForkSafeMutex> outer(outerMutex);
          std::lock_guard<plat::ForkSafeMutex> inner(innerMutex);
          return 0;
        },
        60);
    if (seen != 0) ++hung;
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(hung, 0) << "children that waited until their alarm";
}

// A thread that forks inside a hold of its own (the fork does not wait for itself) keeps the mutex
// in the child, where it gives it back as in the parent.
TEST(PlatForkSafeMutexTest, AForkInsideAHoldKeepsItInTheChild) {
  std::lock_guard<plat::ForkSafeMutex> outer(outerMutex);
  const int seen = plat::testing::runInForkedChild(
      [] {
        outerMutex.unlock();
        if (!outerMutex.try_lock()) return 1;
        outerMutex.unlock();
        std::lock_guard<plat::ForkSafeMutex> inner(innerMutex);
        return 0;
      },
      60);
  EXPECT_EQ(seen, 0);
}

}  // namespace
