// The scene's lock (plat::CountedLock: its levels counted under a mutex, so that an iterator's
// level can be given back on another thread) beside std::recursive_mutex, the lock it replaced:
// one thread taking and leaving each once per scene call, as every scene operation does, and
// three levels deep, as a call made under TarnCef_sceneLock while an iterator is held. Beside them,
// the scene call itself (TarnCef_pluginGetParam of a plugin of the scene), so that the lock's share
// of a call shows. 10 000, 100 000 and 1 000 000 calls; the loops run in rounds (Rounds.h): 7
// after an untimed one, the first of a round moving one place on each time. Prints the median
// times, the medians of the per-round ratios (reference / ours) with their spread, the per-call
// growth and the peak memory. The benchmark stays on the processor it starts on. `--sizes=N`
// measures the first N sizes only.
#include "Rounds.h"
#include "TarnCef.h"
#include "plat/CountedLock.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

const std::vector<long> kSizes = {10000, 100000, 1000000};
constexpr int kRounds = 7;

template <class Lock>
double lockLoop(Lock& lock, long calls, int depth) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) {
    for (int d = 0; d < depth; ++d) lock.lock();
    for (int d = 0; d < depth; ++d) lock.unlock();
  }
  return secondsSince(start) / static_cast<double>(calls);
}

double sceneCallLoop(TarnCefPlugin* plugin, TarnCefString out, long calls, bool& failed) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) {
    if (!TarnCef_pluginGetParam(plugin, "roughness", out)) failed = true;
  }
  return secondsSince(start) / static_cast<double>(calls);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<long> sizes = firstSizes(kSizes, sizesToRun(argc, argv));
  stayOnThisProcessor();
  TarnCefScene* scene = TarnCef_sceneNew("lock bench", 0);
  TarnCefPlugin* plugin = TarnCef_sceneNewPlugin(scene, "/m", "BRDFDiffuse", 0);
  TarnCefString out = TarnCef_stringNew(nullptr);
  bool failed =
      !scene || !plugin || !out || !TarnCef_pluginSetParam(scene, plugin, "roughness", "0.5");
  plat::CountedLock counted;
  std::recursive_mutex recursive;

  printRoundsNote("lock and leave per scene call, and a scene call for scale", kRounds);
  std::vector<RoundResults> figures;
  for (const long calls : sizes) {
    Rounds rounds(kRounds);
    rounds.add("CountedLock x1", [&] { return lockLoop(counted, calls, 1); });
    rounds.add("recursive_mutex x1", [&] { return lockLoop(recursive, calls, 1); });
    rounds.add("CountedLock x3", [&] { return lockLoop(counted, calls, 3); });
    rounds.add("recursive_mutex x3", [&] { return lockLoop(recursive, calls, 3); });
    rounds.add("pluginGetParam", [&] {
      const double seconds = sceneCallLoop(plugin, out, calls, failed);
      return failed ? -1.0 : seconds;
    });
    if (failed || !rounds.run()) {
      failed = true;
      break;
    }
    const RoundResults& r = rounds.results();
    figures.push_back(r);
    std::printf("%8ld calls:", calls);
    for (const char* loop : {"CountedLock x1", "recursive_mutex x1", "CountedLock x3",
                             "recursive_mutex x3", "pluginGetParam"})
      std::printf("  %s %.1f ns", loop, r.figure(loop).median * 1e9);
    std::printf("\n    x1: ");
    printRatio(r.ratio("recursive_mutex x1", "CountedLock x1"));
    std::printf("   x3: ");
    printRatio(r.ratio("recursive_mutex x3", "CountedLock x3"));
    std::printf("\n    the difference at x1 is %.1f %% of a scene call\n",
                100.0 *
                    (r.figure("CountedLock x1").median - r.figure("recursive_mutex x1").median) /
                    r.figure("pluginGetParam").median);
  }
  if (failed) {
    std::printf("A SCENE CALL FAILED: the figures are void\n");
  } else {
    const auto growth = [&](const char* loop) {
      return figures.back().figure(loop).median / figures.front().figure(loop).median;
    };
    std::printf(
        "\nper-call growth from %ld to %ld calls: CountedLock x1 x%.2f (recursive_mutex x1 "
        "x%.2f), pluginGetParam x%.2f\n",
        sizes.front(), sizes.back(), growth("CountedLock x1"), growth("recursive_mutex x1"),
        growth("pluginGetParam"));
  }
  printPeakMemory("bench_scene_lock");
  TarnCef_stringDelete(out);
  TarnCef_sceneDelete(scene);
  return failed ? 1 : 0;
}
