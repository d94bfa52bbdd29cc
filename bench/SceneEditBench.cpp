// Edits of one plugin at a time in a large scene, through the C interface as a host makes them:
// TarnCef_sceneDeletePlugin and TarnCef_sceneRenamePlugin of 1 %, 10 % and 100 % of the materials
// of scenes of 5 000, 50 000 and 500 000 plugins, one call per material, beside
// TarnCef_sceneClear of the same scene. A scene is thirds of BRDFs, materials each referring to a
// BRDF of its own, and nodes each referring to a material of their own, so that every deletion
// clears a reference and every rename rewrites one.
//
// Every figure is the median of 7 timed rounds after an untimed one; a round builds a fresh scene
// for each edit and for the clear, and times each once, the first of a round moving one place on
// each time. A scene has seen one edit before its timed part (the first edit after the scene was
// built reads every record into the index of referrers once: its time is printed apart).
// Prints the time per call at each size with the spread of its rounds (the largest over the
// smallest), its growth from the smallest size to the largest beside the clear's growth per plugin,
// and the peak memory. The benchmark stays on the processor it starts on.
#include "Scaling.h"
#include "TarnCef.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The sizes; a first argument on the command line leaves out those above it.
std::vector<long> kSizes = {5000, 50000, 500000};
constexpr int kRounds = 7;

std::string numbered(const char* prefix, long i) {
  char name[48];
  std::snprintf(name, sizeof name, "/%s%07ld", prefix, i);
  return name;
}

long materialsOf(long size) { return size / 3; }

// A registered scene of `size` plugins (thirds of BRDFs, materials and nodes), after one edit of a
// plugin outside the measured ones; its seconds go to `firstEdit`.
TarnCefScene* buildScene(long size, double& firstEdit) {
  const std::string sceneName = "edits";
  if (TarnCefScene* old = TarnCef_sceneGet(sceneName.c_str())) TarnCef_sceneDelete(old);
  TarnCefScene* scene = TarnCef_sceneNew(sceneName.c_str(), 0);
  TarnCef::Scene& model = *scene;
  for (long i = 0; i < materialsOf(size); ++i) {
    model.newPlugin("BRDFTarnMtl", numbered("brdf", i), "brdf", false);
    model.newPlugin("MtlSingleBRDF", numbered("mtl", i), "material", false);
    model.newPlugin("MtlZEMKOR", numbered("node", i), "node", false);
    model.setParam(numbered("mtl", i), "brdf", numbered("brdf", i));
    model.setParam(numbered("node", i), "base_mtl", numbered("mtl", i));
  }
  model.newPlugin("MtlSingleBRDF", "/spare", "material", false);
  const auto start = std::chrono::steady_clock::now();
  TarnCef_sceneDeletePlugin(scene, "/spare");
  firstEdit = secondsSince(start);
  return scene;
}

// The materials edited at a share (in per cent): spread evenly over the scene.
std::vector<long> editedMaterials(long size, int percent) {
  std::vector<long> chosen;
  const long step = 100 / percent;
  for (long i = 0; i < materialsOf(size); i += step) chosen.push_back(i);
  return chosen;
}

struct Kind {
  const char* title;
  int percent;  // 0 for the clear
  bool rename;
};
const Kind kKinds[] = {{"delete 1%", 1, false},     {"delete 10%", 10, false},
                       {"delete 100%", 100, false}, {"rename 1%", 1, true},
                       {"rename 10%", 10, true},    {"rename 100%", 100, true},
                       {"sceneClear", 0, false}};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// One timed run: seconds per call (per plugin for the clear); an edit the scene refused is an
// error.
double runKind(const Kind& kind, long size, double& firstEdit, bool& failed) {
  TarnCefScene* scene = buildScene(size, firstEdit);
  if (kind.percent == 0) {
    TimedPart timed;
    TarnCef_sceneClear(scene);
    const double seconds = timed.stop();
    TarnCef_sceneDelete(scene);
    return seconds / static_cast<double>(size);
  }
  const std::vector<long> chosen = editedMaterials(size, kind.percent);
  std::vector<std::string> from, to;
  for (long i : chosen) {
    from.push_back(numbered("mtl", i));
    to.push_back(numbered("renamed", i));
  }
  TimedPart timed;
  for (size_t i = 0; i < from.size(); ++i) {
    const TarnCefBool done = kind.rename
                                 ? TarnCef_sceneRenamePlugin(scene, from[i].c_str(), to[i].c_str())
                                 : TarnCef_sceneDeletePlugin(scene, from[i].c_str());
    if (!done) failed = true;
  }
  const double seconds = timed.stop();
  // The node of the first edited material now names its new name, or nothing.
  TarnCef::Scene& model = *scene;
  std::string value;
  model.getParam(numbered("node", chosen.front()), "base_mtl", value);
  if (value != (kind.rename ? to.front() : std::string())) failed = true;
  TarnCef_sceneDelete(scene);
  return seconds / static_cast<double>(from.size());
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The spread of the rounds around the median: the largest round over the smallest.
double spreadOf(const std::vector<double>& values) {
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  return *least > 0 ? *most / *least : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  // An optional first argument bounds the sizes (the benchmark runner's own options are not ours).
  if (argc > 1 && std::strncmp(argv[1], "--", 2) != 0) {
    const long largest = std::atol(argv[1]);
    kSizes.erase(std::remove_if(kSizes.begin(), kSizes.end(), [&](long n) { return n > largest; }),
                 kSizes.end());
    if (kSizes.empty()) return 2;
  }
  keepFreedMemory();
  stayOnThisProcessor();
  std::printf(
      "Edits one call at a time through the C interface, beside sceneClear of the same scene; "
      "caches emptied before each timed part; median of %d rounds after an untimed one, the "
      "edits and the clear alternating in each round\n\n",
      kRounds);
  // figures[size][kind]: the median seconds per call (per plugin for the clear).
  std::vector<std::vector<double>> figures(kSizes.size(), std::vector<double>(kKindCount));
  std::vector<std::vector<double>> spreads(kSizes.size(), std::vector<double>(kKindCount));
  std::vector<double> firstEdits(kSizes.size());
  bool failed = false;
  for (size_t s = 0; s < kSizes.size(); ++s) {
    std::vector<std::vector<double>> timed(kKindCount);
    std::vector<double> firsts;
    for (int round = -1; round < kRounds; ++round) {
      for (size_t step = 0; step < kKindCount; ++step) {
        const size_t kind = (step + static_cast<size_t>(round + 1)) % kKindCount;
        double firstEdit = 0;
        const double seconds = runKind(kKinds[kind], kSizes[s], firstEdit, failed);
        if (round < 0) continue;
        timed[kind].push_back(seconds);
        firsts.push_back(firstEdit);
      }
    }
    for (size_t kind = 0; kind < kKindCount; ++kind) {
      figures[s][kind] = median(timed[kind]);
      spreads[s][kind] = spreadOf(timed[kind]);
    }
    firstEdits[s] = median(firsts);
  }
  if (failed) std::printf("AN EDIT FAILED OR LEFT A WRONG REFERENCE: the figures are void\n");

  const size_t clear = kKindCount - 1;
  for (size_t s = 0; s < kSizes.size(); ++s) {
    std::printf(
        "%7ld plugins: sceneClear %9.3f ms (%.3f us/plugin, rounds within x%.2f); first edit "
        "after building %.3f ms\n",
        kSizes[s], figures[s][clear] * 1e3 * static_cast<double>(kSizes[s]),
        figures[s][clear] * 1e6, spreads[s][clear], firstEdits[s] * 1e3);
    for (size_t kind = 0; kind < clear; ++kind) {
      std::printf(
          "    %-12s %9.3f us/call (rounds within x%.2f)   (%.2f plugins cleared by sceneClear "
          "meanwhile)\n",
          kKinds[kind].title, figures[s][kind] * 1e6, spreads[s][kind],
          figures[s][kind] / figures[s][clear]);
    }
  }
  std::printf("\nper-call growth from %ld to %ld plugins (sceneClear per plugin x%.2f):\n",
              kSizes.front(), kSizes.back(), figures.back()[clear] / figures.front()[clear]);
  for (size_t kind = 0; kind < clear; ++kind) {
    const double growth = figures.back()[kind] / figures.front()[kind];
    const double clearGrowth = figures.back()[clear] / figures.front()[clear];
    std::printf("    %-12s x%.2f   (x%.2f divided by sceneClear's growth)\n", kKinds[kind].title,
                growth, growth / clearGrowth);
  }
  printPeakMemory("bench_scene_edit");
  return failed ? 1 : 0;
}
