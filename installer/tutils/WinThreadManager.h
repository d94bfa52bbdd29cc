// The thread pool: worker threads that stay alive between uses, each fed through its own message
// queue. A job's threads are spread over the machine's NUMA nodes when it has more than one.
//
// A thread cannot be terminated safely on this platform: a worker that does not end within 2000 ms
// of its terminate message is reported on the debugger output and left running, detached.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "plat/Events.h"
#include "tutils/CriticalSection.h"
#include "tutils/NumaTopology.h"
#include "tutils/SequencePool.h"
#include "tutils/ThreadManager.h"

namespace TUtils {

struct PoolThread;

// Messages of a pool thread's queue.
const int kMessageRunJob = 4096;
const int kMessageTerminate = 4097;
const int kMessageRunProcedure = 4098;

// States of a pool thread.
const int kThreadIdle = 0;
const int kThreadRunning = 1;
const int kThreadEnded = 2;
const int kThreadAssigned = 3;
const int kThreadCreated = 4;

// How long terminateAll waits for each thread.
const int kThreadTerminateWaitMs = 2000;

// The completion record of one job at a time.
struct JobCompletion {
  std::atomic<int> pending{0};         // threads of the job that have not finished
  std::unique_ptr<plat::Event> event;  // manual-reset, made on first use
  int inUse = 0;
};

class WinThreadManager : public ThreadManager {
 public:
  WinThreadManager();
  virtual ~WinThreadManager();
  WinThreadManager(const WinThreadManager&) = delete;
  WinThreadManager& operator=(const WinThreadManager&) = delete;

  void terminateAll(bool force) override;
  int runJob(int threads, MultiThreaded* job, JobProgress* reporter, bool reportProgress) override;
  void setLowPriority(bool low) override;
  int startThread(ThreadProcedure* procedure, void* data) override;
  void setStackSize(int bytes) override;
  int currentThreadIndex() override;

  // Threads created since the last terminateAll.
  int workerCount();
  // The node count (-1 until the first job), the nodes that have processors, and the node table.
  int nodeCount();
  int nodesWithProcessors();
  std::vector<NumaNode> nodes();

 protected:
  // Starts the system thread of a new worker; false when it cannot be started.
  virtual bool startWorker(PoolThread* thread);

 private:
  PoolThread* takeThread(JobProgress* reporter);
  void determineNodes();
  JobCompletion* takeCompletion(int threads);

  std::vector<NumaNode> nodes_;
  int nodesWithCpus_ = 0;
  int totalCpus_ = 0;
  int nodeCount_ = -1;
  bool affinity_ = true;
  SequencePool<PoolThread*> workers_{10};
  SequencePool<JobCompletion> completions_{10};
  CriticalSection lock_;
  std::atomic<int> lowPriority_{0};
  std::atomic<int> stackSize_{0};
  bool threadsLeftRunning_ = false;
};

}  // namespace TUtils
