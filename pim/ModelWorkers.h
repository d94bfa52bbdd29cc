// The worker threads of the model traversal: the definitions that the C API road reads are split
// into one contiguous range per worker; each worker reads its definitions into their templates
// with a FaceCollector of its own. Workers make no Ruby call and create no Ruby object; they write
// only into their own templates' records and collector.
//
// The definition and template lists and the edit transforms are shared and read-only while workers
// run. The thread that starts the workers must wait for them (wait(), or the destructor) before it
// touches their templates or lets the lists go.
#pragma once

#include "pim/FaceCollector.h"

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace pim {

struct WorkerRange {
  size_t first = 0;  // inclusive
  size_t end = 0;    // exclusive
  size_t total = 0;  // number of worker definitions
  SUModelRef model = SU_INVALID;
  const std::vector<SUComponentDefinitionRef>* definitions = nullptr;
  const std::vector<MeshTemplateRecord*>* templates = nullptr;  // template i of definition i
  FaceCollector collector;
};

// The number of workers: the machine's processors minus one when that is above 1, otherwise 1.
size_t workerCount();

// The w ranges of n definitions: with per = n / w, range 0 covers [0, per + n % w), range k
// (k from 1 to w - 1) the per indices after range k - 1.
std::vector<WorkerRange> splitWorkerRanges(size_t n, size_t w);

// The body of a worker: each definition of the range into its template (C API road); a null
// definition is skipped; a definition whose id cannot be read keeps the template's id.
void parseWorker(WorkerRange& range);

// One run of workers over the ranges (borrowed until wait returns). Empty ranges count as done at
// once; the others run on threads of their own (on the calling thread, in start, when no thread can
// be started).
class WorkerRun {
 public:
  explicit WorkerRun(std::vector<WorkerRange>& ranges);
  ~WorkerRun();  // waits
  WorkerRun(const WorkerRun&) = delete;
  WorkerRun& operator=(const WorkerRun&) = delete;

  void start();
  // Waits until every range is done; the number of ranges done.
  size_t wait();

 private:
  std::vector<WorkerRange>& ranges_;
  std::vector<std::thread> threads_;
  std::atomic<size_t> done_{0};
};

}  // namespace pim
