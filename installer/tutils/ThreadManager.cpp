/*
 * Creates and deletes the WinThreadManager behind the pool interface, and derives thread counts
 * from a cached default and the processors open to the process.
 */
#include "tutils/ThreadManager.h"

#include <algorithm>

#include "plat/Threads.h"
#include "tutils/NumaTopology.h"
#include "tutils/WinThreadManager.h"

namespace TUtils {

void JobProgress::message(int, int, const char*, ...) {}

ThreadManager* newThreadManager() { return new WinThreadManager(); }

// The interface's destructor is protected, so deletion needs the concrete type; the pointer must
// come from newThreadManager.
void deleteThreadManager(ThreadManager* manager) { delete static_cast<WinThreadManager*>(manager); }

int defaultThreadCount() {
  // Computed once, on first use; the environment is read then.
  static const int count = computeDefaultThreadCount();
  return count;
}

int processThreadLimit() {
  int n = defaultThreadCount();
  std::vector<int> cpus = plat::processCpus();
  // An empty processor list leaves the default count instead of lowering it to 0.
  if (!cpus.empty()) n = std::min(n, static_cast<int>(cpus.size()));
  return n;
}

void setThreadName(const char* name) { plat::setCurrentThreadName(name); }

}  // namespace TUtils
