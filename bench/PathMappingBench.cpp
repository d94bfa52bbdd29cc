// Mapping Windows paths to host paths (plat::toHostPath): paths on the machine's drive C:, whose
// known folders are prepared once per machine root, beside paths on Z: (the host's own file system,
// no machine folders involved), on one thread and on eight, at 10 000, 100 000 and 1 000 000 calls.
// The four run in rounds (Rounds.h): 7 after an untimed one, the first of a round moving one place
// on each time. Prints the time per call, the median of the per-round ratios with their spread,
// the per-call growth and the peak memory.
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <benchmark/benchmark.h>

#include "Rounds.h"

#include <string>
#include <thread>
#include <vector>

namespace {

const std::vector<long> kCalls = {10000, 100000, 1000000};
constexpr int kRounds = 7;

const char* const kDriveC[] = {
    "C:\\Program Files\\Tarn\\bin\\tarn.dll",
    "C:\\Users\\Public\\Documents\\scenes\\..\\materials\\wood.tnmat",
    "c:/ProgramData/Tarn/cache/thumbs/0001.png",
};
const char* const kDriveZ[] = {
    "Z:\\usr\\share\\tarn\\bin\\tarn.dll",
    "Z:\\home\\user\\Documents\\scenes\\..\\materials\\wood.tnmat",
    "z:/var/cache/tarn/thumbs/0001.png",
};

// Maps `calls` paths spread over `threads` threads; returns the seconds taken.
double mapPaths(const char* const (&paths)[3], long calls, int threads) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&paths, calls, threads] {
      size_t total = 0;
      for (long i = 0; i < calls / threads; ++i) total += plat::toHostPath(paths[i % 3]).size();
      benchmark::DoNotOptimize(total);
    });
  }
  for (auto& worker : workers) worker.join();
  return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  plat::testing::ScopedMachineRoot root;
  plat::toHostPath(kDriveC[0]);  // the machine's folders are prepared before the clock starts
  printRoundsNote("C:\\ and Z:\\ paths mapped on 1 and 8 threads", kRounds);
  SizedResults bySize;
  for (long n : firstSizes(kCalls, sizesToRun(argc, argv))) {
    Rounds rounds(kRounds);
    rounds.add("C 1", [n] { return mapPaths(kDriveC, n, 1); });
    rounds.add("Z 1", [n] { return mapPaths(kDriveZ, n, 1); });
    rounds.add("C 8", [n] { return mapPaths(kDriveC, n, 8); });
    rounds.add("Z 8", [n] { return mapPaths(kDriveZ, n, 8); });
    if (!runAtSize("bench_path_mapping", "paths", n, rounds, bySize)) return 1;
  }
  printPaired("C:\\ paths mapped on 1 thread", "call", bySize, "C 1", "Z 1",
              "Z:\\ paths on 1 thread");
  printPaired("C:\\ paths mapped on 8 threads (wall time per call)", "call", bySize, "C 8", "Z 8",
              "Z:\\ paths on 8 threads");
  if (!bySize.empty()) {
    std::printf("  C:\\ paths at %ld calls, 8 threads against 1 (calls per second): ",
                bySize.rbegin()->first);
    printRatio(bySize.rbegin()->second.ratio("C 1", "C 8"));
    std::printf("\n");
  }
  printPeakMemory("bench_path_mapping");
  return 0;
}
