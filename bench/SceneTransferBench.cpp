// The whole-scene transfer into a renderer of the stand-in SDK, for scenes of 50, 500 and 5000
// plugins of 20 parameters each (integers, reals, colors, references, integer lists, a text): the
// SDK calls it makes per second beside the stand-in's own per-call floor (the cheapest entry,
// called in a loop), measured in the same run, and that floor again on a renderer holding each
// scene. Prints the time per plugin at each size, the ratio to the floor, the per-item growth
// beside the floor's own and the peak memory.
// Also reference chains of 50, 500 and 5000 materials, each referring to the next, whose names run
// with the references (each plugin's references come after it) or against them: the whole scene
// transferred, the first plugin with its references into an empty renderer, and a plugin "/Top"
// whose reference "/Above" (named before the chain) refers to the first (so that a plugin below the
// one transferred walks the chain), and the first plugin with its references when the chain's last
// plugin refers to one whose class the renderer lacks (every plugin of the chain tries to create it
// again); time per plugin, beside the floor on a renderer holding the chain.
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

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kSizes[] = {50, 500, 5000};
constexpr int kParams = 20;

TarnSdkTest_callCount_fn* g_callCount = nullptr;
std::map<int, double> g_callsPerSecond;  // by scene size
std::map<int, double> g_nsPerPlugin;
double g_floorNs = 0;
std::map<int, double> g_floorNsAt;  // by scene size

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

void BM_WholeSceneTransfer(benchmark::State& state) {
  const int count = int(state.range(0));
  TarnCef::SceneRef scene = makeScene(count);
  uint64_t calls = 0;
  double seconds = 0;
  for (auto _ : state) {
    TarnRendererOptions options = TarnRendererOptions::startupTest();
    Tarn::TarnRenderer renderer(options);
    const uint64_t before = g_callCount();
    const auto start = std::chrono::steady_clock::now();
    TarnCef::setupRendererFromScene(scene.get(), &renderer);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    calls += g_callCount() - before;
    seconds += s;
    state.SetIterationTime(s);
    renderer.release();
  }
  g_callsPerSecond[count] = double(calls) / seconds;
  g_nsPerPlugin[count] = seconds * 1e9 / double(state.iterations()) / count;
  state.counters["sdk_calls"] = double(calls) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * count);
}

// The floor: the cheapest entry (a plugin id lookup) called in a loop.
void BM_StandInCallFloor(benchmark::State& state) {
  TarnRendererOptions options = TarnRendererOptions::startupTest();
  Tarn::TarnRenderer renderer(options);
  int64_t id = -1;
  TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer.handle(), "/Floor", "BenchMaterial", 1, &id);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer.handle(), "/Floor"));
  }
  g_floorNs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() *
              1e9 / double(state.iterations());
  renderer.release();
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
}

// The floor at each scene size: the same cheapest entry on a renderer holding the transferred
// scene, asked for every plugin's id in turn, so that the lookups range over as much of the
// renderer's memory as the transfer does.
void BM_StandInCallFloorAtSize(benchmark::State& state) {
  const int count = int(state.range(0));
  TarnCef::SceneRef scene = makeScene(count);
  TarnRendererOptions options = TarnRendererOptions::startupTest();
  Tarn::TarnRenderer renderer(options);
  TarnCef::setupRendererFromScene(scene.get(), &renderer);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(pluginName((i * 7919) % count));
  size_t next = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer.handle(), names[next].c_str()));
    if (++next == names.size()) next = 0;
  }
  g_floorNsAt[count] =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e9 /
      double(state.iterations());
  renderer.release();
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

std::map<std::string, double> g_chainNsPerPlugin;  // by "whole|one|below with|against/size"

// range(0): links; range(1): 1 names against the references; range(2): 1 the first plugin alone,
// 2 "/Top" above it, 3 the first plugin alone with a refused plugin at the chain's end.
void BM_ChainTransfer(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool against = state.range(1) != 0;
  const bool refused = state.range(2) == 3;
  const bool one = state.range(2) == 1 || refused;
  const bool below = state.range(2) == 2;
  TarnCef::SceneRef scene = makeChain(count, against);
  const std::string head = pluginName(against ? count - 1 : 0);
  if (refused) {
    TarnCef::CriticalSectionLock lock(scene->criticalSection());
    scene->newPlugin("UnknownToTheRenderer", "/Unknown", "material", false);
    scene->getPlugin(pluginName(against ? 0 : count - 1))->params(lock)["mtls_list"] =
        "List(/Unknown)";
  }
  if (below) {
    TarnCef::CriticalSectionLock lock(scene->criticalSection());
    scene->newPlugin("MtlMulti", "/Top", "material", false)->params(lock)["mtls_list"] =
        "List(/Above)";
    scene->newPlugin("MtlMulti", "/Above", "material", false)->params(lock)["mtls_list"] =
        "List(" + head + ")";
  }
  double seconds = 0;
  for (auto _ : state) {
    TarnRendererOptions options = TarnRendererOptions::startupTest();
    Tarn::TarnRenderer renderer(options);
    const auto start = std::chrono::steady_clock::now();
    if (one) {
      // With a refused plugin at the chain's end the call reports that not everything went over.
      if (TarnCef::sceneSetRenderPlugin(scene.get(), &renderer, head.c_str()) == refused)
        state.SkipWithError(refused ? "the refused plugin was not reported"
                                    : "the chain did not transfer");
    } else if (below) {
      if (!TarnCef::transferPluginToRenderer(scene->getPlugin("/Top"), scene.get(), &renderer)
               .namesPlugin())
        state.SkipWithError("the chain did not transfer");
    } else {
      TarnCef::setupRendererFromScene(scene.get(), &renderer);
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds += s;
    state.SetIterationTime(s);
    renderer.release();
  }
  g_chainNsPerPlugin[std::string(refused ? "refused"
                                 : one   ? "one"
                                 : below ? "below"
                                         : "whole") +
                     (against ? " against" : " with") + "/" + std::to_string(count)] =
      seconds * 1e9 / double(state.iterations()) / count;
}

BENCHMARK(BM_WholeSceneTransfer)->Apply(sizes);
BENCHMARK(BM_ChainTransfer)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}, {0, 1}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandInCallFloor)->Iterations(1000000);
BENCHMARK(BM_StandInCallFloorAtSize)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Iterations(1000000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!loadStandIn()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\nwhole-scene transfer, %d parameters a plugin; SDK calls per second against the "
      "stand-in's per-call floor (%.1f ns a call, %.2f million calls/s):\n",
      kParams, g_floorNs, g_floorNs > 0 ? 1e3 / g_floorNs : 0.0);
  for (int n : kSizes) {
    if (!g_callsPerSecond.count(n)) continue;
    const double perSecond = g_callsPerSecond[n];
    std::printf("  %5d plugins: %.2f million calls/s (%.2fx the floor), %.1f us a plugin\n", n,
                perSecond / 1e6, g_floorNs > 0 ? perSecond * g_floorNs / 1e9 : 0.0,
                g_nsPerPlugin[n] / 1e3);
  }
  for (int n : kSizes) {
    if (g_floorNsAt.count(n))
      std::printf("  the floor on a renderer holding %5d plugins: %.1f ns a call\n", n,
                  g_floorNsAt[n]);
  }
  if (g_nsPerPlugin.count(kSizes[0]) && g_nsPerPlugin.count(kSizes[2])) {
    std::printf("per-item growth x%.2f from %d to %d plugins",
                g_nsPerPlugin[kSizes[2]] / g_nsPerPlugin[kSizes[0]], kSizes[0], kSizes[2]);
    // What the machine's caches and memory add to one call as the renderer grows, same run.
    if (g_floorNsAt.count(kSizes[0]) && g_floorNsAt.count(kSizes[2]))
      std::printf(" (reference: the floor grows x%.2f)",
                  g_floorNsAt[kSizes[2]] / g_floorNsAt[kSizes[0]]);
    std::printf("\n");
  }
  std::printf("\nreference chains, time per plugin (names with / against the references):\n");
  for (const char* what : {"whole with", "whole against", "one with", "one against", "below with",
                           "below against", "refused with", "refused against"}) {
    std::printf("  %-15s", what);
    for (int n : kSizes) {
      const auto it = g_chainNsPerPlugin.find(std::string(what) + "/" + std::to_string(n));
      if (it != g_chainNsPerPlugin.end()) std::printf("  %5d: %8.2f us", n, it->second / 1e3);
    }
    const auto first = g_chainNsPerPlugin.find(std::string(what) + "/" + std::to_string(kSizes[0]));
    const auto last = g_chainNsPerPlugin.find(std::string(what) + "/" + std::to_string(kSizes[2]));
    if (first != g_chainNsPerPlugin.end() && last != g_chainNsPerPlugin.end())
      std::printf("   per-item growth x%.2f", last->second / first->second);
    std::printf("\n");
  }
  struct rusage usage;
  if (::getrusage(RUSAGE_SELF, &usage) == 0)
    std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
