// The colourise pass of texture export (average, then every pixel through HSL and back) and the
// pixel packing on 24-bit textures of about 1.7 * 10^5, 1.7 * 10^6 and 1.7 * 10^7 pixels (the
// last 4096 x 4096), beside memcpy of the same bytes, in rounds (Rounds.h): 9 after an untimed
// one, each of the three once a round, repeated so that every timed part handles about 1.7 * 10^7
// pixels. Prints the time per pixel, the median of the per-round ratios (memcpy time / ours) with
// their spread, the per-pixel growth and the peak memory. The benchmark stays on the processor it
// starts on.
#include "pim/Colourise.h"
#include "pim/PackPixels.h"

#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<long> kSides = {410, 1295, 4096};
constexpr int kRounds = 9;

std::vector<uint8_t> texture(long side) {
  std::vector<uint8_t> bytes(size_t(side) * size_t(side) * 3);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 37) ^ (i >> 7));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sides = firstSizes(kSides, sizesToRun(argc, argv));
  printRoundsNote("24-bit textures, colourise, pack and memcpy", kRounds);
  SizedResults bySize;  // by pixels
  for (long side : sides) {
    const long pixels = side * side;
    const long repeats = (kSides.back() * kSides.back()) / pixels;
    const std::vector<uint8_t> source = texture(side);
    std::vector<uint8_t> work(source.size());
    std::vector<uint8_t> copy(source.size());
    Rounds rounds(kRounds);
    // Each pass colourises a fresh copy of the texture (the copy untimed).
    rounds.add("colourise", [&] {
      evictCaches();
      double seconds = 0;
      for (long i = 0; i < repeats; ++i) {
        std::memcpy(work.data(), source.data(), source.size());
        const auto start = std::chrono::steady_clock::now();
        pim::colouriseImage(work.data(), work.size(), 24, size_t(side), size_t(side), {200, 40, 90},
                            true);
        seconds += secondsSince(start);
        benchmark::DoNotOptimize(work.data());
      }
      return seconds / static_cast<double>(repeats);
    });
    rounds.add("pack", [&] {
      return timedRepeats(repeats, [&] {
        std::vector<int32_t> packed =
            pim::packPixels(source.data(), source.size(), 24, size_t(side), size_t(side));
        benchmark::DoNotOptimize(packed.data());
        return packed.size() == size_t(pixels);
      });
    });
    // The reference: the texture's bytes copied into a buffer of the same size.
    rounds.add("memcpy", [&] {
      return timedRepeats(repeats, [&] {
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        return true;
      });
    });
    if (!runAtSize("bench_colourise", "24-bit textures", pixels, rounds, bySize)) return 1;
  }
  printPaired("colourise (average, then every pixel through HSL and back)", "pixel", bySize,
              "colourise", "memcpy", "memcpy of the same bytes");
  printPaired("pixels packed into 32-bit words", "pixel", bySize, "pack", "memcpy",
              "memcpy of the same bytes");
  printPeakMemory("bench_colourise");
  return 0;
}
