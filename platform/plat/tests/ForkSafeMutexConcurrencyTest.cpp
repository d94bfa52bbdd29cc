// Mutexes that a fork waits for: however other threads hold them (one inside another, or alone)
// when a thread forks, the fork and those threads never wait for each other for good, and every
// child finds them free; nor does a thread that registers a step for forked children meanwhile.
#include "plat/ForkSafeMutex.h"
#include "plat/testing/ForkedChild.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A step for forked children that does nothing: what the test registers.
void noStep() {}

// A thread inside an activity (a hold) registers a step for forked children while another thread's
// fork waits for that activity: the registration goes on and the fork with it, instead of the two
// waiting for each other. (The making of a process's first lock registers such a step, inside a
// hold of the caller's.) Run in a child of its own, so that a wait for good ends with its alarm.
TEST(PlatForkSafeMutexTest, AStepRegisteredWhileAForkWaitsForTheRegisteringThread) {
  const int seen = plat::testing::runInForkedChild(
      [] {
        std::atomic<bool> holding{false};
        std::thread registering([&] {
          std::lock_guard<plat::ForkSafeMutex> hold(outerMutex);
          holding = true;
          // The fork has closed the gate and waits for this hold to end.
          while (!plat::forkUnderWay()) std::this_thread::yield();
          plat::addForkChildStep(&noStep);
        });
        while (!holding) std::this_thread::yield();
        // The child leaves at once, past a sanitizer's exit work (which would count the thread it
        // lacks as one left unjoined).
        const pid_t child = fork();
        if (child == 0) syscall(SYS_exit_group, 0);
        int status = -1;
        const bool forked = child > 0 && waitpid(child, &status, 0) == child;
        registering.join();
        return forked && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
      },
      60);
  EXPECT_EQ(seen, 0) << "142: the fork and the registration waited for each other";
}

}  // namespace
