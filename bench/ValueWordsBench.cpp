// The renderer values' word encoding on vector lists (a mesh's vertices) of 10^4, 10^5 and 10^6
// vectors: encoding into a fresh word list and decoding back, beside memcpy of the same bytes into
// a fresh buffer, measured in the same run. Prints the time per vector at each size, the speed of
// each against memcpy, the per-item growth from the smallest to the largest size and the peak
// memory.
#include "rendersdk/Value.h"

#include "Scaling.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kSizes[] = {10000, 100000, 1000000};

std::vector<float> vertices(int count) {
  std::vector<float> flat(size_t(count) * 3);
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = float(i % 1000) * 0.125f;
  return flat;
}

void BM_EncodeVectorList(benchmark::State& state) {
  const Tarn::Value value = Tarn::Value::vectorList(vertices(int(state.range(0))));
  for (auto _ : state) {
    std::vector<uint32_t> words;
    if (!Tarn::encodeValue(words, value)) state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(words.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DecodeVectorList(benchmark::State& state) {
  std::vector<uint32_t> words;
  Tarn::encodeValue(words, Tarn::Value::vectorList(vertices(int(state.range(0)))));
  for (auto _ : state) {
    const uint32_t* cursor = words.data();
    Tarn::Value value = Tarn::decodeValue(cursor, words.data() + words.size(), nullptr);
    if (value.reals().size() != size_t(state.range(0)) * 3) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(value.reals().data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The reference: the same bytes (code, count and the floats) copied into a fresh buffer.
void BM_MemcpyReference(benchmark::State& state) {
  const std::vector<float> flat = vertices(int(state.range(0)));
  const size_t words = 2 + flat.size();
  for (auto _ : state) {
    std::vector<uint32_t> copy(words);
    std::memcpy(copy.data() + 2, flat.data(), flat.size() * sizeof(float));
    copy[0] = 104;
    copy[1] = uint32_t(state.range(0));
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_EncodeVectorList)->Apply(sizes);
BENCHMARK(BM_DecodeVectorList)->Apply(sizes);
BENCHMARK(BM_MemcpyReference)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ScalingReporter times;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();
  // Nanoseconds per item of the run "function/n"; 0 when it did not run.
  auto perItem = [&times](const char* function, int n) {
    return times.seconds(function, n) * 1e9 / n;
  };
  std::printf(
      "\nvector lists (code 104), time per vector; speed against memcpy of the same bytes "
      "(goal: at least 0.3x):\n");
  for (int n : kSizes) {
    const double enc = perItem("BM_EncodeVectorList", n);
    const double dec = perItem("BM_DecodeVectorList", n);
    const double ref = perItem("BM_MemcpyReference", n);
    if (enc <= 0 || dec <= 0 || ref <= 0) continue;
    std::printf(
        "  %8d vectors: encode %.3f ns (%.2fx memcpy), decode %.3f ns (%.2fx memcpy), "
        "memcpy %.3f ns\n",
        n, enc, ref / enc, dec, ref / dec, ref);
  }
  const int small = kSizes[0], large = kSizes[2];
  for (const char* f : {"BM_EncodeVectorList", "BM_DecodeVectorList", "BM_MemcpyReference"}) {
    const double a = perItem(f, small), b = perItem(f, large);
    if (a > 0 && b > 0)
      std::printf("%s: per-item growth x%.2f from %d to %d vectors\n", f, b / a, small, large);
  }
  std::printf("peak memory: %.1f MiB\n", peakMemoryMiB());
  return 0;
}
