// The scene's lock (plat::CountedLock: its levels counted under a mutex, so that an iterator's
// level can be given back on another thread) beside std::recursive_mutex, the lock it replaced:
// one thread taking and leaving each once per scene call, as every scene operation does, and
// three levels deep, as a call made under TarnCef_sceneLock while an iterator is held. Beside them,
// the scene call itself (TarnCef_pluginGetParam of a plugin of the scene), so that the lock's share
// of a call shows. 10 000, 100 000 and 1 000 000 calls; every figure is the median of 7 rounds
// after an untimed one, the four loops alternating in each round. The benchmark stays on the
// processor it starts on.
#include "Scaling.h"
#include "TarnCef.h"
#include "plat/CountedLock.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

const long kSizes[] = {10000, 100000, 1000000};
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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

enum Loop { kCounted1, kRecursive1, kCounted3, kRecursive3, kSceneCall, kLoops };
const char* const kTitles[kLoops] = {"CountedLock x1", "recursive_mutex x1", "CountedLock x3",
                                     "recursive_mutex x3", "pluginGetParam"};

}  // namespace

int main() {
  stayOnThisProcessor();
  TarnCefScene* scene = TarnCef_sceneNew("lock bench", 0);
  TarnCefPlugin* plugin = TarnCef_sceneNewPlugin(scene, "/m", "BRDFDiffuse", 0);
  TarnCefString out = TarnCef_stringNew(nullptr);
  bool failed =
      !scene || !plugin || !out || !TarnCef_pluginSetParam(scene, plugin, "roughness", "0.5");
  plat::CountedLock counted;
  std::recursive_mutex recursive;

  std::printf(
      "Lock and leave per scene call, ours beside the standard re-entrant mutex, and a scene call "
      "for scale; median of %d rounds after an untimed one, loops alternating in each round\n\n",
      kRounds);
  std::vector<std::vector<double>> figures;
  for (const long calls : kSizes) {
    std::vector<std::vector<double>> timed(kLoops);
    for (int round = -1; round < kRounds && !failed; ++round) {
      for (int step = 0; step < kLoops; ++step) {
        const int loop = (step + round + 1) % kLoops;
        double seconds = 0;
        switch (loop) {
          case kCounted1:
            seconds = lockLoop(counted, calls, 1);
            break;
          case kRecursive1:
            seconds = lockLoop(recursive, calls, 1);
            break;
          case kCounted3:
            seconds = lockLoop(counted, calls, 3);
            break;
          case kRecursive3:
            seconds = lockLoop(recursive, calls, 3);
            break;
          default:
            seconds = sceneCallLoop(plugin, out, calls, failed);
            break;
        }
        if (round >= 0) timed[static_cast<size_t>(loop)].push_back(seconds);
      }
    }
    if (failed) break;
    std::vector<double> row;
    for (const auto& t : timed) row.push_back(median(t));
    figures.push_back(row);
    std::printf("%8ld calls:", calls);
    for (int loop = 0; loop < kLoops; ++loop)
      std::printf("  %s %.1f ns", kTitles[loop], row[static_cast<size_t>(loop)] * 1e9);
    std::printf(
        "\n    ours/reference: x1 %.2f, x3 %.2f; the difference is %.1f %% of a scene call\n",
        row[kCounted1] / row[kRecursive1], row[kCounted3] / row[kRecursive3],
        100.0 * (row[kCounted1] - row[kRecursive1]) / row[kSceneCall]);
  }
  if (failed) {
    std::printf("A SCENE CALL FAILED: the figures are void\n");
  } else {
    std::printf(
        "\nper-call growth from %ld to %ld calls: CountedLock x1 x%.2f, pluginGetParam x%.2f\n",
        kSizes[0], kSizes[2], figures.back()[kCounted1] / figures.front()[kCounted1],
        figures.back()[kSceneCall] / figures.front()[kSceneCall]);
  }
  printPeakMemory("bench_scene_lock");
  TarnCef_stringDelete(out);
  TarnCef_sceneDelete(scene);
  return failed ? 1 : 0;
}
