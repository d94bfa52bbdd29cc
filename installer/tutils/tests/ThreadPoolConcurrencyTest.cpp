/*
 * Runs WinThreadManager with real threads and checks which thread ran which part, how threads are
 * reused, bound to nodes and ended, and what happens when a thread or an allocation fails. The
 * jobs record what they see under their own locks, and the tests read those records without
 * locking once runJob has returned, so they depend on runJob waiting for its parts. Procedures
 * given to startThread are not waited for and signal through events instead. The global allocation
 * functions are replaced for the whole program so that one test can make an allocation fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FakeNodes.h"
#include "plat/DebugOutput.h"
#include "plat/Events.h"
#include "plat/Threads.h"
#include "tutils/NumaTopology.h"
#include "tutils/WinThreadManager.h"

using namespace TUtils;

namespace {

// Allocation failures on demand: while positive, each allocation through the global operator new
// on this thread fails with std::bad_alloc and counts it down.
thread_local int tFailingAllocations = 0;

}  // namespace

// Takes memory from malloc unless the calling thread has armed a failure. The counter is per
// thread, so pool threads that allocate at the same moment are not affected. A request for zero
// bytes asks for one, because malloc(0) may return null, which would look like exhausted memory.
void* operator new(std::size_t n) {
  if (tFailingAllocations > 0) {
    // Counting down before the throw makes a counter of 1 fail exactly one allocation.
    --tFailingAllocations;
    throw std::bad_alloc();
  }
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
// Every form of delete here ends in free, to match the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // This form reports failure as null; an exception leaving a noexcept function would end the
  // program.
  try {
    return operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
  return operator new(n, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Records which indexes ran, on which threads, and what the pool said the index was.
class RecordingJob : public MultiThreaded {
 public:
  explicit RecordingJob(ThreadManager* pool) : pool_(pool) {}
  // Called by several pool threads at once, so the lock covers all the containers. The indexes go
  // into a vector, not a set, so that an index run twice shows up twice.
  void run(std::atomic<int>*, std::atomic<int>* progress, int index, int count) override {
    std::lock_guard<std::mutex> g(lock);
    ranIndexes.push_back(index);
    counts.insert(count);
    threads.insert(plat::currentThreadId());
    reportedIndex[index] = pool_->currentThreadIndex();
    cpus[index] = plat::currentThreadCpus();
    progress->fetch_add(1);
  }
  std::mutex lock;
  std::vector<int> ranIndexes;
  std::set<int> counts;
  std::set<int> threads;
  std::map<int, int> reportedIndex;
  std::map<int, std::vector<int>> cpus;

 private:
  ThreadManager* pool_;
};

// Holds every part until all parts of the job have begun, so each part needs a thread of its own.
class BarrierJob : public RecordingJob {
 public:
  using RecordingJob::RecordingJob;
  // Without the wait, a quick thread could finish its part and take a second one, and the number
  // of distinct threads would vary from run to run. With six parts, the sixth to arrive wakes the
  // other five.
  void run(std::atomic<int>* abort, std::atomic<int>* progress, int index, int count) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++begun_;
      allBegun_.notify_all();
      // The time-out only ends a hung test.
      allBegun_.wait_for(lock, std::chrono::seconds(30), [&] { return begun_ >= count; });
    }
    RecordingJob::run(abort, progress, index, count);
  }

 private:
  std::mutex mutex_;
  std::condition_variable allBegun_;
  // Guarded by mutex_ and never reset, so each BarrierJob serves one runJob: in a second run the
  // count would already be reached and nothing would wait.
  int begun_ = 0;
};

// Stops the job at its first question; the job's threads wait for that.
class StoppingReporter : public JobProgress {
 public:
  // A recognisable value other than zero, so a test can follow the same 5 into the abort flag and
  // into the result of runJob.
  int shouldStop() override { return 5; }
  void setProgress(int value) override { lastProgress = value; }
  void start() override { ++starts; }
  void end() override { ++ends; }
  // Starts below any expected progress value, so a reading of 0 or more proves that setProgress
  // was called.
  std::atomic<int> lastProgress{-1};
  int starts = 0, ends = 0;
};

class WaitForAbortJob : public MultiThreaded {
 public:
  // Polls the abort flag about once a millisecond and gives up after 5000 rounds. If no stop
  // arrives, sawAbort stays 0 and the test fails instead of hanging.
  void run(std::atomic<int>* abort, std::atomic<int>*, int, int) override {
    for (int i = 0; i < 5000 && abort->load() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawAbort.store(abort->load());
  }
  std::atomic<int> sawAbort{0};
};

// A manager whose threads can never be started.
class NoThreadsManager : public WinThreadManager {
 protected:
  bool startWorker(PoolThread*) override { return false; }
};

class Procedure : public ThreadProcedure {
 public:
  explicit Procedure(ThreadManager* pool) : pool_(pool) {}
  void run(void* data) override {
    got = *static_cast<int*>(data);
    index = pool_->currentThreadIndex();
    // Set last, so that a test woken by it finds got and index already stored.
    done.set();
  }
  const char* threadName() override { return "tutils-proc"; }
  std::atomic<int> got{0};
  // Starts at -5 because -1 is what a thread outside the pool is told.
  std::atomic<int> index{-5};
  plat::Event done;

 private:
  ThreadManager* pool_;
};

// Collects debug output while the action runs. Pool threads may write at the same time, hence the
// mutex. The capture refers to locals of this function, so it is removed before the return, and
// the action must not leave a thread behind that still writes.
std::string captureDebug(const std::function<void()>& action) {
  std::mutex m;
  std::string text;
  plat::setDebugOutputCapture([&](std::string_view t) {
    std::lock_guard<std::mutex> g(m);
    text.append(t);
  });
  action();
  plat::setDebugOutputCapture(nullptr);
  return text;
}

}  // namespace

TEST(TUtilsThreadPool, RunsEveryIndexOnceOnItsOwnThread) {
  WinThreadManager pool;
  BarrierJob job(&pool);
  EXPECT_EQ(pool.runJob(6, &job, nullptr, false), 0);
  // The parts record themselves in no fixed order, so they are sorted before the comparison.
  std::sort(job.ranIndexes.begin(), job.ranIndexes.end());
  EXPECT_EQ(job.ranIndexes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(job.counts, std::set<int>{6});
  EXPECT_EQ(job.threads.size(), 6u);
  for (const auto& r : job.reportedIndex) EXPECT_EQ(r.second, r.first);
  EXPECT_EQ(pool.currentThreadIndex(), -1);
  EXPECT_FALSE(job.threads.count(plat::currentThreadId()));
}

TEST(TUtilsThreadPool, ReusesIdleThreadsAndCreatesOnlyWhatIsMissing) {
  WinThreadManager pool;
  BarrierJob first(&pool);
  pool.runJob(4, &first, nullptr, false);
  EXPECT_EQ(pool.workerCount(), 4);
  EXPECT_EQ(first.threads.size(), 4u);
  BarrierJob second(&pool);
  pool.runJob(4, &second, nullptr, false);
  EXPECT_EQ(pool.workerCount(), 4);
  EXPECT_EQ(second.threads, first.threads);
  // Six parts need two threads more than the four that exist. std::includes needs sorted ranges,
  // which std::set provides, and shows that the four old threads are among the six.
  BarrierJob third(&pool);
  pool.runJob(6, &third, nullptr, false);
  EXPECT_EQ(pool.workerCount(), 6);
  EXPECT_TRUE(std::includes(third.threads.begin(), third.threads.end(), first.threads.begin(),
                            first.threads.end()));
  pool.terminateAll(false);
  EXPECT_EQ(pool.workerCount(), 0);
  RecordingJob again(&pool);  // usable again after terminateAll
  pool.runJob(2, &again, nullptr, false);
  EXPECT_EQ(again.ranIndexes.size(), 2u);
}

TEST(TUtilsThreadPool, DefaultThreadCountWhenZeroThreadsAreAsked) {
  ThreadManager* pool = newThreadManager();
  RecordingJob job(pool);
  pool->runJob(0, &job, nullptr, false);
  EXPECT_EQ(static_cast<int>(job.ranIndexes.size()), defaultThreadCount());
  EXPECT_LE(processThreadLimit(), defaultThreadCount());
  deleteThreadManager(pool);
  deleteThreadManager(nullptr);
}

TEST(TUtilsThreadPool, AReporterThatAsksToStopAbortsTheJob) {
  WinThreadManager pool;
  WaitForAbortJob job;
  StoppingReporter reporter;
  // Both the result of runJob and the abort flag seen by the parts must carry the reporter's 5.
  EXPECT_EQ(pool.runJob(3, &job, &reporter, true), 5);
  EXPECT_EQ(job.sawAbort.load(), 5);
  EXPECT_EQ(reporter.starts, 1);
  EXPECT_EQ(reporter.ends, 1);
  EXPECT_GE(reporter.lastProgress.load(), 0);
  // The abort value does not carry over into the next job.
  RecordingJob next(&pool);
  EXPECT_EQ(pool.runJob(2, &next, nullptr, false), 0);
  EXPECT_EQ(next.ranIndexes.size(), 2u);
}

TEST(TUtilsThreadPool, StartThreadRunsAProcedureWithoutWaiting) {
  WinThreadManager pool;
  Procedure proc(&pool);
  int data = 42;
  EXPECT_EQ(pool.startThread(&proc, &data), 0);
  // startThread returns without waiting, so the results may be read only after this event.
  ASSERT_TRUE(proc.done.wait(10000));
  EXPECT_EQ(proc.got.load(), 42);
  // The first thread of a new pool has index 0.
  EXPECT_EQ(proc.index.load(), 0);
  pool.setLowPriority(true);
  pool.setStackSize(256 * 1024);
  RecordingJob job(&pool);
  EXPECT_EQ(pool.runJob(3, &job, nullptr, false), 0);
  EXPECT_EQ(job.ranIndexes.size(), 3u);
}

TEST(TUtilsThreadPool, WhenNoThreadCanBeStartedTheCallerRunsTheParts) {
  NoThreadsManager pool;
  RecordingJob job(&pool);
  std::string debug = captureDebug([&] { EXPECT_EQ(pool.runJob(3, &job, nullptr, false), 0); });
  std::sort(job.ranIndexes.begin(), job.ranIndexes.end());
  EXPECT_EQ(job.ranIndexes, (std::vector<int>{0, 1, 2}));
  // All three parts ran on the calling thread. startThread below has no such fallback and returns
  // -1.
  EXPECT_EQ(job.threads, std::set<int>{plat::currentThreadId()});
  EXPECT_NE(debug.find("Could not start a thread"), std::string::npos);
  Procedure proc(&pool);
  int data = 1;
  EXPECT_EQ(pool.startThread(&proc, &data), -1);
}

// The pool's list of threads holds ten in a block; the eleventh thread needs a new block. When that
// allocation fails the failure reaches the caller, and the pool stays usable from other threads:
// its lock is free again and the new thread's record is not lost.
TEST(TUtilsThreadPool, AFailedAllocationForANewThreadLeavesThePoolUsable) {
  // Keeps its thread occupied until released, so that the next startThread cannot reuse it.
  class Hold : public ThreadProcedure {
   public:
    void run(void* release) override {
      started.set();
      static_cast<plat::Event*>(release)->wait(20000);
    }
    plat::Event started;
  };
  class Once : public ThreadProcedure {
   public:
    void run(void* data) override {
      got = *static_cast<int*>(data);
      done.set();
    }
    std::atomic<int> got{0};
    plat::Event done;
  };
  // Everything the pool's threads touch outlives the pool, whose end joins them.
  plat::Event release(true, false);
  std::vector<std::unique_ptr<Hold>> holds;
  Once extra;
  int data = 7;
  WinThreadManager pool;
  for (int i = 0; i < 10; ++i) {
    holds.push_back(std::make_unique<Hold>());
    ASSERT_EQ(pool.startThread(holds.back().get(), &release), 0);
    // Each holder must be running before the next starts; after ten rounds all ten threads are
    // busy and the next call needs an eleventh.
    ASSERT_TRUE(holds.back()->started.wait(10000));
  }
  tFailingAllocations = 1;
  EXPECT_THROW(pool.startThread(&extra, &data), std::bad_alloc);
  // Disarms the counter in case the call made no allocation; otherwise a later, unrelated one on
  // this thread would fail.
  tFailingAllocations = 0;
  EXPECT_EQ(pool.workerCount(), 10);

  // The retry comes from another thread, since a lock that its holder may take again would not
  // block this one.
  std::thread other([&] { pool.startThread(&extra, &data); });
  const bool ran = extra.done.wait(10000);
  EXPECT_TRUE(ran) << "a second caller could not take a thread";
  // Joining a caller that is stuck on the lock would hang the test.
  if (ran) {
    other.join();
  } else {
    other.detach();  // it waits for the lock that the failed call kept
  }
  EXPECT_EQ(extra.got.load(), 7);
  // Lets the ten holders finish before the pool, declared last and so destroyed first, joins its
  // threads.
  release.set();
}

TEST(TUtilsThreadPool, TerminateAllWritesItsLifeEvents) {
  // The pool lives inside the action so that the output of its destructor is captured as well.
  std::string debug = captureDebug([] {
    WinThreadManager pool;
    pool.terminateAll(false);
  });
  EXPECT_NE(debug.find("[WinThreadManager] Constructor.\n"), std::string::npos);
  EXPECT_NE(debug.find("[WinThreadManager] Terminating 0 threads\n"), std::string::npos);
  EXPECT_NE(debug.find("[WinThreadManager] All threads terminated\n"), std::string::npos);
  EXPECT_NE(debug.find("[WinThreadManager] Destructor.\n"), std::string::npos);

  debug = captureDebug([] {
    WinThreadManager pool;
    WaitForAbortJob job;
    StoppingReporter stop;
    // Nothing calls terminateAll here, so the messages about the two threads come from the
    // destruction of the pool.
    pool.runJob(2, &job, &stop, false);
  });
  EXPECT_NE(debug.find("[WinThreadManager] Terminating 2 threads\n"), std::string::npos);
  EXPECT_NE(debug.find("[WinThreadManager] Thread is terminating\n"), std::string::npos);
}

TEST(TUtilsThreadPool, AThreadThatDoesNotEndInTimeIsLeftRunningAndEndsLater) {
  // A procedure still busy when its manager goes away: the manager reports it and leaves it
  // running; the thread ends on its own once the procedure returns.
  class Busy : public ThreadProcedure {
   public:
    void run(void*) override {
      started.set();
      release.wait(20000);
    }
    plat::Event started, release;
  } busy;
  // The detached thread may still be inside the capture when the test ends: it shares the record.
  struct Capture {
    std::mutex m;
    std::string text;
    plat::Event ended{true, false};
  };
  auto capture = std::make_shared<Capture>();
  plat::setDebugOutputCapture([capture](std::string_view t) {
    std::lock_guard<std::mutex> g(capture->m);
    capture->text.append(t);
    // Searches all the text so far, so the message is found even if it arrives in pieces.
    if (capture->text.find("Thread is terminating") != std::string::npos) capture->ended.set();
  });
  ThreadManager* pool = newThreadManager();
  ASSERT_EQ(pool->startThread(&busy, nullptr), 0);
  ASSERT_TRUE(busy.started.wait(10000));
  pool->terminateAll(true);
  deleteThreadManager(pool);
  {
    // The block gives the lock back before the procedure is released: the capture needs it to
    // record the thread's last message.
    std::lock_guard<std::mutex> g(capture->m);
    EXPECT_NE(capture->text.find(
                  "[WinThreadManager] Thread did not terminate for the timeout interval\n"),
              std::string::npos);
    EXPECT_EQ(capture->text.find("Thread is terminating"), std::string::npos);
  }
  busy.release.set();
  // Also keeps busy, a local of this test, alive until the detached thread has returned from its
  // procedure.
  EXPECT_TRUE(capture->ended.wait(10000));
  plat::setDebugOutputCapture(nullptr);
}

TEST(TUtilsThreadPool, ThreadsAreBoundToTheNodesOfAFakeTwoNodeTopology) {
  std::vector<int> cpus = plat::processCpus();
  if (cpus.size() < 2) GTEST_SKIP() << "needs two processors";
  // Splits the processors between two nodes: 0,1,2,3 become "0,1" and "2,3". With an odd number
  // the second node gets one more.
  size_t half = cpus.size() / 2;
  std::string a, b;
  for (size_t i = 0; i < cpus.size(); ++i) {
    std::string& list = i < half ? a : b;
    if (!list.empty()) list += ',';
    list += std::to_string(cpus[i]);
  }
  tutils_test::FakeNodes fake({a, b});
  WinThreadManager pool;
  BarrierJob job(&pool);
  int n = static_cast<int>(cpus.size()) + 2;  // wraps around to the first node
  pool.runJob(n, &job, nullptr, false);
  EXPECT_EQ(pool.nodeCount(), 2);
  EXPECT_EQ(pool.nodesWithProcessors(), 2);
  std::vector<int> first(cpus.begin(), cpus.begin() + static_cast<long>(half));
  std::vector<int> second(cpus.begin() + static_cast<long>(half), cpus.end());
  for (int i = 0; i < n; ++i) {
    // With four processors there are six parts; parts 4 and 5 fall on slots 0 and 1, so they
    // belong to the first node again. Each thread is bound to all processors of its node, not to
    // one.
    int slot = i % static_cast<int>(cpus.size());
    EXPECT_EQ(job.cpus[i], slot < static_cast<int>(half) ? first : second) << "thread " << i;
  }
}

TEST(TUtilsThreadPool, NoBindingWithAffinitySwitchedOff) {
  std::vector<int> cpus = plat::processCpus();
  if (cpus.size() < 2) GTEST_SKIP() << "needs two processors";
  tutils_test::FakeNodes fake({std::to_string(cpus[0]), std::to_string(cpus[1])});
  // Set only around the constructor, so the pool has to read it there.
  setenv("TARN_USE_THREAD_AFFINITY", "0", 1);
  WinThreadManager pool;
  unsetenv("TARN_USE_THREAD_AFFINITY");
  RecordingJob job(&pool);
  pool.runJob(2, &job, nullptr, false);
  EXPECT_EQ(pool.nodeCount(), 0);
  for (const auto& c : job.cpus) EXPECT_EQ(c.second, cpus);
}

TEST(TUtilsThreadPool, SeveralCallersShareOnePool) {
  WinThreadManager pool;
  std::vector<std::thread> callers;
  std::atomic<int> total{0};
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&] {
      for (int r = 0; r < 20; ++r) {
        // Each round has its own job, which dies at the end of the round, so no part may still be
        // running when runJob returns. Four callers with 20 rounds of 3 parts make 240.
        RecordingJob job(&pool);
        pool.runJob(3, &job, nullptr, false);
        total.fetch_add(static_cast<int>(job.ranIndexes.size()));
      }
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(total.load(), 4 * 20 * 3);
}
