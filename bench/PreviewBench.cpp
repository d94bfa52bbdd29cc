// A live material preview behind the UI link, against the stand-in SDK: setParam round trips on
// the previewed material's BRDF (each re-renders the preview before the reply) beside setParam
// round trips on a plugin no preview shows, and the preview pictures per second that reach the UI
// program meanwhile. The size is the number of other plugins in the active scene (10, 100, 1000):
// a preview carries only the material and what it references, so its cost should not grow with
// the scene. The pacing the link imposes, the poll thread's pause after every request, is printed
// beside: a round trip cannot be shorter. Both sides run in the same rounds (Rounds.h): 7 after an
// untimed one, the first of a round alternating, 15 round trips a side a round. Prints the medians
// of the rounds' mean round trips, the median of the per-round ratios (plain / previewed) with
// their spread, the per-item growth and the peak memory. `--sizes=N` measures the first N sizes.
#include "Rounds.h"
#include "bridge/BridgeState.h"
#include "bridge/BridgeTransport.h"
#include "bridge/DispatchRequest.h"
#include "bridge/MessageSocket.h"
#include "bridge/PollThread.h"
#include "bridge/PreviewManager.h"
#include "rendersdk/StartSdk.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <zmq.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using TarnCef::Message;

const std::vector<long> kSizes = {10, 100, 1000};
constexpr int kRounds = 7;
// setParam round trips of each side in a round.
constexpr int kRoundTrips = 15;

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
  const Message reply = ui().request(message);
  const double seconds = secondsSince(start);
  return reply.name == ":resp" ? seconds : -1.0;
}

// A round's setParam round trips on the plugin, the colour changing each time: the mean seconds
// of one (negative when a reply was not the answer). On the previewed material, the preview
// pictures per second that reached the UI meanwhile are kept under "pictures/s".
double setParams(const char* plugin, bool previewed, RoundValues& values) {
  UiSide& side = ui();
  const uint64_t picturesBefore = side.pictures.load();
  const auto start = std::chrono::steady_clock::now();
  for (int turn = 0; turn < kRoundTrips; ++turn) {
    const char* colour = turn % 2 ? "AColor(1, 0, 0, 1)" : "AColor(0, 0, 1, 1)";
    if (roundTrip(Message{"setParam", {plugin, "diffuse", colour}}) < 0) return -1;
  }
  const double seconds = secondsSince(start);
  if (previewed)
    values["pictures/s"] = static_cast<double>(side.pictures.load() - picturesBefore) / seconds;
  return seconds / kRoundTrips;
}

}  // namespace

int main(int argc, char** argv) {
  int failed = 0;
  printRoundsNote("setParam with a live material preview beside setParam on a plain plugin",
                  kRounds);
  SizedResults bySize;
  for (const long size : firstSizes(kSizes, sizesToRun(argc, argv))) {
    makeScene(static_cast<int>(size));
    ui().request(Message{"initMaterialPreviewHandler", {"64", "48", "1", "2", "0.5", "3"}});
    ui().request(Message{"assetSelected", {"/Mat"}});
    Rounds rounds(kRounds);
    rounds.add("previewed",
               [](RoundValues& values) { return setParams("/Mat/Brdf", true, values); });
    rounds.add("plain", [](RoundValues& values) { return setParams("/Plain", false, values); });
    if (!runAtSize("bench_preview", "setParam", size, rounds, bySize)) {
      failed = 1;
      break;
    }
  }
  std::printf(
      "\nsetParam round trips with a live material preview beside the same request on a plugin "
      "no preview shows (%d a side a round; mean per round, medians over the rounds with the "
      "lowest and highest); the poll thread pauses %u ms after every request:\n",
      kRoundTrips, TarnCef::kLoopPauseMs);
  for (const auto& [size, r] : bySize) {
    const Spread previewed = r.figure("previewed"), plain = r.figure("plain");
    std::printf(
        "  %4ld other plugins: previewed %.3f ms (%.3f-%.3f), plain %.3f ms (%.3f-%.3f), preview "
        "cost %.3f ms above plain; %.1f preview pictures/s reached the UI\n    ",
        size, previewed.median * 1e3, previewed.lowest * 1e3, previewed.highest * 1e3,
        plain.median * 1e3, plain.lowest * 1e3, plain.highest * 1e3,
        (previewed.median - plain.median) * 1e3, r.figure("pictures/s").median);
    printRatio(r.ratio("plain", "previewed"));
    std::printf(" (plain / previewed)\n");
  }
  if (bySize.size() > 1) {
    const RoundResults& smallest = bySize.begin()->second;
    const RoundResults& largest = bySize.rbegin()->second;
    std::printf("per-item growth x%.2f (previewed), x%.2f (plain) from %ld to %ld other plugins\n",
                largest.figure("previewed").median / smallest.figure("previewed").median,
                largest.figure("plain").median / smallest.figure("plain").median,
                bySize.begin()->first, bySize.rbegin()->first);
  }
  printPeakMemory("bench_preview");
  std::fflush(stdout);
  // The bridge's threads run to the end of the process.
  std::_Exit(failed);
}
