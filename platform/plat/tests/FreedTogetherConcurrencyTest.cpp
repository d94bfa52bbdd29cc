// Files deleted from several threads at once while one FreedTogether lives: each is handed over
// once, every name is gone, and the drain leaves nothing held.
#include "plat/FreedTogether.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

constexpr int kThreads = 8;
constexpr int kFilesEach = 150;

// The dash keeps names apart: thread 1 with file 11 gives t1-11, thread 11 with file 1 gives
// t11-1.
std::string fileOf(int thread, int file) {
  return "C:\\d\\t" + std::to_string(thread) + "-" + std::to_string(file);
}

TEST(PlatFreedTogetherConcurrency, FilesDeletedFromManyThreadsAreAllReleased) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_TRUE(plat::createDirectory("C:\\d"));
  for (int t = 0; t < kThreads; ++t) {
    for (int f = 0; f < kFilesEach; ++f) std::ofstream(plat::toHostPath(fileOf(t, f))) << "x";
  }
  // Made after the files and before the threads, so that every deletion falls within its life and
  // the count can be exact.
  plat::FreedTogether freed;
  std::vector<std::thread> threads;
  // Each thread adds only to its own element, so no lock is needed, and the joins make the values
  // visible to the checks.
  std::vector<int> removed(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &removed] {
      for (int f = 0; f < kFilesEach; ++f) removed[t] += plat::removeFile(fileOf(t, f)) ? 1 : 0;
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Drained only after the joins, when no thread can hand over another file. The count expected is
  // 8 * 150 = 1200.
  freed.drain();
  EXPECT_EQ(freed.handedOver(), static_cast<size_t>(kThreads * kFilesEach));
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(removed[t], kFilesEach);
    for (int f = 0; f < kFilesEach; ++f) {
      struct stat st;
      EXPECT_NE(::lstat(plat::toHostPath(fileOf(t, f)).c_str(), &st), 0);
    }
  }
}

}  // namespace
