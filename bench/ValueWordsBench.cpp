// The renderer values' word encoding on vector lists (a mesh's vertices) of 10^4, 10^5 and 10^6
// vectors: encoding into a fresh word list and decoding back, beside memcpy of the same bytes into
// a fresh buffer, in rounds (Rounds.h): 15 after an untimed one, each of the three once a round,
// from emptied caches, repeated so that every timed part handles 10^6 vectors. Prints the time per
// vector at each size, the median of the per-round ratios to memcpy (memcpy time / ours: the speed
// of each against memcpy) with their spread, the per-item growth from the smallest to the largest
// size and the peak memory. The benchmark stays on the processor it starts on.
#include "rendersdk/Value.h"

#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<long> kSizes = {10000, 100000, 1000000};
constexpr int kRounds = 15;

std::vector<float> vertices(long count) {
  std::vector<float> flat(size_t(count) * 3);
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = float(i % 1000) * 0.125f;
  return flat;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sizes = firstSizes(kSizes, sizesToRun(argc, argv));
  printRoundsNote("vector lists (code 104), encode, decode and memcpy", kRounds);
  SizedResults bySize;
  for (long n : sizes) {
    const std::vector<float> flat = vertices(n);
    const Tarn::Value value = Tarn::Value::vectorList(flat);
    std::vector<uint32_t> encoded;
    Tarn::encodeValue(encoded, value);
    const long repeats = kSizes.back() / n;
    Rounds rounds(kRounds);
    rounds.add("encode", [&] {
      return timedRepeats(repeats, [&] {
        std::vector<uint32_t> words;
        const bool done = Tarn::encodeValue(words, value);
        benchmark::DoNotOptimize(words.data());
        return done;
      });
    });
    rounds.add("decode", [&] {
      return timedRepeats(repeats, [&] {
        const uint32_t* cursor = encoded.data();
        Tarn::Value back = Tarn::decodeValue(cursor, encoded.data() + encoded.size(), nullptr);
        benchmark::DoNotOptimize(back.reals().data());
        return back.reals().size() == size_t(n) * 3;
      });
    });
    // The reference: the same bytes (code, count and the floats) copied into a fresh buffer.
    const size_t words = 2 + flat.size();
    const size_t bytes = flat.size() * sizeof(float);
    rounds.add("memcpy", [&] {
      return timedRepeats(repeats, [&] {
        std::vector<uint32_t> copy(words);
        std::memcpy(copy.data() + 2, flat.data(), bytes);
        copy[0] = 104;
        copy[1] = uint32_t(n);
        benchmark::DoNotOptimize(copy.data());
        return true;
      });
    });
    if (!runAtSize("bench_value_words", "vectors", n, rounds, bySize)) return 1;
  }
  printPaired("vector lists encoded into a fresh word list (goal: ratio at least 0.3)", "vector",
              bySize, "encode", "memcpy", "memcpy of the same bytes into a fresh buffer");
  printPaired("vector lists decoded from their words (goal: ratio at least 0.3)", "vector", bySize,
              "decode", "memcpy", "memcpy of the same bytes into a fresh buffer");
  printPeakMemory("bench_value_words");
  return 0;
}
