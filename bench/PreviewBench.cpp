// A live material preview behind the UI link, against the stand-in SDK: setParam round trips on
// the previewed material's BRDF (each re-renders the preview before the reply) beside setParam
// round trips on a plugin no preview shows, and the preview pictures per second that reach the UI
// program meanwhile. The size is the number of other plugins in the active scene (10, 100, 1000):
// a preview carries only the material and what it references, so its cost should not grow with
// the scene. The pacing the link imposes, the poll thread's pause after every request, is printed
// beside: a round trip cannot be shorter. Also prints the per-item growth and the peak memory.
#include "RunTimes.h"
#include "bridge/BridgeState.h"
#include "bridge/BridgeTransport.h"
#include "bridge/DispatchRequest.h"
#include "bridge/MessageSocket.h"
#include "bridge/PollThread.h"
#include "bridge/PreviewManager.h"
#include "rendersdk/StartSdk.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

using TarnCef::Message;

const int kSizes[] = {10, 100, 1000};

struct Figures {
  double previewedNs = 0;  // mean setParam round trip on the previewed material
  double plainNs = 0;      // mean setParam round trip on a plugin without a preview
  double picturesPerSecond = 0;
};
std::map<int, Figures> g_figures;

// The UI program's side: a request socket to the bridge and a reply socket for its actions, served
// on a thread of its own that counts the preview pictures.
struct UiSide {
  zmq::socket_t actions{TarnCef::bridgeContext(), zmq::socket_type::rep};
  zmq::socket_t requests{TarnCef::bridgeContext(), zmq::socket_type::req};
  std::atomic<uint64_t> pictures{0};
  std::thread server;

  UiSide() {
    actions.bind("tcp://127.0.0.1:*");
    const std::string endpoint = actions.get(zmq::sockopt::last_endpoint);
    server = std::thread([this] {
      for (;;) {
        std::string text;
        TarnCef::receiveText(actions, true, text);
        const Message action = TarnCef::decodeMessage(text);
        if (action.name == "updatePreviewImage" && action.args.size() == 1) ++pictures;
        TarnCef::sendMessage(actions, Message{":resp", {}});
      }
    });
    server.detach();
    const int port = TarnCef::startTransport(TarnCef::dispatchRequest);
    requests.connect("tcp://127.0.0.1:" + std::to_string(port));
    request(Message{"tarncefLaunched", {endpoint.substr(endpoint.rfind(':') + 1)}});
  }

  Message request(const Message& message) {
    TarnCef::sendMessage(requests, message);
    std::string text;
    TarnCef::receiveText(requests, true, text);
    return TarnCef::decodeMessage(text);
  }
};

UiSide& ui() {
  static UiSide* side = [] {
    if (!startSdk(TARNSDK_FOLDER)) std::fprintf(stderr, "the stand-in SDK did not start\n");
    auto* s = new UiSide;
    TarnCef::PreviewManager::instance().startup();
    return s;
  }();
  return *side;
}

// The active scene: the previewed material with its BRDF, a plain BRDF and `others` more BRDFs.
void makeScene(int others) {
  TarnCef::SceneManager& manager = TarnCef::getSceneManager();
  manager.deleteScene("bench");
  TarnCef::SceneRef scene = manager.createScene("bench", true);
  scene->newPlugin("MtlSingleBRDF", "/Mat", "material", false);
  scene->newPlugin("BRDFTarnMtl", "/Mat/Brdf", "brdf", false);
  scene->setParam("/Mat", "brdf", "/Mat/Brdf");
  scene->newPlugin("BRDFTarnMtl", "/Plain", "brdf", false);
  for (int i = 0; i < others; ++i)
    scene->newPlugin("BRDFTarnMtl", "/Other" + std::to_string(i), "brdf", false);
}

double roundTrip(const Message& message) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(ui().request(message));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void setParams(benchmark::State& state, const char* plugin, bool previewed) {
  const int size = int(state.range(0));
  UiSide& side = ui();
  makeScene(size);
  side.request(Message{"initMaterialPreviewHandler", {"64", "48", "1", "2", "0.5", "3"}});
  side.request(Message{"assetSelected", {"/Mat"}});
  const uint64_t picturesBefore = side.pictures.load();
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  int turn = 0;
  for (auto _ : state) {
    const std::string colour = (++turn % 2) ? "AColor(1, 0, 0, 1)" : "AColor(0, 0, 1, 1)";
    const double s = roundTrip(Message{"setParam", {plugin, "diffuse", colour}});
    seconds += s;
    state.SetIterationTime(s);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Figures& f = g_figures[size];
  (previewed ? f.previewedNs : f.plainNs) = seconds * 1e9 / double(state.iterations());
  if (previewed) f.picturesPerSecond = double(side.pictures.load() - picturesBefore) / wall;
  state.SetItemsProcessed(state.iterations());
}

void BM_SetParamPreviewed(benchmark::State& state) { setParams(state, "/Mat/Brdf", true); }
void BM_SetParamPlain(benchmark::State& state) { setParams(state, "/Plain", false); }

BENCHMARK(BM_SetParamPreviewed)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetParamPlain)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RunTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double pacingMs = TarnCef::kLoopPauseMs;
  std::printf(
      "\nsetParam round trips with a live material preview beside the same request on a plugin "
      "no preview shows, same run; the poll thread pauses %.0f ms after every request:\n",
      pacingMs);
  for (int size : kSizes) {
    if (!g_figures.count(size)) continue;
    const Figures& f = g_figures[size];
    std::printf(
        "  %4d other plugins: previewed %.3f ms (%.1f/s), plain %.3f ms (%.1f/s), preview "
        "cost %.3f ms above plain; %.1f preview pictures/s reached the UI\n",
        size, f.previewedNs / 1e6, 1e9 / f.previewedNs, f.plainNs / 1e6, 1e9 / f.plainNs,
        (f.previewedNs - f.plainNs) / 1e6, f.picturesPerSecond);
  }
  if (g_figures.count(kSizes[0]) && g_figures.count(kSizes[2])) {
    std::printf("per-item growth x%.2f (previewed), x%.2f (plain) from %d to %d other plugins\n",
                g_figures[kSizes[2]].previewedNs / g_figures[kSizes[0]].previewedNs,
                g_figures[kSizes[2]].plainNs / g_figures[kSizes[0]].plainNs, kSizes[0], kSizes[2]);
  }
  struct rusage usage;
  if (::getrusage(RUSAGE_SELF, &usage) == 0) {
    std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  }
  std::fflush(stdout);
  // The bridge's threads run to the end of the process.
  std::_Exit(0);
}
