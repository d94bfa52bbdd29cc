// The scene model with many plugins, at three sizes a decade apart each, our time per plugin
// beside a reference measured in the same run:
// - plugin JSON read back into a fresh scene (materials, each referring to a BRDF of its own),
// beside
//   the JSON library parsing the same text;
// - deleteByType of every texture while as many materials refer to them, and purgeByNames of the
//   same textures where half are referred to, beside creating the same plugins and beside one walk
//   over the records they visit, and beside releasing a scene of the same textures alone (the same
//   records freed);
// - plugins created without a name (the factory numbers them after their class), beside the same
//   plugins created under names of their own.
// The JSON read-back, the deletions and their references start each timed run with emptied caches
// and show the median timed run after an untimed one, with the page faults of that run: of 7 runs
// (3 at the largest size) for the JSON, of 15 rounds (7 at the largest size) for the deletions, a
// round running each deletion and reference once, one after the other.
// Prints the per-plugin growth from the smallest size to the largest and the peak memory. The
// benchmark stays on the processor it starts on, so that ours and the references run on the same
// one.
#include "Scaling.h"
#include "scene/CriticalSectionLock.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>
#include <picojson.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TarnCef::Scene;
using TarnCef::SceneRef;

const std::vector<long> kJsonSizes = {10000, 100000, 1000000};
const std::vector<long> kDeleteSizes = {1600, 16000, 160000};
const std::vector<long> kNameSizes = {160, 1600, 16000};

std::string numbered(const char* prefix, long i) {
  char name[48];
  std::snprintf(name, sizeof name, "/%s%07ld", prefix, i);
  return name;
}

// The JSON of `count` plugins: pairs of a material and the BRDF it refers to.
std::string pluginsJson(long count) {
  SceneRef scene(new Scene("generate"));
  std::string made;
  for (long i = 0; i < count / 2; ++i) {
    scene->createPlugin("BRDFTarnMtl", numbered("brdf", i), made, false, false, true);
    scene->createPlugin("MtlSingleBRDF", numbered("mtl", i), made, false, false, true);
    scene->setParam(made, "brdf", numbered("brdf", i));
  }
  std::string text = "[";
  std::string one;
  for (long i = 0; i < count / 2; ++i) {
    for (const char* prefix : {"brdf", "mtl"}) {
      if (!scene->getPluginJson(numbered(prefix, i), one)) return std::string();
      if (text.size() > 1) text += ",";
      text += one;
    }
  }
  return text + "]";
}

// The JSON of `count` plugins, made when first asked for.
const std::string& jsonOf(long count) {
  static std::map<long, std::string> texts;
  auto it = texts.find(count);
  if (it == texts.end()) it = texts.emplace(count, pluginsJson(count)).first;
  return it->second;
}

// Median of 7 timed runs (3 at the largest size), each after one untimed run.
int runsAt(long size) { return size >= 100000 ? 3 : 7; }

void BM_JsonReadBack(benchmark::State& state) {
  const std::string& text = jsonOf(state.range(0));
  if (text.empty()) {
    state.SkipWithError("no plugins made (is TarnPlugins.json beside the program?)");
    return;
  }
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    SceneRef scene(new Scene("load"));
    std::string mainName;
    TimedPart timed;
    const bool loaded = scene->loadJson(text, mainName, false, false);
    const double seconds = timed.stop();
    if (!loaded) state.SkipWithError("the JSON did not load");
    return seconds;
  });
}

void BM_JsonParseReference(benchmark::State& state) {
  const std::string& text = jsonOf(state.range(0));
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    picojson::value root;
    TimedPart timed;
    const std::string error = picojson::parse(root, text);
    const double seconds = timed.stop();
    if (!error.empty()) state.SkipWithError("the JSON did not parse");
    return seconds;
  });
}

// `count` textures and, when `referred`, one material per texture referring to it (every
// second one for `half`).
SceneRef texturesWithUsers(long count, bool referred, bool half) {
  SceneRef scene(new Scene("textures"));
  std::string made;
  for (long i = 0; i < count; ++i) {
    scene->createPlugin("TexBitmap", numbered("tex", i), made, false, false, true);
    if (!referred || (half && i % 2 == 1)) continue;
    scene->createPlugin("MtlSingleBRDF", numbered("mtl", i), made, false, false, true);
    scene->setParam(made, "brdf", numbered("tex", i));
  }
  return scene;
}

// One run of each deletion and its references at a size: each returns its seconds and, when the
// run went wrong, sets `error`.
double deleteByTypeRun(long size, std::string& error) {
  SceneRef scene = texturesWithUsers(size, true, false);
  TimedPart timed;
  scene->deleteByType("texture", false);
  const double seconds = timed.stop();
  if (scene->hasPlugin(numbered("tex", 0))) error = "a texture is left";
  return seconds;
}

double purgeByNamesRun(long size, std::string& error) {
  SceneRef scene = texturesWithUsers(size, true, true);
  std::set<std::string> names;
  for (long i = 0; i < size; ++i) names.insert(numbered("tex", i));
  TimedPart timed;
  scene->purgeByNames(names, false);
  const double seconds = timed.stop();
  if (!scene->hasPlugin(numbered("tex", 0)) || scene->hasPlugin(numbered("tex", 1)))
    error = "the purge kept or removed the wrong textures";
  return seconds;
}

double createRun(long size, std::string&) {
  TimedPart timed;
  SceneRef scene = texturesWithUsers(size, true, false);
  return timed.stop();
}

// One walk over the scene a deletion visits: each plugin found again by its name and every value
// of its parameters and user data read. It touches the same records as the deletion, so it grows
// with the machine's caches and memory alone.
double walkRun(long size, std::string&) {
  SceneRef scene = texturesWithUsers(size, true, false);
  TarnCef::CriticalSectionLock lock(scene->criticalSection());
  const auto& plugins = scene->plugins(lock);
  size_t bytes = 0;
  TimedPart timed;
  for (const auto& [name, plugin] : plugins) {
    if (plugins.find(name) == plugins.end()) continue;
    for (const auto& [key, value] : plugin->params(lock)) bytes += key.size() + value.size();
    for (const auto& [key, value] : plugin->userData(lock)) bytes += key.size() + value.size();
  }
  const double seconds = timed.stop();
  benchmark::DoNotOptimize(bytes);
  return seconds;
}

// The textures the deletion frees, released with a scene that holds only them: the same records
// and values freed, with no search and no reference to clear. It grows with the allocator and the
// machine's memory alone.
double releaseRun(long size, std::string&) {
  SceneRef scene = texturesWithUsers(size, false, false);
  TimedPart timed;
  scene = SceneRef();
  return timed.stop();
}

using DeletionRun = double (*)(long, std::string&);
const std::pair<const char*, DeletionRun> kDeletionRuns[] = {{"BM_DeleteByType", deleteByTypeRun},
                                                             {"BM_ReleaseReference", releaseRun},
                                                             {"BM_PurgeByNames", purgeByNamesRun},
                                                             {"BM_CreateReference", createRun},
                                                             {"BM_WalkReference", walkRun}};

// The median run of one of them, with its page faults, or the error of a run that went wrong.
struct DeletionFigure {
  double seconds = 0;
  long faults = 0;
  std::string error;
};

// Timed rounds of the deletions at a size: their runs take a millisecond or less below the largest.
int roundsAt(long size) { return size >= 100000 ? 7 : 15; }

// Rounds of a deletion size: one untimed, then `roundsAt(size)` timed. A round runs each deletion
// and reference once, the first of a round moving one place on each time, so that every figure
// sees the machine at the same moments as the others: the processors of a virtual machine change
// speed from one second to the next, more than the figures differ.
const std::map<std::string, DeletionFigure>& deletionFiguresAt(long size) {
  static std::map<long, std::map<std::string, DeletionFigure>> figures;
  const auto known = figures.find(size);
  if (known != figures.end()) return known->second;
  constexpr size_t kinds = std::size(kDeletionRuns);
  std::vector<std::vector<std::pair<double, long>>> timed(kinds);
  std::map<std::string, DeletionFigure>& atSize = figures[size];
  for (int round = -1; round < roundsAt(size); ++round) {
    for (size_t step = 0; step < kinds; ++step) {
      const size_t kind = (step + static_cast<size_t>(round + 1)) % kinds;
      const auto& [name, run] = kDeletionRuns[kind];
      const double seconds = run(size, atSize[name].error);
      if (round >= 0) timed[kind].emplace_back(seconds, TimedPart::lastFaults());
    }
  }
  for (size_t kind = 0; kind < kinds; ++kind) {
    std::sort(timed[kind].begin(), timed[kind].end());
    DeletionFigure& figure = atSize[kDeletionRuns[kind].first];
    figure.seconds = timed[kind][timed[kind].size() / 2].first;
    figure.faults = timed[kind][timed[kind].size() / 2].second;
  }
  return atSize;
}

// Reports the figure of one deletion or reference at the benchmark's size.
void reportDeletionFigure(benchmark::State& state, const char* name) {
  const DeletionFigure& figure = deletionFiguresAt(state.range(0)).at(name);
  for (auto _ : state) {
    if (!figure.error.empty()) {
      state.SkipWithError(figure.error.c_str());
      return;
    }
    state.SetIterationTime(figure.seconds);
    state.counters["faults"] = static_cast<double>(figure.faults);
  }
}

void createMany(benchmark::State& state, bool named) {
  runWarm(state, [&]() -> double {
    SceneRef scene(new Scene("names"));
    std::string made;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < state.range(0); ++i) {
      scene->createPlugin("TexBitmap", named ? numbered("tex", i) : std::string(), made, false,
                          false, true);
    }
    const double seconds = secondsSince(start);
    if (!named && made != "/TexBitmap" + std::to_string(state.range(0) - 1))
      state.SkipWithError(("unexpected last name " + made).c_str());
    return seconds;
  });
}

void BM_UnnamedPlugins(benchmark::State& state) { createMany(state, false); }
void BM_NamedPluginsReference(benchmark::State& state) { createMany(state, true); }

// Each size's run right beside its references, so that a machine whose load drifts during the
// run compares figures taken close together.
void registerBenchmarks() {
  using Function = void (*)(benchmark::State&);
  const auto add = [](const char* name, Function function, long size) {
    benchmark::RegisterBenchmark(name, function)
        ->Arg(size)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  for (long size : kJsonSizes) {
    add("BM_JsonReadBack", BM_JsonReadBack, size);
    add("BM_JsonParseReference", BM_JsonParseReference, size);
  }
  // The deletions and their references of a size are measured together, in rounds, by the first
  // of them that runs; each reports its own figure.
  for (long size : kDeleteSizes) {
    for (const auto& [name, run] : kDeletionRuns) {
      benchmark::RegisterBenchmark(
          name, [name = name](benchmark::State& state) { reportDeletionFigure(state, name); })
          ->Arg(size)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (long size : kNameSizes) {
    add("BM_UnnamedPlugins", BM_UnnamedPlugins, size);
    add("BM_NamedPluginsReference", BM_NamedPluginsReference, size);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  keepFreedMemory();
  stayOnThisProcessor();
  registerBenchmarks();
  std::printf(
      "JSON read-back, deletions and their references: caches emptied before each timed part; "
      "median of 7 runs (3 at the largest size) after an untimed one; the deletions and their "
      "references in rounds of one run each, median of 15 rounds (7 at the largest size)\n");
  ScalingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printScaling(reporter, "plugin JSON read back into a scene", "plugin", "BM_JsonReadBack",
               "BM_JsonParseReference", "the JSON library parsing the same text", kJsonSizes);
  printScaling(reporter, "deleteByType of every texture, each referred to by a material", "texture",
               "BM_DeleteByType", "BM_CreateReference", "creating the same plugins", kDeleteSizes);
  printScaling(reporter, "purgeByNames of every texture, half referred to", "texture",
               "BM_PurgeByNames", "BM_CreateReference", "creating the same plugins", kDeleteSizes);
  printScaling(reporter, "deleteByType again", "texture", "BM_DeleteByType", "BM_WalkReference",
               "one walk over the records it visits", kDeleteSizes);
  printScaling(reporter, "purgeByNames again", "texture", "BM_PurgeByNames", "BM_WalkReference",
               "one walk over the records it visits", kDeleteSizes);
  printScaling(reporter, "deleteByType a third time", "texture", "BM_DeleteByType",
               "BM_ReleaseReference", "releasing a scene of the same textures", kDeleteSizes);
  printScaling(reporter, "purgeByNames a third time", "texture", "BM_PurgeByNames",
               "BM_ReleaseReference", "releasing a scene of the same textures", kDeleteSizes);
  printScaling(reporter, "plugins created without a name (numbered after their class)", "plugin",
               "BM_UnnamedPlugins", "BM_NamedPluginsReference",
               "the same plugins under names of their own", kNameSizes);
  printPeakMemory("bench_scene_scale");
  return 0;
}
