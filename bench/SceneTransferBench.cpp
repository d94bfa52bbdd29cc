// The whole-scene transfer into a renderer of the stand-in SDK, for scenes of 50, 500 and 5000
// plugins of 20 parameters each (integers, reals, colors, references, integer lists, a text),
// beside the stand-in's own per-call floor: its cheapest entry (a plugin id lookup) called in a
// loop on a renderer holding the scene, asking for every plugin's id in turn, so that the lookups
// range over as much of the renderer's memory as the transfer does.
// Also reference chains of 50, 500 and 5000 materials, each referring to the next, whose names run
// with the references (each plugin's references come after it) or against them: the whole scene
// transferred, the first plugin with its references into an empty renderer, and a plugin "/Top"
// whose reference "/Above" (named before the chain) refers to the first (so that a plugin below the
// one transferred walks the chain), and the first plugin with its references when the chain's last
// plugin refers to one whose class the renderer lacks (every plugin of the chain tries to create it
// again); beside the floor on a renderer holding the chain.
// Every transfer and its floor run in rounds (Rounds.h): 9 after an untimed one, the first of a
// round moving one place on each time, each transfer repeated so that a timed part handles some
// 5000 plugins. Prints the time per plugin and per SDK call, the median of the per-round ratios
// (the floor's time per call / the transfer's time per SDK call: its speed as a share of the
// floor's) with their spread, the per-item growth beside the floor's own and the peak memory. The
// benchmark stays on the processor it starts on.
#include "bridge/RendererTransferCalls.h"
#include "bridge/SceneToRenderer.h"
#include "plat/DynLib.h"
#include "rendersdk/SdkText.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/TarnSdkLoader.h"
#include "scene/CriticalSectionLock.h"
#include "scene/Scene.h"
#include "tarnsdk/TarnSdkTestHooks.h"

#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<long> kSizes = {50, 500, 5000};
constexpr int kParams = 20;
constexpr int kRounds = 9;
// Plugin ids asked for in one timed part of the floor.
constexpr long kFloorCalls = 200000;

TarnSdkTest_callCount_fn* g_callCount = nullptr;

bool loadStandIn() {
  static TarnSdkLoader loader;
  try {
    loadSdkLibrary(loader, TARNSDK_LIBRARY);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_scene_transfer: %s\n", e.what());
    return false;
  }
  g_callCount = reinterpret_cast<TarnSdkTest_callCount_fn*>(
      plat::getSymbol(loader.module, "TarnSdkTest_callCount"));
  return g_callCount != nullptr;
}

std::string pluginName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "/Bench/P%05d", i);
  return name;
}

// A scene of `count` plugins whose parameter texts are written straight into their maps.
TarnCef::SceneRef makeScene(int count) {
  TarnCef::SceneRef scene(new TarnCef::Scene("bench"));
  TarnCef::CriticalSectionLock lock(scene->criticalSection());
  for (int i = 0; i < count; ++i) {
    TarnCef::Plugin* p = scene->newPlugin("BenchMaterial", pluginName(i), "material", false);
    auto& params = p->params(lock);
    for (int k = 0; k < 5; ++k) {
      params["i" + std::to_string(k)] = std::to_string(i + k);
      params["f" + std::to_string(k)] = "0.5";
    }
    for (int k = 0; k < 4; ++k) params["c" + std::to_string(k)] = "Color(1, 0.5, 0.25)";
    for (int k = 0; k < 3; ++k) params["p" + std::to_string(k)] = pluginName((i + k + 1) % count);
    params["l0"] = "List(1, 2, 3)";
    params["l1"] = "List(4, 5, 6, 7)";
    params["t0"] = "label";
  }
  return scene;
}

// Transfers `repeats` times into a fresh renderer each time: the seconds of one, with the SDK
// calls of one kept in the values under `name` and " calls"; negative when a transfer failed.
template <typename Transfer>
double timedTransfers(long repeats, const std::string& name, RoundValues& values,
                      Transfer transfer) {
  double seconds = 0;
  uint64_t calls = 0;
  bool done = true;
  for (long i = 0; i < repeats; ++i) {
    TarnRendererOptions options = TarnRendererOptions::startupTest();
    Tarn::TarnRenderer renderer(options);
    const uint64_t before = g_callCount();
    const auto start = std::chrono::steady_clock::now();
    done = transfer(renderer) && done;
    seconds += secondsSince(start);
    calls += g_callCount() - before;
    renderer.release();
  }
  values[name + " calls"] = static_cast<double>(calls) / static_cast<double>(repeats);
  return done ? seconds / static_cast<double>(repeats) : -1.0;
}

// The floor on the renderer given: the cheapest entry asked for every one of the names in turn;
// the seconds of one call.
double floorCalls(Tarn::TarnRenderer& renderer, const std::vector<std::string>& names) {
  size_t next = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < kFloorCalls; ++i) {
    benchmark::DoNotOptimize(
        TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer.handle(), names[next].c_str()));
    if (++next == names.size()) next = 0;
  }
  return secondsSince(start) / static_cast<double>(kFloorCalls);
}

// The names of a scene's plugins in a scattered order.
std::vector<std::string> scatteredNames(long count) {
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i)
    names.push_back(pluginName(static_cast<int>((i * 7919) % count)));
  return names;
}

// A chain of `count` materials, each referring to the next; `against`: the names run the other way.
TarnCef::SceneRef makeChain(int count, bool against) {
  TarnCef::SceneRef scene(new TarnCef::Scene("chain"));
  TarnCef::CriticalSectionLock lock(scene->criticalSection());
  auto nameOf = [count, against](int i) { return pluginName(against ? count - 1 - i : i); };
  for (int i = 0; i < count; ++i) {
    TarnCef::Plugin* p = scene->newPlugin("MtlMulti", nameOf(i), "material", false);
    if (i + 1 < count) p->params(lock)["mtls_list"] = "List(" + nameOf(i + 1) + ")";
  }
  return scene;
}

// The ways a chain is transferred.
enum class ChainWay { kWhole, kOne, kBelow, kRefused };

struct ChainCase {
  const char* name;
  ChainWay way;
  bool against;
};
const ChainCase kChainCases[] = {
    {"whole with", ChainWay::kWhole, false},     {"whole against", ChainWay::kWhole, true},
    {"one with", ChainWay::kOne, false},         {"one against", ChainWay::kOne, true},
    {"below with", ChainWay::kBelow, false},     {"below against", ChainWay::kBelow, true},
    {"refused with", ChainWay::kRefused, false}, {"refused against", ChainWay::kRefused, true},
};

// The chain of the case, with "/Top" and "/Above", or the refused plugin, as the case needs.
TarnCef::SceneRef chainOf(long count, const ChainCase& c) {
  TarnCef::SceneRef scene = makeChain(static_cast<int>(count), c.against);
  const std::string head = pluginName(c.against ? static_cast<int>(count) - 1 : 0);
  TarnCef::CriticalSectionLock lock(scene->criticalSection());
  if (c.way == ChainWay::kRefused) {
    scene->newPlugin("UnknownToTheRenderer", "/Unknown", "material", false);
    scene->getPlugin(pluginName(c.against ? 0 : static_cast<int>(count) - 1))
        ->params(lock)["mtls_list"] = "List(/Unknown)";
  }
  if (c.way == ChainWay::kBelow) {
    scene->newPlugin("MtlMulti", "/Top", "material", false)->params(lock)["mtls_list"] =
        "List(/Above)";
    scene->newPlugin("MtlMulti", "/Above", "material", false)->params(lock)["mtls_list"] =
        "List(" + head + ")";
  }
  return scene;
}

// One transfer of the chain of the case; false when it did not go as it should.
bool transferChain(TarnCef::Scene* scene, long count, const ChainCase& c,
                   Tarn::TarnRenderer& renderer) {
  const std::string head = pluginName(c.against ? static_cast<int>(count) - 1 : 0);
  switch (c.way) {
    case ChainWay::kOne:
      return TarnCef::sceneSetRenderPlugin(scene, &renderer, head.c_str());
    case ChainWay::kRefused:
      // The call reports that not everything went over.
      return !TarnCef::sceneSetRenderPlugin(scene, &renderer, head.c_str());
    case ChainWay::kBelow:
      return TarnCef::transferPluginToRenderer(scene->getPlugin("/Top"), scene, &renderer)
          .namesPlugin();
    case ChainWay::kWhole:
      TarnCef::setupRendererFromScene(scene, &renderer);
      return true;
  }
  return false;
}

// Prints one transfer per size: its time per plugin and per SDK call beside the floor's per call,
// and the median of the per-round ratios floor / transfer per call.
void printTransfer(const char* title, const SizedResults& bySize, const std::string& name) {
  std::printf("  %s\n", title);
  double first = 0, last = 0, floorFirst = 0, floorLast = 0;
  for (const auto& [n, r] : bySize) {
    if (!r.has(name)) continue;
    const double perPlugin = r.figure(name).median / static_cast<double>(n);
    const double calls = r.figure(name + " calls").median;
    const double floorNs = r.figure("floor").median * 1e9;
    if (first == 0) first = perPlugin, floorFirst = floorNs;
    last = perPlugin, floorLast = floorNs;
    std::printf(
        "    %5ld plugins: %8.2f us a plugin, %6.1f SDK calls a plugin, %6.1f ns a call; "
        "floor %5.1f ns a call   ",
        n, perPlugin * 1e6, calls / static_cast<double>(n),
        calls > 0 ? r.figure(name).median / calls * 1e9 : 0.0, floorNs);
    printRatio(r.ratio("floor", name + " per call"));
    std::printf("\n");
  }
  if (first > 0 && floorFirst > 0)
    std::printf("    per-item growth x%.2f from smallest to largest (the floor x%.2f)\n",
                last / first, floorLast / floorFirst);
}

// Keeps each side's seconds per SDK call of every round, for the ratios to the floor.
void keepPerCall(SizedResults& bySize, long n, const RoundResults& rounds,
                 const std::vector<std::string>& names) {
  RoundResults withPerCall;
  const int count = rounds.rounds();
  std::vector<std::vector<double>> seconds, calls;
  for (const std::string& name : names) {
    seconds.push_back(rounds.values(name));
    calls.push_back(rounds.values(name + " calls"));
  }
  const std::vector<double> floor = rounds.values("floor");
  for (int i = 0; i < count; ++i) {
    RoundValues values;
    values["floor"] = floor[static_cast<size_t>(i)];
    for (size_t k = 0; k < names.size(); ++k) {
      const double s = seconds[k][static_cast<size_t>(i)];
      const double c = calls[k][static_cast<size_t>(i)];
      values[names[k]] = s;
      values[names[k] + " calls"] = c;
      values[names[k] + " per call"] = c > 0 ? s / c : 0.0;
    }
    withPerCall.addRound(std::move(values));
  }
  bySize[n] = std::move(withPerCall);
}

}  // namespace

int main(int argc, char** argv) {
  if (!loadStandIn()) return 1;
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sizes = firstSizes(kSizes, sizesToRun(argc, argv));
  printRoundsNote("scene transfers and the stand-in's per-call floor", kRounds);
  SizedResults whole, chains;
  for (long n : sizes) {
    const long repeats = std::max(1L, kSizes.back() / n);
    TarnCef::SceneRef scene = makeScene(static_cast<int>(n));
    TarnRendererOptions options = TarnRendererOptions::startupTest();
    Tarn::TarnRenderer holding(options);
    TarnCef::setupRendererFromScene(scene.get(), &holding);
    const std::vector<std::string> names = scatteredNames(n);
    Rounds rounds(kRounds);
    rounds.add("whole", [&](RoundValues& values) {
      return timedTransfers(repeats, "whole", values, [&](Tarn::TarnRenderer& renderer) {
        TarnCef::setupRendererFromScene(scene.get(), &renderer);
        return true;
      });
    });
    rounds.add("floor", [&] { return floorCalls(holding, names); });
    const bool ran = rounds.run();
    holding.release();
    if (!ran) {
      std::fprintf(stderr, "bench_scene_transfer: %s at %ld plugins\n", rounds.error().c_str(), n);
      return 1;
    }
    keepPerCall(whole, n, rounds.results(), {"whole"});
  }
  for (long n : sizes) {
    const long repeats = std::max(1L, kSizes.back() / n);
    std::vector<TarnCef::SceneRef> scenes;
    for (const ChainCase& c : kChainCases) scenes.push_back(chainOf(n, c));
    TarnRendererOptions options = TarnRendererOptions::startupTest();
    Tarn::TarnRenderer holding(options);
    TarnCef::setupRendererFromScene(scenes.front().get(), &holding);
    const std::vector<std::string> names = scatteredNames(n);
    Rounds rounds(kRounds);
    std::vector<std::string> caseNames;
    for (size_t k = 0; k < std::size(kChainCases); ++k) {
      const ChainCase& c = kChainCases[k];
      TarnCef::Scene* scene = scenes[k].get();
      caseNames.push_back(c.name);
      rounds.add(c.name, [&c, scene, n, repeats](RoundValues& values) {
        return timedTransfers(repeats, c.name, values, [&](Tarn::TarnRenderer& renderer) {
          return transferChain(scene, n, c, renderer);
        });
      });
    }
    rounds.add("floor", [&] { return floorCalls(holding, names); });
    const bool ran = rounds.run();
    holding.release();
    if (!ran) {
      std::fprintf(stderr, "bench_scene_transfer: %s at a chain of %ld\n", rounds.error().c_str(),
                   n);
      return 1;
    }
    keepPerCall(chains, n, rounds.results(), caseNames);
  }
  std::printf(
      "\nwhole-scene transfer, %d parameters a plugin (reference: the floor on a renderer holding "
      "the scene; ratio = the floor's time per call / the transfer's per SDK call)\n",
      kParams);
  printTransfer("whole scene", whole, "whole");
  std::printf(
      "\nreference chains, names with / against the references (reference: the floor on a "
      "renderer holding the chain; ratio as above)\n");
  for (const ChainCase& c : kChainCases) printTransfer(c.name, chains, c.name);
  printPeakMemory("bench_scene_transfer");
  return 0;
}
