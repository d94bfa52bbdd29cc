// Test program: runs one job on the default number of pool threads and prints
// "default=<count> ran=<parts> distinct=<indexes>".
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "tutils/ThreadManager.h"

namespace {

class Probe : public TUtils::MultiThreaded {
 public:
  void run(std::atomic<int>*, std::atomic<int>*, int index, int) override {
    std::lock_guard<std::mutex> g(lock);
    indexes.insert(index);
    ++ran;
  }
  std::mutex lock;
  std::set<int> indexes;
  int ran = 0;
};

}  // namespace

int main() {
  TUtils::ThreadManager* pool = TUtils::newThreadManager();
  Probe job;
  pool->runJob(0, &job, nullptr, false);
  TUtils::deleteThreadManager(pool);
  std::printf("default=%d ran=%d distinct=%d\n", TUtils::defaultThreadCount(), job.ran,
              static_cast<int>(job.indexes.size()));
  return 0;
}
