// The counted re-entrant lock: re-entrant for the thread inside, exclusive for the others, levels
// kept between calls that pass from thread to thread and are given back on any thread, and a
// forked child that never waits for a thread it does not have.
#include "plat/CountedLock.h"
#include "plat/testing/ForkedChild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A thread that has started to take the lock (it waits while it may not enter) and gives it back
// at once; the future says it got it.
std::future<bool> threadTakingTheLock(plat::CountedLock& lock) {
  std::promise<void> starting;
  std::future<void> started = starting.get_future();
  std::future<bool> gotIt =
      std::async(std::launch::async, [&lock, starting = std::move(starting)]() mutable {
        starting.set_value();
        lock.lock();
        lock.unlock();
        return true;
      });
  started.wait();
  return gotIt;
}

bool takenByAnother(plat::CountedLock& lock) {
  return std::async(std::launch::async,
                    [&lock] {
                      if (!lock.try_lock()) return false;
                      lock.unlock();
                      return true;
                    })
      .get();
}

TEST(PlatCountedLockTest, ReentrantForTheOwnerExclusiveForOthers) {
  plat::CountedLock lock;
  {
    std::lock_guard<plat::CountedLock> outer(lock);
    {
      std::lock_guard<plat::CountedLock> inner(lock);
      EXPECT_TRUE(lock.try_lock());
      lock.unlock();
    }
    EXPECT_FALSE(takenByAnother(lock));
  }
  EXPECT_TRUE(takenByAnother(lock));
  lock.unlock();  // a free lock: nothing to give back, and it stays usable
  EXPECT_TRUE(takenByAnother(lock));
}

TEST(PlatCountedLockTest, ProtectsACounterAcrossThreads) {
  plat::CountedLock lock;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        std::lock_guard<plat::CountedLock> a(lock);
        std::lock_guard<plat::CountedLock> b(lock);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

// Levels kept for an object and given back on another thread, where the object goes: the lock
// stays with the thread inside while it holds a level of its own, and is free (to a thread that was
// waiting for it, too) once the last level went, wherever it went.
TEST(PlatCountedLockTest, AKeptLevelGivenBackOnAnotherThread) {
  struct Case {
    const char* name;
    int kept;       // levels the keeper keeps for the object
    int ownLevels;  // call levels the keeper still holds itself when the object goes
  };
  const Case cases[] = {{"one kept level", 1, 0},
                        {"two kept levels", 2, 0},
                        {"kept beside the keeper's own call level", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::CountedLock lock;
    for (int i = 0; i < c.kept; ++i) lock.keep();
    for (int i = 0; i < c.ownLevels; ++i) lock.lock();
    const std::thread::id keeper = std::this_thread::get_id();

    std::future<bool> gotIt = threadTakingTheLock(lock);
    std::thread([&] {
      for (int i = 0; i < c.kept; ++i) lock.giveBack(keeper);
      lock.unlock();  // not inside: nothing
    }).join();
    if (c.ownLevels != 0) {
      EXPECT_FALSE(takenByAnother(lock)) << "the keeper's own level must keep the others out";
      EXPECT_TRUE(lock.try_lock()) << "still the keeper's";
      lock.unlock();
      for (int i = 0; i < c.ownLevels; ++i) lock.unlock();
    }
    ASSERT_EQ(gotIt.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(gotIt.get());
    EXPECT_TRUE(takenByAnother(lock));
  }
}

// A kept level passed to another thread goes with it: the thread that keeps a level enters between
// the calls of the others that keep one, a thread that keeps none waits until every kept level is
// given back, and nobody enters while another thread is inside.
TEST(PlatCountedLockTest, KeptLevelsPassFromThreadToThread) {
  plat::CountedLock lock;
  lock.keep();
  lock.keep();
  const std::thread::id maker = std::this_thread::get_id();

  // Steps run on one other thread, one at a time, each answering what it saw.
  struct Helper {
    std::mutex m;
    std::condition_variable changed;
    std::function<bool()> step;
    bool answer = false;
    bool answered = false;
    bool done = false;
  } helper;
  std::thread other([&] {
    std::unique_lock<std::mutex> held(helper.m);
    for (;;) {
      helper.changed.wait(held, [&] { return helper.done || helper.step; });
      if (helper.done) return;
      helper.answer = helper.step();
      helper.step = nullptr;
      helper.answered = true;
      helper.changed.notify_all();
    }
  });
  const auto onOther = [&](std::function<bool()> step) {
    std::unique_lock<std::mutex> held(helper.m);
    helper.answered = false;
    helper.step = std::move(step);
    helper.changed.notify_all();
    helper.changed.wait(held, [&] { return helper.answered; });
    return helper.answer;
  };
  const auto enters = [&lock] {
    if (!lock.try_lock()) return false;
    lock.unlock();
    return true;
  };

  EXPECT_FALSE(onOther(enters)) << "a thread that keeps no level waits for the keeper";
  EXPECT_TRUE(onOther([&] { return lock.passKept(maker); }));
  EXPECT_FALSE(onOther([&] { return lock.passKept(std::thread::id()); })) << "keeps none";
  EXPECT_TRUE(onOther(enters)) << "handed a level, it enters";
  EXPECT_TRUE(enters()) << "the maker keeps one more: it enters too";
  {
    std::lock_guard<plat::CountedLock> inside(lock);
    EXPECT_FALSE(onOther(enters)) << "nobody enters while another thread is inside";
  }
  EXPECT_FALSE(takenByAnother(lock)) << "a thread that keeps none waits";

  // The maker's last level goes too: it now waits like any thread without one.
  EXPECT_TRUE(onOther([&] { return lock.passKept(maker); }));
  EXPECT_FALSE(enters());
  EXPECT_TRUE(onOther([&] {
    const std::thread::id me = std::this_thread::get_id();
    lock.giveBack(me);
    lock.giveBack(me);
    lock.giveBack(me);  // keeps none any more: nothing
    return true;
  }));
  EXPECT_TRUE(enters());
  EXPECT_TRUE(takenByAnother(lock));
  {
    std::lock_guard<std::mutex> held(helper.m);
    helper.done = true;
    helper.changed.notify_all();
  }
  other.join();
}

// A fork while another thread is inside a lock or keeps a level of it: in the child that thread is
// gone, so the lock is lost there (lock and keep throw at once, try_lock fails, unlock changes
// nothing), while the locks the forking thread held or kept stay its own and the free ones stay
// free. The parent's locks are untouched.
TEST(PlatCountedLockTest, AForkedChildNeverWaitsForAThreadItLacks) {
  plat::CountedLock heldByAnother;
  plat::CountedLock keptByAnother;
  plat::CountedLock heldByForker;
  plat::CountedLock keptByForker;
  plat::CountedLock free;
  std::promise<void> taken;
  std::promise<void> done;
  std::thread other([&, doneSeen = done.get_future()] {
    heldByAnother.lock();
    keptByAnother.keep();
    taken.set_value();
    doneSeen.wait();
    keptByAnother.giveBack(std::this_thread::get_id());
    heldByAnother.unlock();
  });
  taken.get_future().wait();
  heldByForker.lock();
  keptByForker.keep();

  enum Fault {
    kWaitedOrTook = 1,
    kTryTook = 2,
    kNotLost = 4,
    kForkersLockRefused = 8,
    kForkersLockNotFreed = 16,
    kFreeLockRefused = 32,
    kWrongLoss = 64,
  };
  const int seen = plat::testing::runInForkedChild([&] {
    int faults = 0;
    try {
      heldByAnother.lock();
      faults |= kWaitedOrTook;
    } catch (const plat::LockLost&) {
    }
    try {
      keptByAnother.keep();
      faults |= kWaitedOrTook;
    } catch (const plat::LockLost&) {
    }
    if (heldByAnother.try_lock() || keptByAnother.try_lock()) faults |= kTryTook;
    heldByAnother.unlock();
    keptByAnother.giveBack(std::thread::id());
    if (!heldByAnother.lost() || !keptByAnother.lost()) faults |= kNotLost;
    if (!keptByForker.try_lock()) faults |= kForkersLockRefused;
    keptByForker.unlock();
    keptByForker.giveBack(std::this_thread::get_id());
    if (!heldByForker.try_lock()) faults |= kForkersLockRefused;
    heldByForker.unlock();
    heldByForker.unlock();
    if (!free.try_lock()) faults |= kFreeLockRefused;
    free.unlock();
    if (heldByForker.lost() || keptByForker.lost() || free.lost()) faults |= kWrongLoss;
    // The forker's lock is free now: nothing stands in the way of a lock() either.
    heldByForker.lock();
    heldByForker.unlock();
    if (!heldByForker.try_lock()) faults |= kForkersLockNotFreed;
    heldByForker.unlock();
    if (!keptByForker.try_lock()) faults |= kForkersLockNotFreed;
    keptByForker.unlock();
    return faults;
  });
  EXPECT_EQ(seen, 0) << "bits: what the child saw wrongly; 142: it waited until its alarm";

  EXPECT_FALSE(heldByAnother.lost() || keptByAnother.lost());
  EXPECT_FALSE(takenByAnother(heldByForker)) << "the parent's lock stays the forker's";
  EXPECT_FALSE(takenByAnother(keptByForker)) << "the parent's kept level stays the forker's";
  heldByForker.unlock();
  keptByForker.giveBack(std::this_thread::get_id());
  done.set_value();
  other.join();
  for (plat::CountedLock* lock : {&heldByAnother, &keptByAnother, &heldByForker, &keptByForker})
    EXPECT_TRUE(takenByAnother(*lock));
}

// A fork while another thread waits for a level of a lock that the forking thread keeps: the wait
// is no work the fork waits for, so neither waits for the other; in the child the lock is the
// forker's, and in the parent the waiting thread gets it once the forker gives its level back.
TEST(PlatCountedLockTest, AForkWhileAThreadWaitsForTheForkersLevel) {
  plat::CountedLock lock;
  lock.keep();
  std::future<bool> gotIt = threadTakingTheLock(lock);
  std::vector<int> seen;
  for (int child = 0; child < 4; ++child) {
    seen.push_back(plat::testing::runInForkedChild([&] {
      if (lock.lost() || !lock.try_lock()) return 1;
      lock.unlock();
      return 0;
    }));
  }
  EXPECT_EQ(seen, std::vector<int>(4, 0));
  lock.giveBack(std::this_thread::get_id());
  ASSERT_EQ(gotIt.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(gotIt.get());
}

}  // namespace
