// The scene-event poller and its timer: items from other threads run on the owner thread only,
// in posting order; the lock is never held while an item runs; dropping an item releases its
// waiter.
#include "pim/SceneEventPoller.h"

#include "plat/Events.h"
#include "plat/MessageQueue.h"
#include "plat/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the items saw: the order they ran in and the threads they ran on.
struct Journal {
  std::mutex m;
  std::vector<int> ran;
  std::vector<int> threads;
  std::vector<int> destroyed;
  std::vector<int> dropped;

  std::vector<int> ranCopy() {
    std::lock_guard<std::mutex> g(m);
    return ran;
  }
};

class Item : public GenericCallback {
 public:
  Item(Journal& journal, int id, int state = 0, std::shared_ptr<plat::Event> done = nullptr)
      : journal_(journal), id_(id), state_(state), done_(std::move(done)) {}
  ~Item() override {
    {
      std::lock_guard<std::mutex> g(journal_.m);
      journal_.destroyed.push_back(id_);
    }
    if (done_) done_->set();
  }
  int invoke() override {
    std::lock_guard<std::mutex> g(journal_.m);
    journal_.ran.push_back(id_);
    journal_.threads.push_back(plat::currentThreadId());
    return state_;
  }
  void dropJump(int state) override {
    std::lock_guard<std::mutex> g(journal_.m);
    journal_.dropped.push_back(state);
  }

 private:
  Journal& journal_;
  int id_;
  int state_;
  std::shared_ptr<plat::Event> done_;
};

// An item that posts another one while it runs.
class PostingItem : public GenericCallback {
 public:
  PostingItem(SceneEventPoller& poller, Journal& journal) : poller_(poller), journal_(journal) {}
  int invoke() override {
    std::thread([this] { poller_.post(std::make_unique<Item>(journal_, 99)); }).join();
    std::lock_guard<std::mutex> g(journal_.m);
    journal_.ran.push_back(98);
    return 0;
  }

 private:
  SceneEventPoller& poller_;
  Journal& journal_;
};

TEST(PimSceneEventPollerTest, OtherThreadsQueueInOrderAndTheOwnerRunsThem) {
  Journal journal;  // outlives the poller, which may still hold items at the end
  SceneEventPoller poller;
  std::thread([&] {
    for (int i = 1; i <= 5; ++i) poller.post(std::make_unique<Item>(journal, i));
  }).join();
  EXPECT_TRUE(journal.ranCopy().empty());
  EXPECT_EQ(poller.pendingCount(), 5u);
  EXPECT_EQ(poller.drain(false), 0);
  EXPECT_EQ(journal.ranCopy(), (std::vector<int>{1, 2, 3, 4, 5}));
  for (int thread : journal.threads) EXPECT_EQ(thread, plat::currentThreadId());
  EXPECT_EQ(journal.destroyed, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(poller.pendingCount(), 0u);
}

TEST(PimSceneEventPollerTest, PostFromTheOwnerRunsAtOnce) {
  Journal journal;  // outlives the poller, which may still hold items at the end
  SceneEventPoller poller;
  poller.post(std::make_unique<Item>(journal, 7));
  EXPECT_EQ(journal.ranCopy(), std::vector<int>{7});
  EXPECT_EQ(journal.destroyed, std::vector<int>{7});
  EXPECT_EQ(poller.pendingCount(), 0u);
  poller.post(nullptr);  // ignored
  // A pending exit of an item run at once is dropped: nobody could resume it.
  poller.post(std::make_unique<Item>(journal, 8, 6));
  EXPECT_EQ(journal.dropped, std::vector<int>{6});
}

TEST(PimSceneEventPollerTest, ItemsPostedWhileOneRunsRunInTheSameDrain) {
  Journal journal;  // outlives the poller, which may still hold items at the end
  SceneEventPoller poller;
  std::thread([&] { poller.post(std::make_unique<PostingItem>(poller, journal)); }).join();
  poller.drain(false);
  EXPECT_EQ(journal.ranCopy(), (std::vector<int>{98, 99}));
}

// A thread waiting for its item is released when clear drops the item; nothing runs.
TEST(PimSceneEventPollerTest, ClearDestroysWithoutRunningAndReleasesWaiters) {
  Journal journal;  // outlives the poller, which may still hold items at the end
  SceneEventPoller poller;
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    auto done = std::make_shared<plat::Event>(false, false);
    poller.post(std::make_unique<Item>(journal, 1, 0, done));
    poller.post(std::make_unique<Item>(journal, 2));
    done->wait(plat::INFINITE);
    released = true;
  });
  while (poller.pendingCount() < 2) std::this_thread::yield();
  EXPECT_FALSE(released.load());
  poller.clear();
  waiter.join();
  EXPECT_TRUE(released.load());
  EXPECT_TRUE(journal.ranCopy().empty());
  EXPECT_EQ(journal.destroyed, (std::vector<int>{1, 2}));
}

// A pending Ruby exit stops a stopping drain after its item is gone; the rest stays queued. A
// drain that does not stop drops it and goes on.
TEST(PimSceneEventPollerTest, PendingExitsStopOnlyAStoppingDrain) {
  Journal journal;  // outlives the poller, which may still hold items at the end
  SceneEventPoller poller;
  std::thread([&] {
    poller.post(std::make_unique<Item>(journal, 1));
    poller.post(std::make_unique<Item>(journal, 2, 6));
    poller.post(std::make_unique<Item>(journal, 3));
  }).join();
  EXPECT_EQ(poller.drain(true), 6);
  EXPECT_EQ(journal.ranCopy(), (std::vector<int>{1, 2}));
  EXPECT_EQ(journal.destroyed, (std::vector<int>{1, 2}));
  EXPECT_TRUE(journal.dropped.empty());
  EXPECT_EQ(poller.pendingCount(), 1u);

  std::thread([&] { poller.post(std::make_unique<Item>(journal, 4, 7)); }).join();
  EXPECT_EQ(poller.drain(false), 0);
  EXPECT_EQ(journal.ranCopy(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(journal.dropped, std::vector<int>{7});
}

// The timer drains the queue only while the owner thread pumps its messages.
TEST(PimSceneEventPollerTest, TimerTicksOnlyWhileTheOwnerPumps) {
  Journal journal;  // outlives the poller, which may still hold items at the end
  SceneEventPoller poller;
  poller.start(0.001);
  EXPECT_TRUE(poller.running());
  std::thread([&] { poller.post(std::make_unique<Item>(journal, 1)); }).join();
  EXPECT_TRUE(journal.ranCopy().empty());
  EXPECT_TRUE(plat::pumpMessagesUntil(10000, [&] { return !journal.ranCopy().empty(); }));
  EXPECT_EQ(journal.threads.at(0), plat::currentThreadId());

  poller.start(0.002);  // a new period replaces the running timer
  std::thread([&] { poller.stop(); }).join();
  EXPECT_FALSE(poller.running());
  std::thread([&] { poller.post(std::make_unique<Item>(journal, 2)); }).join();
  while (plat::peekAndDispatchMessage()) {
  }
  EXPECT_EQ(poller.pendingCount(), 1u);
}

// A start asked for on another thread is carried out by the owner when it next pumps.
TEST(PimSceneEventPollerTest, StartFromAnotherThreadHappensOnTheOwner) {
  Journal journal;  // outlives the poller, which may still hold items at the end
  SceneEventPoller poller;
  std::thread([&] {
    poller.start(0.001);
    poller.post(std::make_unique<Item>(journal, 1));
  }).join();
  EXPECT_FALSE(poller.running());
  EXPECT_TRUE(plat::pumpMessagesUntil(10000, [&] { return !journal.ranCopy().empty(); }));
  EXPECT_TRUE(poller.running());
}

// Many posting threads against a draining owner: every item runs once, each thread's items in its
// own order.
TEST(PimSceneEventPollerTest, ManyPostersOneOwner) {
  Journal journal;  // outlives the poller, which may still hold items at the end
  SceneEventPoller poller;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        poller.post(std::make_unique<Item>(journal, t * 1000 + i));
      }
    });
  }
  size_t seen = 0;
  while (seen < size_t(kThreads * kPerThread)) {
    poller.drain(false);
    seen = journal.ranCopy().size();
  }
  for (auto& poster : posters) poster.join();
  std::vector<int> last(kThreads, -1);
  for (int id : journal.ranCopy()) {
    EXPECT_GT(id % 1000, last[size_t(id / 1000)]);
    last[size_t(id / 1000)] = id % 1000;
  }
  EXPECT_EQ(journal.ranCopy().size(), size_t(kThreads * kPerThread));
}

}  // namespace
