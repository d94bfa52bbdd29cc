/*
 * Keeps a pool of reusable worker threads that run either the numbered parts of a job or a single
 * procedure. A caller claims an idle worker or starts a new one, fills in its fields and posts a
 * message; the worker takes it from its queue, runs the work and becomes idle again. runJob blocks
 * until a shared completion record has counted down to 0, whereas startThread returns once the
 * message is posted. The manager's lock guards the lists of workers and records, each worker's
 * queue has its own lock, and worker states are atomic because workers change them without the
 * manager's lock.
 */
#include "tutils/WinThreadManager.h"

#include <mutex>
#include <new>

#include "plat/Time.h"
#include "tutils/Diagnostics.h"
#include "plat/Threads.h"
#include "tutils/Memory.h"

namespace TUtils {

namespace {

// A record is linked through `next` either into the queue or into the free list, never both.
struct ThreadMessage {
  int type = 0;
  ThreadMessage* next = nullptr;
};

}  // namespace

// One worker thread. Allocated on a 128-byte boundary; freed with its last reference (the manager's
// and the thread's own).
struct PoolThread {
  MultiThreaded* job = nullptr;
  std::atomic<int>* abort = nullptr;
  std::atomic<int> progress{0};
  int index = 0;
  std::atomic<int> state{kThreadIdle};
  uint64_t handle = 0;
  bool started = false;
  JobCompletion* completion = nullptr;
  int count = 0;
  WinThreadManager* manager = nullptr;
  ThreadProcedure* procedure = nullptr;
  void* data = nullptr;
  bool lowPriority = false;
  // The message queue: first in, first out, with a free list of used records.
  SequencePool<ThreadMessage> messages{100};
  ThreadMessage* head = nullptr;
  ThreadMessage* tail = nullptr;
  ThreadMessage* freeList = nullptr;
  int queued = 0;
  plat::Event wake{false, false};
  CriticalSection queueLock;
  std::atomic<int> refs{1};
};

namespace {

// Set by workerMain for its own thread and null on threads outside the pools; currentThreadIndex
// depends on it.
thread_local PoolThread* t_current = nullptr;

PoolThread* newPoolThread() {
  void* block = alignedAlloc(sizeof(PoolThread));
  if (!block) throw std::bad_alloc();
  PoolThread* t = new (block) PoolThread();
  t->queueLock.init();
  return t;
}

// fetch_sub gives the count before the decrement, so 1 means this was the last reference. The
// object was built by placement new in an aligned block, hence the explicit destructor call and
// alignedFree instead of delete.
void releaseThread(PoolThread* t) {
  if (t->refs.fetch_sub(1) == 1) {
    t->~PoolThread();
    alignedFree(t);
  }
}

// Reuses a spent record before taking one from the pool. The event is set after the message is
// linked, so a woken worker finds it.
void post(PoolThread* t, int type) {
  t->queueLock.lock();
  ThreadMessage* m = t->freeList;
  if (m) {
    t->freeList = m->next;
  } else {
    m = t->messages.alloc();
  }
  m->type = type;
  m->next = nullptr;
  if (t->tail) {
    t->tail->next = m;
  } else {
    t->head = m;
  }
  t->tail = m;
  ++t->queued;
  t->queueLock.unlock();
  t->wake.set();
}

int nextMessage(PoolThread* t) {
  for (;;) {
    t->queueLock.lock();
    if (!t->head) {
      // The reset happens under the queue lock, so it cannot wipe out the signal for a message
      // linked later: post sets the event only after its own turn with the lock. A signal left
      // from a message already taken merely causes one more look at the queue.
      t->wake.reset();
      t->queueLock.unlock();
      t->wake.wait();
      continue;
    }
    ThreadMessage* m = t->head;
    t->head = m->next;
    if (!t->head) t->tail = nullptr;
    // The record is free from here on, but its type can still be read because post needs the same
    // lock to reuse it.
    m->next = t->freeList;
    t->freeList = m;
    --t->queued;
    int type = m->type;
    t->queueLock.unlock();
    return type;
  }
}

void* workerMain(void* arg) {
  PoolThread* t = static_cast<PoolThread*>(arg);
  t_current = t;
  // Leaving kThreadCreated is what ends the waiting loop in takeThread.
  t->state.store(kThreadAssigned);
  // Remembers the priority this thread has now, so that it is changed only when the next piece of
  // work wants the other one.
  bool lowApplied = false;
  for (;;) {
    int type = nextMessage(t);
    if (type == kMessageRunJob || type == kMessageRunProcedure) {
      t->state.store(kThreadRunning);
      if (t->lowPriority != lowApplied) {
        plat::setCurrentThreadLowPriority(t->lowPriority);
        lowApplied = t->lowPriority;
      }
    }
    if (type == kMessageRunJob) {
      MultiThreaded* job = t->job;
      JobCompletion* completion = t->completion;
      // A part that finds the job aborted is skipped but still counted below, otherwise runJob
      // would wait forever.
      if (t->abort->load() == 0) {
        if (const char* name = job->threadName()) setThreadName(name);
        job->run(t->abort, &t->progress, t->index, t->count);
      }
      // The thread is idle before the job counts it done, so that the job's caller finds it free
      // again; from here on only the locals are used, and nothing of the job once the count is 0.
      t->state.store(kThreadIdle);
      if (completion->pending.fetch_sub(1) == 1) completion->event->set();
    } else if (type == kMessageRunProcedure) {
      if (const char* name = t->procedure->threadName()) setThreadName(name);
      t->procedure->run(t->data);
      t->state.store(kThreadIdle);
    } else if (type == kMessageTerminate) {
      debugPrint("[WinThreadManager] Terminating thread %i\n", t->index);
      t->state.store(kThreadEnded);
      t_current = nullptr;
      // Gives up the thread's own reference; terminateAll may already have dropped the other one,
      // so t must not be used after this.
      releaseThread(t);
      debugPrint("[WinThreadManager] Thread is terminating\n");
      return nullptr;
    }
  }
}

}  // namespace

WinThreadManager::WinThreadManager() {
  lock_.initPlain();
  debugPrint("[WinThreadManager] Constructor.\n");
  affinity_ = threadAffinityEnabled();
}

WinThreadManager::~WinThreadManager() {
  debugPrint("[WinThreadManager] Destructor.\n");
  terminateAll(false);
  if (threadsLeftRunning_) {
    // A thread left running may still finish a job and signal its completion record: the records
    // are left allocated rather than freed under it.
    completions_.init(10);
  }
  lock_.destroy();
}

bool WinThreadManager::startWorker(PoolThread* thread) {
  int error = 0;
  size_t stack = static_cast<size_t>(stackSize_.load() > 0 ? stackSize_.load() : 0);
  return plat::startThread(workerMain, thread, stack, &thread->handle, &error);
}

// Returns a worker already claimed for the caller, or null when a new thread could not be started.
// The compare-and-exchange claims an idle worker in one step.
PoolThread* WinThreadManager::takeThread(JobProgress* reporter) {
  PoolThread* t = nullptr;
  {
    // Held until the new thread is in the list; a failed allocation leaves through the guard.
    std::lock_guard<CriticalSection> guard(lock_);
    workers_.startIteration();
    while (PoolThread** p = workers_.nextElement()) {
      int expected = kThreadIdle;
      if ((*p)->state.compare_exchange_strong(expected, kThreadAssigned)) return *p;
    }
    t = newPoolThread();
    try {
      *workers_.alloc() = t;
    } catch (...) {
      releaseThread(t);  // not in the list: nobody else would free it
      throw;
    }
    t->manager = this;
    // A new PoolThread begins as idle, so this must be stored before the guard is released or
    // another caller could claim it. It also has to precede the start, since the worker then
    // stores its own state.
    t->state.store(kThreadCreated);
    t->refs.store(2);  // the manager's reference and the thread's own, taken before it runs
  }
  if (!startWorker(t)) {
    // The thread never ran, so its reference is returned here; the manager's stays until
    // terminateAll.
    t->refs.fetch_sub(1);
    t->state.store(kThreadEnded);  // never taken again
    debugPrint("[WinThreadManager] Could not start a thread\n");
    return nullptr;
  }
  t->started = true;
  if (reporter && reporter->mustPumpMessages()) {
    while (t->state.load() == kThreadCreated) {
      reporter->pumpMessages();
      plat::sleepMs(1);
    }
  }
  return t;
}

void WinThreadManager::determineNodes() {
  std::lock_guard<CriticalSection> guard(lock_);
  // The nodes are determined once; without affinity the list stays empty and the count becomes 0.
  if (nodeCount_ >= 0) return;
  nodes_.clear();
  nodesWithCpus_ = 0;
  totalCpus_ = 0;
  if (affinity_) nodes_ = numaNodesForProcess(&nodesWithCpus_, &totalCpus_);
  nodeCount_ = static_cast<int>(nodes_.size());
}

// Reuses a record that no job holds, so its event is created only once.
JobCompletion* WinThreadManager::takeCompletion(int threads) {
  std::lock_guard<CriticalSection> guard(lock_);
  JobCompletion* c = nullptr;
  completions_.startIteration();
  while (JobCompletion* e = completions_.nextElement()) {
    if (!e->inUse) {
      c = e;
      break;
    }
  }
  if (!c) c = completions_.alloc();
  c->inUse = 1;
  if (c->pending.load() <= 0) {
    if (!c->event) c->event.reset(new plat::Event(true, false));
    c->pending.store(threads);
    c->event->reset();
  }
  return c;
}

int WinThreadManager::runJob(int threads, MultiThreaded* job, JobProgress* reporter,
                             bool reportProgress) {
  if (!job) return 0;
  job->progress.store(0);
  job->abort.store(0);
  int n = threads > 0 ? threads : defaultThreadCount();
  if (reporter) {
    reporter->message(0, 30000, "Setting up %i thread(s)\n", n);
    reporter->start();
  }
  determineNodes();
  // The count covers all n parts before the first is posted, so it cannot reach 0 while later
  // parts are still being handed out.
  JobCompletion* completion = takeCompletion(n);

  std::vector<int> plan;
  std::vector<NumaNode> nodes;
  {
    // Copied under the lock so that the loop below can use them without holding it.
    std::lock_guard<CriticalSection> guard(lock_);
    if (nodesWithCpus_ > 1) {
      plan = numaBindingPlan(nodes_, totalCpus_, n);
      nodes = nodes_;
    }
  }
  std::vector<PoolThread*> taken;
  std::vector<int> notStarted;
  for (int i = 0; i < n; ++i) {
    PoolThread* t = takeThread(reporter);
    if (!t) {
      notStarted.push_back(i);
      continue;
    }
    // Everything the worker reads is filled in before post; the queue lock taken there and in
    // nextMessage makes these writes visible to it.
    t->job = job;
    t->abort = &job->abort;
    t->progress.store(0);
    t->completion = completion;
    t->count = n;
    t->index = i;
    t->procedure = nullptr;
    t->data = nullptr;
    t->lowPriority = lowPriority_.load() != 0;
    if (!plan.empty() && plan[static_cast<size_t>(i)] >= 0 &&
        !plat::setThreadCpus(t->handle,
                             nodes[static_cast<size_t>(plan[static_cast<size_t>(i)])].cpus))
      debugPrint("[WinThreadManager] Could not bind thread %i to node %i\n", i,
                 plan[static_cast<size_t>(i)]);
    taken.push_back(t);
    post(t, kMessageRunJob);
  }
  // A part whose thread could not be started runs here, so that the job still completes.
  for (int i : notStarted) {
    debugPrint("[WinThreadManager] Running part %i of the job on the calling thread\n", i);
    // The reporting loop sums only the workers in `taken`, so the progress of a part run here is
    // added to the job's own counter. With 10 there and workers at 5 and 7, the reporter gets 22.
    std::atomic<int> ownProgress{0};
    if (job->abort.load() == 0) job->run(&job->abort, &ownProgress, i, n);
    job->progress.fetch_add(ownProgress.load());
    if (completion->pending.fetch_sub(1) == 1) completion->event->set();
  }

  // Wait until every part has ended; the event only wakes the wait, the count decides.
  while (completion->pending.load() > 0) {
    bool signalled = completion->event->wait(200);
    if (signalled) {
      completion->event->reset();
      continue;
    }
    // The reporter is served only when a wait ends without a signal.
    if (!reporter) continue;
    if (reporter->mustPumpMessages()) reporter->pumpMessages();
    if (reportProgress) {
      int sum = job->progress.load();
      for (PoolThread* t : taken) sum += t->progress.load();
      reporter->setProgress(sum);
    }
    // The value stored here is also what runJob returns; running parts see it through the abort
    // pointer they were given.
    if (int stop = reporter->shouldStop()) job->abort.store(stop);
  }
  {
    std::lock_guard<CriticalSection> guard(lock_);
    // The last worker sets the event after its decrement, so that signal may reach the next job
    // using this record; its loop then just checks the count and waits on.
    completion->inUse = 0;
  }
  if (reporter) {
    reporter->end();
    reporter->message(0, 30000, "Threads completed\n");
    if (reporter->mustPumpMessages()) reporter->pumpMessages();
  }
  return job->abort.load();
}

void WinThreadManager::setLowPriority(bool low) { lowPriority_.store(low ? 1 : 0); }

// Nobody waits for the procedure, so it and its data must stay valid until the worker has finished
// with them. The result only tells whether a worker was found.
int WinThreadManager::startThread(ThreadProcedure* procedure, void* data) {
  if (!procedure) return -1;
  PoolThread* t = takeThread(nullptr);
  if (!t) {
    debugPrint("[WinThreadManager] No thread could be started for a procedure\n");
    return -1;
  }
  t->procedure = procedure;
  t->data = data;
  t->job = nullptr;
  t->abort = nullptr;
  t->completion = nullptr;
  t->progress.store(0);
  t->count = 1;
  t->index = 0;
  t->lowPriority = lowPriority_.load() != 0;
  // A reused worker may still be bound to one node by an earlier job, so it is given all
  // processors of the process again.
  std::vector<int> cpus = plat::processCpus();
  if (!cpus.empty()) plat::setThreadCpus(t->handle, cpus);
  post(t, kMessageRunProcedure);
  return 0;
}

void WinThreadManager::setStackSize(int bytes) { stackSize_.store(bytes > 0 ? bytes : 0); }

int WinThreadManager::currentThreadIndex() {
  PoolThread* t = t_current;
  // Workers of another manager get -1; an idle worker keeps the index of its last work.
  return t && t->manager == this ? t->index : -1;
}

void WinThreadManager::terminateAll(bool force) {
  // Works on a copy of the list, so the lock is not held during the waits.
  std::vector<PoolThread*> list;
  {
    std::lock_guard<CriticalSection> guard(lock_);
    workers_.startIteration();
    while (PoolThread** p = workers_.nextElement()) list.push_back(*p);
  }
  debugPrint("[WinThreadManager] Terminating %i threads\n", static_cast<int>(list.size()));
  // Every thread is asked first, so that they end together rather than one after another.
  for (PoolThread* t : list) post(t, kMessageTerminate);
  for (PoolThread* t : list) {
    debugPrint("[WinThreadManager] Waiting for thread %i to end\n", t->index);
    // The time limit starts anew for each thread when its turn comes. A worker that failed to
    // start is already in kThreadEnded, so it is neither waited for nor joined.
    uint64_t start = plat::tickCount();
    while (t->state.load() != kThreadEnded && plat::tickCount() - start < kThreadTerminateWaitMs)
      plat::sleepMs(1);
    if (t->state.load() != kThreadEnded) {
      debugPrint("[WinThreadManager] Thread did not terminate for the timeout interval\n");
      if (force)
        debugPrint(
            "[WinThreadManager] A thread cannot be terminated safely here: it is left running, "
            "detached\n");
      // The running thread still holds its own reference, so its PoolThread outlives the release
      // below.
      if (t->started) plat::detachThread(t->handle);
      threadsLeftRunning_ = true;
    } else if (t->started) {
      plat::joinThread(t->handle);
    }
    releaseThread(t);
  }
  {
    std::lock_guard<CriticalSection> guard(lock_);
    workers_.clear();
    // Records are kept while a job holds one or a thread was left running, since either may still
    // be using them.
    bool busy = threadsLeftRunning_;
    completions_.startIteration();
    while (JobCompletion* c = completions_.nextElement())
      if (c->inUse) busy = true;
    if (!busy) completions_.clear();
  }
  debugPrint("[WinThreadManager] All threads terminated\n");
}

int WinThreadManager::workerCount() {
  std::lock_guard<CriticalSection> guard(lock_);
  // Includes workers whose thread could not be started, as takeThread leaves them in the list.
  return workers_.count();
}

int WinThreadManager::nodeCount() {
  std::lock_guard<CriticalSection> guard(lock_);
  return nodeCount_;
}

int WinThreadManager::nodesWithProcessors() {
  std::lock_guard<CriticalSection> guard(lock_);
  return nodesWithCpus_;
}

std::vector<NumaNode> WinThreadManager::nodes() {
  std::lock_guard<CriticalSection> guard(lock_);
  // The copy is made while the guard is held, so the caller can use it without the lock.
  return nodes_;
}

}  // namespace TUtils
