/*
 * Tests the message queue of a thread: tasks posted to it, timers set on it and wake-ups sent to
 * it. A thread gets its queue and its id from ensureThreadQueue, others post or wake by that id,
 * and callbacks run on the owning thread while it pumps or dispatches. Events hold the threads at
 * chosen points, so that the order under test is forced and not left to luck. The long time-outs
 * are only upper bounds for a run that hangs.
 */
#include "plat/Errors.h"
#include "plat/Events.h"
#include "plat/MessageQueue.h"
#include "plat/Threads.h"
#include "plat/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(PlatMessageQueueTest, PostedTasksRunOnTheTargetThreadOnlyWhenItPumps) {
  // Needs no lock: until the join only the target thread touches it, and the test reads it
  // afterwards.
  std::vector<std::string> ran;
  std::atomic<int> targetId{0};
  std::atomic<int> ranOn{0};
  plat::Event ready;
  plat::Event mayPump;
  std::thread target([&] {
    // The queue must exist before ready is set, as a post to a thread without one fails.
    targetId.store(plat::ensureThreadQueue());
    ready.set();
    mayPump.wait();  // not pumping: posted tasks wait
    EXPECT_TRUE(ran.empty());
    plat::pumpMessagesUntil(60000, [&] { return ran.size() == 3; });
  });
  ready.wait();
  for (const char* name : {"a", "b", "c"}) {
    // name is captured by value, because the task runs after the loop variable has moved on.
    ASSERT_TRUE(plat::postThreadTask(targetId.load(), [&ran, &ranOn, name] {
      ran.push_back(name);
      ranOn.store(plat::currentThreadId());
    }));
  }
  mayPump.set();
  target.join();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ranOn.load(), targetId.load());

  // The queue ended with its thread.
  EXPECT_FALSE(plat::postThreadTask(targetId.load(), [] {}));
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_THREAD_ID);
  EXPECT_FALSE(plat::wakeThread(targetId.load()));
  // The queue of this thread is a valid target, so the empty task alone is refused.
  EXPECT_FALSE(plat::postThreadTask(plat::ensureThreadQueue(), nullptr));
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_PARAMETER);
}

TEST(PlatMessageQueueTest, TimersFireOnlyWhileTheThreadPumpsAndNeverInABurst) {
  int fired = 0;
  uint64_t timer = plat::setTimer(5, [&] { ++fired; });
  ASSERT_NE(timer, 0u);
  // Several intervals pass without pumping: nothing runs by itself.
  plat::sleepMs(30);
  EXPECT_EQ(fired, 0);
  // The wait reports that the timer is due but does not run it; dispatching is a separate step.
  EXPECT_TRUE(plat::waitForMessage(0));
  EXPECT_EQ(fired, 0);
  // The late timer fires once, then is due one interval later.
  EXPECT_TRUE(plat::peekAndDispatchMessage());
  EXPECT_EQ(fired, 1);
  // About six intervals of 5 ms went by in the sleep. If they were made up for, more calls would
  // follow here.
  EXPECT_FALSE(plat::peekAndDispatchMessage());
  EXPECT_EQ(fired, 1);
  // Nothing is posted, so only the timer's next due time can end this endless wait.
  EXPECT_TRUE(plat::waitForMessage(plat::INFINITE));
  EXPECT_TRUE(plat::peekAndDispatchMessage());
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(plat::killTimer(timer));
  EXPECT_FALSE(plat::killTimer(timer));
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(plat::waitForMessage(20));
  // Without a callback no timer is made, and 0 is the id that stands for none.
  EXPECT_EQ(plat::setTimer(5, nullptr), 0u);
}

TEST(PlatMessageQueueTest, PostedTasksGoBeforeADueTimer) {
  std::string order;
  uint64_t timer = plat::setTimer(1, [&] { order += "t"; });
  // The timer is due before either task is posted, so the order below comes from the kind of
  // message and not from its age.
  plat::sleepMs(5);
  plat::postThreadTask(plat::ensureThreadQueue(), [&] { order += "1"; });
  plat::postThreadTask(plat::ensureThreadQueue(), [&] { order += "2"; });
  // Each call dispatches one message. The timer keeps running, so the length check is needed to
  // end the loop.
  while (plat::peekAndDispatchMessage() && order.size() < 3) {
  }
  EXPECT_EQ(order, "12t");
  plat::killTimer(timer);
}

TEST(PlatMessageQueueTest, ATimerKilledInsideItsOwnCallbackStops) {
  int fired = 0;
  uint64_t timer = 0;
  // The callback takes timer by reference, since the id is known only when setTimer returns. It is
  // set in time, as the callback cannot run before the pump below.
  timer = plat::setTimer(1, [&] {
    ++fired;
    // A kill from the callback's own thread must not wait for the callback to end, or it would
    // wait for itself.
    EXPECT_TRUE(plat::killTimer(timer));
  });
  plat::pumpMessagesUntil(5000, [&] { return fired > 0; });
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(plat::waitForMessage(20));
  EXPECT_FALSE(plat::peekAndDispatchMessage());
}

TEST(PlatMessageQueueTest, KillFromAnotherThreadWaitsForARunningCallback) {
  plat::Event inCallback;
  plat::Event release;
  std::atomic<bool> callbackDone{false};
  std::atomic<int> calls{0};
  std::atomic<uint64_t> timer{0};
  std::atomic<bool> stop{false};
  int ownerId = 0;
  plat::Event ownerReady;
  std::thread owner([&] {
    ownerId = plat::ensureThreadQueue();
    timer.store(plat::setTimer(1, [&] {
      // Only the first call is held up; later ones would just be counted.
      if (calls.fetch_add(1) == 0) {
        inCallback.set();
        release.wait();
        callbackDone.store(true);
      }
    }));
    ownerReady.set();
    plat::pumpMessagesUntil(plat::INFINITE, [&] { return stop.load(); });
  });
  ownerReady.wait();
  // From here on the callback is known to be running and held at release.
  ASSERT_TRUE(inCallback.wait(20000));
  std::thread killer([&] {
    EXPECT_TRUE(plat::killTimer(timer.load()));
    // The call that was running when the kill came has ended, and no new one starts.
    EXPECT_TRUE(callbackDone.load());
  });
  release.set();
  killer.join();
  // Taken once the kill has returned. The owner still pumps until stop, so a call that started
  // late would make the last comparison fail.
  int callsAfterKill = calls.load();
  stop.store(true);
  // The owner may sleep without a time limit, and looks at stop again only when something wakes
  // it.
  plat::wakeThread(ownerId);
  owner.join();
  EXPECT_EQ(calls.load(), callsAfterKill);
}

TEST(PlatMessageQueueTest, PumpUntilSleepsUntilWokenOrTimedOut) {
  // Time-out: the condition never holds.
  auto start = plat::tickCount();
  EXPECT_FALSE(plat::pumpMessagesUntil(30, [] { return false; }));
  EXPECT_GE(plat::tickCount() - start, 30u);

  // Another thread sets the flag, then wakes us: the pump returns long before its time-out.
  std::atomic<bool> flag{false};
  int me = plat::ensureThreadQueue();
  std::thread setter([&] {
    // The flag goes first: a pump woken before it would find the condition false and go back to
    // sleep.
    flag.store(true);
    plat::wakeThread(me);
  });
  start = plat::tickCount();
  EXPECT_TRUE(plat::pumpMessagesUntil(60000, [&] { return flag.load(); }));
  EXPECT_LT(plat::tickCount() - start, 30000u);
  setter.join();

  // A posted task that sets the condition ends the pump too, and a wake-up given before the wait
  // is not lost.
  bool fromTask = false;
  plat::postThreadTask(me, [&] { fromTask = true; });
  EXPECT_TRUE(plat::pumpMessagesUntil(60000, [&] { return fromTask; }));
  // No task or timer is left, so only the remembered wake-up can make the wait succeed.
  plat::wakeThread(me);
  EXPECT_TRUE(plat::waitForMessage(60000));
}

TEST(PlatMessageQueueTest, ManyPostersOneConsumer) {
  constexpr int kPosters = 4;
  constexpr int kEach = 500;
  int consumed = 0;
  int me = plat::ensureThreadQueue();
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&] {
      // consumed can be a plain int: the posters only queue the tasks, and this thread runs all
      // 2000 of them in its pump.
      for (int i = 0; i < kEach; ++i) plat::postThreadTask(me, [&] { ++consumed; });
    });
  }
  EXPECT_TRUE(plat::pumpMessagesUntil(60000, [&] { return consumed == kPosters * kEach; }));
  for (auto& t : posters) t.join();
  EXPECT_EQ(consumed, kPosters * kEach);
}

}  // namespace
