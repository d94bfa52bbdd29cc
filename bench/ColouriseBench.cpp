// The colourise pass of texture export (average, then every pixel through HSL and back) on 24-bit
// textures of about 1.7 * 10^5, 1.7 * 10^6 and 1.7 * 10^7 pixels (the last 4096 x 4096), beside
// memcpy of the same bytes, measured in the same run. Prints megapixels per second, the ratio to
// memcpy, the per-pixel growth and the peak memory.
#include "pim/Colourise.h"
#include "pim/PackPixels.h"

#include "Scaling.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kSides[] = {410, 1295, 4096};

std::vector<uint8_t> texture(int side) {
  std::vector<uint8_t> bytes(size_t(side) * size_t(side) * 3);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 37) ^ (i >> 7));
  return bytes;
}

void BM_Colourise(benchmark::State& state) {
  const int side = int(state.range(0));
  const std::vector<uint8_t> source = texture(side);
  std::vector<uint8_t> work(source.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), source.data(), source.size());
    state.ResumeTiming();
    pim::colouriseImage(work.data(), work.size(), 24, size_t(side), size_t(side), {200, 40, 90},
                        true);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

void BM_PackPixels(benchmark::State& state) {
  const int side = int(state.range(0));
  const std::vector<uint8_t> source = texture(side);
  for (auto _ : state) {
    std::vector<int32_t> packed =
        pim::packPixels(source.data(), source.size(), 24, size_t(side), size_t(side));
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

// The reference: the texture's bytes copied into a buffer of the same size.
void BM_MemcpyReference(benchmark::State& state) {
  const int side = int(state.range(0));
  const std::vector<uint8_t> source = texture(side);
  std::vector<uint8_t> copy(source.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), source.data(), source.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

void sides(benchmark::internal::Benchmark* b) {
  for (int n : kSides) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Colourise)->Apply(sides);
BENCHMARK(BM_PackPixels)->Apply(sides);
BENCHMARK(BM_MemcpyReference)->Apply(sides);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ScalingReporter times;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();
  // Nanoseconds per pixel of the run "function/n"; 0 when it did not run.
  auto perPixel = [&times](const char* function, int n) {
    return times.seconds(function, n) * 1e9 / (double(n) * n);
  };
  std::printf("\n24-bit textures: megapixels per second; time against memcpy of the same bytes:\n");
  for (int side : kSides) {
    const double colour = perPixel("BM_Colourise", side);
    const double pack = perPixel("BM_PackPixels", side);
    const double ref = perPixel("BM_MemcpyReference", side);
    if (colour <= 0 || pack <= 0 || ref <= 0) continue;
    std::printf(
        "  %4d x %-4d: colourise %.1f Mpixel/s (%.1fx the time of memcpy), pack %.1f Mpixel/s "
        "(%.1fx), memcpy %.1f Mpixel/s\n",
        side, side, 1e3 / colour, colour / ref, 1e3 / pack, pack / ref, 1e3 / ref);
  }
  const int small = kSides[0], large = kSides[2];
  for (const char* f : {"BM_Colourise", "BM_PackPixels", "BM_MemcpyReference"}) {
    const double a = perPixel(f, small), b = perPixel(f, large);
    if (a > 0 && b > 0)
      std::printf("%s: per-item growth x%.2f from %d^2 to %d^2 pixels\n", f, b / a, small, large);
  }
  std::printf("peak memory: %.1f MiB\n", peakMemoryMiB());
  return 0;
}
