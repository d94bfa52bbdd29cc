// The counted re-entrant lock: re-entrant for its owner, exclusive for the others, a level given
// back on another thread than the one that took it, and a forked child that never waits for a
// thread it does not have.
#include "plat/CountedLock.h"
#include "plat/testing/ForkedChild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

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

// Levels taken on one thread and given back on another, as an object carries them: the lock stays
// with its owner while it holds a level of its own, and is free (to a thread that was waiting for
// it, too) once the last level went, wherever it went.
TEST(PlatCountedLockTest, ALevelGivenBackOnAnotherThread) {
  struct Case {
    const char* name;
    int carried;    // levels the owner takes for the object
    int ownLevels;  // levels the owner still holds itself when the object goes
  };
  const Case cases[] = {{"one carried level", 1, 0},
                        {"two carried levels", 2, 0},
                        {"carried beside the owner's own", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::CountedLock lock;
    for (int i = 0; i < c.carried + c.ownLevels; ++i) lock.lock();

    // A thread that waits for the lock, then tells what it saw.
    std::promise<void> waiting;
    std::future<bool> gotIt = std::async(std::launch::async, [&] {
      waiting.set_value();
      lock.lock();
      lock.unlock();
      return true;
    });
    waiting.get_future().wait();
    std::thread([&] {
      for (int i = 0; i < c.carried; ++i) lock.unlock();
    }).join();
    if (c.ownLevels != 0) {
      EXPECT_FALSE(takenByAnother(lock)) << "the owner's own level must keep the others out";
      EXPECT_TRUE(lock.try_lock()) << "still the owner's";
      lock.unlock();
      for (int i = 0; i < c.ownLevels; ++i) lock.unlock();
    }
    ASSERT_EQ(gotIt.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(gotIt.get());
    EXPECT_TRUE(takenByAnother(lock));
  }
}

// A fork while another thread holds a lock: in the child that thread is gone, so the lock is
// lost there (lock throws at once, try_lock fails, unlock changes nothing), while the locks the
// forking thread held stay its own and the free ones stay free. The parent's locks are untouched.
TEST(PlatCountedLockTest, AForkedChildNeverWaitsForAThreadItLacks) {
  plat::CountedLock heldByAnother;
  plat::CountedLock heldByForker;
  plat::CountedLock free;
  std::promise<void> taken;
  std::promise<void> done;
  std::thread other([&, doneSeen = done.get_future()] {
    heldByAnother.lock();
    taken.set_value();
    doneSeen.wait();
    heldByAnother.unlock();
  });
  taken.get_future().wait();
  heldByForker.lock();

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
    if (heldByAnother.try_lock()) faults |= kTryTook;
    heldByAnother.unlock();
    if (!heldByAnother.lost()) faults |= kNotLost;
    if (!heldByForker.try_lock()) faults |= kForkersLockRefused;
    heldByForker.unlock();
    heldByForker.unlock();
    if (!free.try_lock()) faults |= kFreeLockRefused;
    free.unlock();
    if (heldByForker.lost() || free.lost()) faults |= kWrongLoss;
    // The forker's lock is free now: nothing stands in the way of a lock() either.
    heldByForker.lock();
    heldByForker.unlock();
    if (!heldByForker.try_lock()) faults |= kForkersLockNotFreed;
    heldByForker.unlock();
    return faults;
  });
  EXPECT_EQ(seen, 0) << "bits: what the child saw wrongly; 142: it waited until its alarm";

  EXPECT_FALSE(heldByAnother.lost());
  EXPECT_FALSE(takenByAnother(heldByForker)) << "the parent's lock stays the forker's";
  heldByForker.unlock();
  done.set_value();
  other.join();
  EXPECT_TRUE(takenByAnother(heldByAnother));
  EXPECT_TRUE(takenByAnother(heldByForker));
}

}  // namespace
