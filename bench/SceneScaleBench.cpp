// The scene model with many plugins, at three sizes a decade apart each, our time per plugin
// beside a reference measured in the same run:
// - plugin JSON read back into a fresh scene (materials, each referring to a BRDF of its own),
// beside
//   the JSON library parsing the same text;
// - deleteByType of every texture while as many materials refer to them, and purgeByNames of the
//   same textures where half are referred to, beside creating the same plugins and beside one walk
//   over the records they visit, and beside releasing the whole scene (the same records freed);
// - plugins created without a name (the factory numbers them after their class), beside the same
//   plugins created under names of their own.
// The JSON read-back, the deletions and their references start each timed run with emptied caches
// and show the median of 7 timed runs (3 at the largest size) after an untimed one, with the page
// faults of that run.
// Prints the per-plugin growth from the smallest size to the largest and the peak memory. The
// benchmark stays on the processor it starts on, so that ours and the references run on the same
// one.
#include "Scaling.h"
#include "scene/CriticalSectionLock.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>
#include <picojson.h>

#include <cstdio>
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

void BM_DeleteByType(benchmark::State& state) {
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    SceneRef scene = texturesWithUsers(state.range(0), true, false);
    TimedPart timed;
    scene->deleteByType("texture", false);
    const double seconds = timed.stop();
    if (scene->hasPlugin(numbered("tex", 0))) state.SkipWithError("a texture is left");
    return seconds;
  });
}

void BM_PurgeByNames(benchmark::State& state) {
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    SceneRef scene = texturesWithUsers(state.range(0), true, true);
    std::set<std::string> names;
    for (long i = 0; i < state.range(0); ++i) names.insert(numbered("tex", i));
    TimedPart timed;
    scene->purgeByNames(names, false);
    const double seconds = timed.stop();
    if (!scene->hasPlugin(numbered("tex", 0)) || scene->hasPlugin(numbered("tex", 1)))
      state.SkipWithError("the purge kept or removed the wrong textures");
    return seconds;
  });
}

void BM_CreateReference(benchmark::State& state) {
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    TimedPart timed;
    SceneRef scene = texturesWithUsers(state.range(0), true, false);
    return timed.stop();
  });
}

// One walk over the scene a deletion visits: each plugin found again by its name and every value
// of its parameters and user data read. It touches the same records as the deletion, so it grows
// with the machine's caches and memory alone.
void BM_WalkReference(benchmark::State& state) {
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    SceneRef scene = texturesWithUsers(state.range(0), true, false);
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
  });
}

// The same scene released whole: every record and value freed, as a deletion frees them, with no
// search and no reference to clear. It grows with the allocator and the machine's memory alone.
void BM_ReleaseReference(benchmark::State& state) {
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    SceneRef scene = texturesWithUsers(state.range(0), true, false);
    TimedPart timed;
    scene = SceneRef();
    return timed.stop();
  });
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
  const std::pair<const char*, Function> deletions[] = {
      {"BM_DeleteByType", BM_DeleteByType},
      {"BM_ReleaseReference", BM_ReleaseReference},
      {"BM_PurgeByNames", BM_PurgeByNames},
      {"BM_CreateReference", BM_CreateReference},
      {"BM_WalkReference", BM_WalkReference}};
  for (long size : kDeleteSizes) {
    for (const auto& [name, function] : deletions) add(name, function, size);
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
      "median of 7 runs (3 at the largest size) after an untimed one\n");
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
               "BM_ReleaseReference", "releasing the whole scene", kDeleteSizes);
  printScaling(reporter, "purgeByNames a third time", "texture", "BM_PurgeByNames",
               "BM_ReleaseReference", "releasing the whole scene", kDeleteSizes);
  printScaling(reporter, "plugins created without a name (numbered after their class)", "plugin",
               "BM_UnnamedPlugins", "BM_NamedPluginsReference",
               "the same plugins under names of their own", kNameSizes);
  printPeakMemory("bench_scene_scale");
  return 0;
}
