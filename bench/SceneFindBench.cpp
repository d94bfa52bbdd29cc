// Finding the plugins of a type or a class in scenes of 1 000, 10 000, 100 000 and 1 000 000
// plugins that hold the same 200 lights among textures: TarnCef_sceneFindPluginsByType as a host
// calls it, and the UI's queries (findByTypeJson, findByClassJson: the JSON object of the plugins
// found). Their cost should follow the 200 plugins found, not the size of the scene.
//
// The reference, measured in the same rounds: the same 200 lights fetched one by one by their
// names (TarnCef_sceneGetPlugin) and their names appended to a list, the least any query that
// gives them costs. A timed part runs the query 100 times from emptied caches (Scaling.h); 7 timed
// rounds follow an untimed one at every size (Rounds.h). A query that finds anything but the 200
// lights stops the benchmark.
//
// Prints per size the time per query of each beside the reference's, the median of the per-round
// ratios with their spread, the per-query growth from the smallest size to the largest (the aim:
// under x3) and the peak memory. The benchmark stays on the processor it starts on.
#include "Rounds.h"
#include "TarnCef.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The sizes; `--sizes=N` keeps the first N.
const std::vector<long> kSizes = {1000, 10000, 100000, 1000000};
constexpr long kLights = 200;
constexpr long kQueries = 100;
constexpr int kRounds = 7;

std::string numbered(long i) {
  char name[32];
  std::snprintf(name, sizeof name, "/p%07ld", i);
  return name;
}

// A scene of `size` plugins: the lights spread evenly among textures, so that each lies among
// plugins of another kind. The lights' names are kept.
TarnCefScene* makeScene(long size, std::vector<std::string>& lights) {
  TarnCefScene* scene = TarnCef_sceneNew(("find" + std::to_string(size)).c_str(), 0);
  if (!scene) return nullptr;
  const long every = size / kLights;
  for (long i = 0; i < size; ++i) {
    const bool light = i % every == every / 2 && static_cast<long>(lights.size()) < kLights;
    const std::string name = numbered(i);
    if (!TarnCef_sceneNewPlugin(scene, name.c_str(), light ? "LightSphere" : "TexBitmap", 0))
      return nullptr;
    if (light) lights.push_back(name);
  }
  return static_cast<long>(lights.size()) == kLights ? scene : nullptr;
}

// Whether the list holds exactly the lights, in name order.
bool holdsTheLights(TarnCefStringList list, const std::vector<std::string>& lights) {
  if (TarnCef_stringListSize(list) != lights.size()) return false;
  for (size_t i = 0; i < lights.size(); ++i) {
    if (lights[i] != TarnCef_stringListGetItem(list, static_cast<int32_t>(i))) return false;
  }
  return true;
}

// Whether the JSON object names exactly the lights (each name once, as a member's key).
bool namesTheLights(const std::string& json, const std::vector<std::string>& lights) {
  size_t named = 0;
  for (const auto& light : lights) named += json.find("\"" + light + "\":") != std::string::npos;
  return named == lights.size() && json.find("TexBitmap") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const char* program = "bench_scene_find";
  SizedResults bySize;
  // Every size, or the first `--sizes=N` of them.
  size_t sizes = kSizes.size();
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) == 0) sizes = sizesToRun(argc, argv);
  }
  for (const long size : firstSizes(kSizes, sizes)) {
    std::vector<std::string> lights;
    TarnCefScene* scene = makeScene(size, lights);
    if (!scene) {
      std::fprintf(stderr, "%s: the scene of %ld plugins could not be made\n", program, size);
      return 1;
    }
    auto* model = static_cast<TarnCef::Scene*>(scene);
    TarnCefStringList list = TarnCef_stringListNew();
    std::string json;
    Rounds rounds(kRounds);
    rounds.add("by type", [&] {
      return timedRepeats(kQueries, [&] {
        TarnCef_stringListClear(list);
        return TarnCef_sceneFindPluginsByType(scene, "light", list) && holdsTheLights(list, lights);
      });
    });
    rounds.add("type JSON", [&] {
      const double seconds = timedRepeats(kQueries, [&] {
        model->findByTypeJson("light", json);
        return true;
      });
      return namesTheLights(json, lights) ? seconds : -1.0;
    });
    rounds.add("class JSON", [&] {
      const double seconds = timedRepeats(kQueries, [&] {
        model->findByClassJson("LightSphere", json);
        return true;
      });
      return namesTheLights(json, lights) ? seconds : -1.0;
    });
    rounds.add("by name", [&] {
      return timedRepeats(kQueries, [&] {
        TarnCef_stringListClear(list);
        for (const auto& light : lights) {
          if (!TarnCef_sceneGetPlugin(scene, light.c_str())) return false;
          TarnCef_stringListAddItem(list, light.c_str());
        }
        return true;
      });
    });
    const bool ran = runAtSize(program, "finds", size, rounds, bySize);
    TarnCef_stringListDelete(list);
    TarnCef_sceneDelete(scene);
    if (!ran) return 1;
  }

  printRoundsNote("Finds of the same 200 lights in larger and larger scenes", kRounds);
  for (const char* query : {"by type", "type JSON", "class JSON"}) {
    std::printf("\n%s (reference: the 200 lights fetched by name)\n", query);
    double first = 0, last = 0;
    for (const auto& [size, results] : bySize) {
      const double ours = results.figure(query).median * 1e6;
      const double reference = results.figure("by name").median * 1e6;
      if (first == 0) first = ours;
      last = ours;
      std::printf("  %9ld plugins   ours %9.2f us/query   reference %9.2f us/query   ", size, ours,
                  reference);
      printRatio(results.ratio("by name", query));
      std::printf("\n");
    }
    if (first > 0) {
      std::printf("  per-query growth x%.2f from smallest to largest (aim: under x3)\n",
                  last / first);
    }
  }
  printPeakMemory(program);
  return 0;
}
