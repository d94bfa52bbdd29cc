/*
 * Keeps a queue of tasks and timers for each thread that uses it, reached by its owner through a
 * thread-local holder and by other threads through a registry of thread and timer ids. Each queue
 * has its own mutex, and its one condition variable serves both the sleeping owner and threads
 * waiting in killTimer. The registry's lock and a queue's lock are not held together, and tasks
 * and callbacks run with neither held, so they may post, set timers or pump again.
 */
#include "plat/MessageQueue.h"

#include "plat/Errors.h"
#include "plat/Events.h"
#include "plat/Threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// One timer. It outlives its entry in the queue's map while a call of its callback runs, so that
// killTimer can wait for that call to end.
struct TimerState {
  std::chrono::milliseconds interval{1};
  Clock::time_point due;
  QueuedTask callback;
  int running = 0;  // calls of the callback in progress (nested pumps may start more than one)
};

// The mutex guards the fields below it; threadId is set before the queue enters the registry and
// does not change. Shared ownership keeps the queue alive for a thread that looked it up just as
// its owner ends.
struct ThreadQueue {
  int threadId = 0;
  std::mutex m;
  std::condition_variable cv;
  std::deque<QueuedTask> tasks;
  std::map<uint64_t, std::shared_ptr<TimerState>> timers;
  bool woken = false;
  bool closed = false;
};

// Every live queue by thread id, and the queue of every live timer. Never destroyed, so that
// threads still pumping while the process exits find it intact.
struct QueueRegistry {
  std::mutex m;
  std::unordered_map<int, std::shared_ptr<ThreadQueue>> byThread;
  std::unordered_map<uint64_t, std::weak_ptr<ThreadQueue>> timerOwners;
};

QueueRegistry& registry() {
  static QueueRegistry* instance = new QueueRegistry;
  return *instance;
}

std::atomic<uint64_t> nextTimerId{1};

// The calling thread's queue; it leaves the registry when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;

  // Closes the queue first and then takes it out of the registry: a poster that found the queue
  // before its removal sees closed and fails instead of adding a task nobody would run.
  ~QueueHolder() {
    if (!queue) return;
    std::vector<uint64_t> timerIds;
    std::deque<QueuedTask> dropped;
    std::map<uint64_t, std::shared_ptr<TimerState>> droppedTimers;
    {
      std::lock_guard<std::mutex> lock(queue->m);
      queue->closed = true;
      // Swapped into locals declared before the registry lock, so the callables are destroyed
      // after both locks are released; their destructors may run code of their own.
      dropped.swap(queue->tasks);
      droppedTimers.swap(queue->timers);
    }
    QueueRegistry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.m);
    auto it = reg.byThread.find(queue->threadId);
    // Erases the entry only while it still points to this queue, leaving alone another one
    // registered under the same id.
    if (it != reg.byThread.end() && it->second == queue) reg.byThread.erase(it);
    for (auto& entry : droppedTimers) reg.timerOwners.erase(entry.first);
  }
};

thread_local QueueHolder currentHolder;

ThreadQueue& currentQueue() {
  if (!currentHolder.queue) {
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = currentThreadId();
    QueueRegistry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.m);
    reg.byThread[queue->threadId] = queue;
    currentHolder.queue = std::move(queue);
  }
  return *currentHolder.queue;
}

std::shared_ptr<ThreadQueue> queueOfThread(int threadId) {
  QueueRegistry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.m);
  auto it = reg.byThread.find(threadId);
  if (it == reg.byThread.end()) return nullptr;
  return it->second;
}

// The timer that fires next (earliest due), or null; the queue's lock is held.
std::shared_ptr<TimerState> nextTimer(const ThreadQueue& queue) {
  std::shared_ptr<TimerState> best;
  for (auto& entry : queue.timers) {
    // On equal due times the lower id wins, because the map is walked in id order and the
    // comparison is strict.
    if (!best || entry.second->due < best->due) best = entry.second;
  }
  return best;
}

// The largest time point stands for no limit; msUntil turns it back into INFINITE.
Clock::time_point deadlineAfter(Clock::time_point start, uint32_t timeoutMs) {
  if (timeoutMs == INFINITE) return Clock::time_point::max();
  return start + std::chrono::milliseconds(timeoutMs);
}

// Milliseconds left until the deadline, rounded up so that a wait never ends early.
uint32_t msUntil(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return INFINITE;
  auto now = Clock::now();
  if (deadline <= now) return 0;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  // Capped one below INFINITE, so that a finite wait is not taken for an endless one.
  return static_cast<uint32_t>(std::min<long long>(left, INFINITE - 1));
}

}  // namespace

int ensureThreadQueue() { return currentQueue().threadId; }

bool postThreadTask(int threadId, QueuedTask task) {
  if (!task) {
    setLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  auto queue = queueOfThread(threadId);
  if (!queue) {
    setLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(queue->m);
    if (queue->closed) {
      setLastError(ERROR_INVALID_THREAD_ID);
      return false;
    }
    queue->tasks.push_back(std::move(task));
  }
  queue->cv.notify_all();
  return true;
}

bool wakeThread(int threadId) {
  auto queue = queueOfThread(threadId);
  if (!queue) {
    setLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(queue->m);
    // Set under the queue's lock, so the wake-up cannot fall between the owner's check of the flag
    // and its going to sleep.
    queue->woken = true;
  }
  queue->cv.notify_all();
  return true;
}

uint64_t setTimer(uint32_t intervalMs, QueuedTask callback) {
  if (!callback) {
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ThreadQueue& queue = currentQueue();
  auto timer = std::make_shared<TimerState>();
  // An interval of 0 would leave the timer due again at once after each firing, so it is raised to
  // 1.
  timer->interval = std::chrono::milliseconds(std::max<uint32_t>(intervalMs, 1));
  timer->due = Clock::now() + timer->interval;
  timer->callback = std::move(callback);
  uint64_t id = nextTimerId.fetch_add(1);
  {
    QueueRegistry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.m);
    reg.timerOwners[id] = currentHolder.queue;
  }
  std::lock_guard<std::mutex> lock(queue.m);
  queue.timers[id] = std::move(timer);
  return id;
}

// Removing the owner entry decides which caller stops the timer; a second call with the same id
// finds nothing and fails. The weak pointer comes back empty when the owning thread's queue is
// gone, which gives the same error.
bool killTimer(uint64_t timerId) {
  std::shared_ptr<ThreadQueue> queue;
  {
    QueueRegistry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.m);
    auto it = reg.timerOwners.find(timerId);
    if (it != reg.timerOwners.end()) {
      queue = it->second.lock();
      reg.timerOwners.erase(it);
    }
  }
  if (!queue) {
    setLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::unique_lock<std::mutex> lock(queue->m);
  auto it = queue->timers.find(timerId);
  if (it == queue->timers.end()) {
    setLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Holding the state here keeps the running count readable after the map entry is erased.
  std::shared_ptr<TimerState> timer = std::move(it->second);
  queue->timers.erase(it);
  // From another thread, a call already running finishes before we return; the owner thread itself
  // (inside the callback) cannot wait for its own call.
  if (queue->threadId != currentThreadId()) {
    queue->cv.wait(lock, [&] { return timer->running == 0; });
  }
  return true;
}

bool peekAndDispatchMessage() {
  ThreadQueue& queue = currentQueue();
  std::unique_lock<std::mutex> lock(queue.m);
  if (!queue.tasks.empty()) {
    QueuedTask task = std::move(queue.tasks.front());
    queue.tasks.pop_front();
    lock.unlock();
    task();
    return true;
  }
  auto timer = nextTimer(queue);
  auto now = Clock::now();
  if (!timer || timer->due > now) return false;
  // Moved on before the callback runs, so a pump nested inside it does not find the same firing
  // still due. It counts from now, not from the missed time: a 100 ms timer due at 1000 but pumped
  // at 1350 fires once and is next due at 1450.
  timer->due = now + timer->interval;
  // Counted before the lock is released, so that killTimer on another thread sees the call and
  // waits for it.
  ++timer->running;
  lock.unlock();
  // Lowers the count even if the callback throws; otherwise a killTimer waiting on another thread
  // would not return. The local shared pointer keeps the callback alive when it kills its own
  // timer.
  struct RunningGuard {
    ThreadQueue& queue;
    TimerState& timer;
    ~RunningGuard() {
      {
        std::lock_guard<std::mutex> guard(queue.m);
        --timer.running;
      }
      queue.cv.notify_all();
    }
  } guard{queue, *timer};
  timer->callback();
  return true;
}

bool waitForMessage(uint32_t timeoutMs) {
  ThreadQueue& queue = currentQueue();
  auto deadline = deadlineAfter(Clock::now(), timeoutMs);
  std::unique_lock<std::mutex> lock(queue.m);
  // The conditions are checked again after each sleep, since the variable is also notified when a
  // callback ends and may wake for no reason.
  for (;;) {
    if (queue.woken) {
      queue.woken = false;
      return true;
    }
    if (!queue.tasks.empty()) return true;
    auto timer = nextTimer(queue);
    auto now = Clock::now();
    if (timer && timer->due <= now) return true;
    if (now >= deadline) return false;
    // Sleeps only to the nearer of the next timer and the deadline; a timer that comes first makes
    // the next round return true.
    auto until = timer ? std::min(timer->due, deadline) : deadline;
    if (until == Clock::time_point::max()) {
      queue.cv.wait(lock);
    } else {
      queue.cv.wait_until(lock, until);
    }
  }
}

bool pumpMessagesUntil(uint32_t timeoutMs, const std::function<bool()>& done) {
  auto deadline = deadlineAfter(Clock::now(), timeoutMs);
  for (;;) {
    if (done()) return true;
    bool dispatched = peekAndDispatchMessage();
    uint32_t left = msUntil(deadline);
    // Time is checked after the dispatch, so a time-out of 0 still runs one waiting message, and
    // done() is asked once more in case that message made it true.
    if (left == 0) return done();
    if (!dispatched) waitForMessage(left);
  }
}

}  // namespace plat
