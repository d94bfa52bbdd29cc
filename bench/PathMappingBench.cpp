// Mapping Windows paths to host paths (plat::toHostPath): paths on the machine's drive C:, whose
// known folders are prepared once per machine root, beside paths on Z: (the host's own file system,
// no machine folders involved), on one thread and on eight, at 10 000, 100 000 and 1 000 000 calls.
// Prints the time per call, the ratio, the per-call growth and the peak memory.
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <string>
#include <thread>
#include <vector>

namespace {

const std::vector<long> kCalls = {10000, 100000, 1000000};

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

template <int Threads, bool DriveC>
void BM_Map(benchmark::State& state) {
  plat::testing::ScopedMachineRoot root;
  plat::toHostPath(kDriveC[0]);  // the machine's folders are prepared before the clock starts
  for (auto _ : state) {
    state.SetIterationTime(mapPaths(DriveC ? kDriveC : kDriveZ, state.range(0), Threads));
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  for (long n : kCalls) b->Arg(n);
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_Map, 1, true)->Name("BM_DriveC1")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Map, 1, false)->Name("BM_DriveZ1")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Map, 8, true)->Name("BM_DriveC8")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Map, 8, false)->Name("BM_DriveZ8")->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ScalingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printScaling(reporter, "C:\\ paths mapped on 1 thread", "call", "BM_DriveC1", "BM_DriveZ1",
               "Z:\\ paths on 1 thread", kCalls);
  printScaling(reporter, "C:\\ paths mapped on 8 threads (wall time per call)", "call",
               "BM_DriveC8", "BM_DriveZ8", "Z:\\ paths on 8 threads", kCalls);
  const double one = reporter.seconds("BM_DriveC1", kCalls.back());
  const double eight = reporter.seconds("BM_DriveC8", kCalls.back());
  if (one > 0 && eight > 0)
    std::printf("  C:\\ paths: 8 threads map %.2fx as many per second as 1\n", one / eight);
  printPeakMemory("bench_path_mapping");
  return 0;
}
