/*
 * Splits a list of definitions into contiguous index ranges and reads each range into its
 * templates, with one thread per non-empty range where threads can be had. Ranges share the lists
 * but no index, so two threads do not take the same template slot. The caller sets the list
 * pointers between splitting and start.
 */
#include "pim/ModelWorkers.h"

#include "plat/Threads.h"

#include <system_error>

namespace pim {

size_t workerCount() {
  const size_t processors = plat::processCpus().size();
  return processors > 2 ? processors - 1 : 1;
}

// With n = 10 and w = 4 the ranges are [0, 4), [4, 6), [6, 8) and [8, 10); with n = 3 and w = 8
// range 0 takes all three and the rest are empty.
std::vector<WorkerRange> splitWorkerRanges(size_t n, size_t w) {
  if (w == 0) w = 1;
  std::vector<WorkerRange> ranges(w);
  const size_t per = n / w;
  size_t at = 0;
  for (size_t k = 0; k < w; ++k) {
    ranges[k].first = at;
    at += per + (k == 0 ? n % w : 0);
    ranges[k].end = at;
    ranges[k].total = n;
  }
  return ranges;
}

void parseWorker(WorkerRange& range) {
  for (size_t i = range.first; i < range.end; ++i) {
    MeshTemplateRecord* meshTemplate = (*range.templates)[i];
    range.collector.meshTemplate = meshTemplate;
    const SUComponentDefinitionRef definition = (*range.definitions)[i];
    if (SUIsInvalid(definition)) continue;
    const SUEntityRef entity = SUComponentDefinitionToEntity(definition);
    int32_t id = 0;
    const bool haveId = SUEntityGetID(entity, &id) == SU_ERROR_NONE;
    // RB_INT2FIX only encodes the number in the VALUE, so no Ruby object is allocated on a worker
    // thread.
    if (haveId) meshTemplate->id = RB_INT2FIX(id);
    SUEntitiesRef entities = SU_INVALID;
    if (SUComponentDefinitionGetEntities(definition, &entities) != SU_ERROR_NONE) continue;
    const SUAttributeDictionaryRef tarnInfo = findAttributeDictionary(entity, "TarnInfo");
    collectFaces(range.collector, entities, nullptr, tarnInfo,
                 haveId ? findEditTransform(id) : nullptr);
  }
}

WorkerRun::WorkerRun(std::vector<WorkerRange>& ranges) : ranges_(ranges) {}

WorkerRun::~WorkerRun() { wait(); }

void WorkerRun::start() {
  for (WorkerRange& range : ranges_) {
    if (range.total == 0 || range.first == range.end) {
      done_.fetch_add(1);
      continue;
    }
    try {
      threads_.emplace_back([this, &range] {
        parseWorker(range);
        done_.fetch_add(1);
      });
    } catch (const std::system_error&) {
      parseWorker(range);
      done_.fetch_add(1);
    }
  }
}

size_t WorkerRun::wait() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  return done_.load();
}

}  // namespace pim
