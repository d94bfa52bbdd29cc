// Requests from a UI-side request socket to the bridge's poll thread and its real request
// dispatcher: setUserData with a text of 100, 1000 and 10000 bytes on a plugin of the active scene
// (the command's lock, frame refresh and preview step, the host handlers, the one reply), beside a
// bare ZeroMQ REQ/REP echo of the same message on the loopback, in the same rounds (Rounds.h): 7
// after an untimed one, the first of a round alternating, each side sending 40 requests a round.
//
// The poll thread pauses 10 ms after every request, so a request sent right after the previous
// reply waits for that pause. The round trips set beside the echo are sent once the pause is over
// (each after a wait a little longer than the pause, the echo's spaced the same): the work of a
// request. The pacing is printed apart, from requests sent back to back. Prints per size the
// medians over the rounds of each round's median and 95th percentile round trip, the median of
// the per-round ratios (echo / bridge: the bridge's share of the echo's speed) with their spread,
// the per-request growth and the peak memory. `--sizes=N` measures the first N sizes only.
#include "bridge/BridgeState.h"
#include "bridge/BridgeTransport.h"
#include "bridge/DispatchRequest.h"
#include "bridge/MessageSocket.h"
#include "bridge/PollThread.h"
#include "plat/Time.h"
#include "scene/SceneManager.h"

#include "Rounds.h"

#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::vector<long> kSizes = {100, 1000, 10000};
constexpr int kRounds = 7;
// Round trips of each side in a round.
constexpr int kRoundTrips = 40;
// Requests sent back to back to time the pacing.
constexpr int kPacedRequests = 50;
constexpr const char* kPlugin = "/BenchTexture";

// One round trip's seconds; negative when the reply was not the request's answer.
double roundTrip(zmq::socket_t& socket, const TarnCef::Message& request) {
  const auto start = std::chrono::steady_clock::now();
  TarnCef::sendMessage(socket, request);
  std::string text;
  TarnCef::receiveText(socket, true, text);
  const TarnCef::Message reply = TarnCef::decodeMessage(text);
  const double seconds = secondsSince(start);
  if (reply.name == ":resp") return seconds;
  std::fprintf(stderr, "bench_bridge_link: %s\n", text.c_str());
  return -1;
}

TarnCef::Message setUserData(long size) {
  return TarnCef::Message{"setUserData",
                          {kPlugin, "bench_text", std::string(static_cast<size_t>(size), 'a')}};
}

// The bridge's reply socket with its poll thread and the real dispatcher, once for the process; a
// scene with one texture is active.
int bridgePort() {
  static const int port = [] {
    TarnCef::getSceneManager().newScene("bench", true);
    std::string made;
    TarnCef::getSceneManager().getActive()->createPlugin("TexBitmap", kPlugin, made, false, false,
                                                         true);
    return TarnCef::startTransport(TarnCef::dispatchRequest);
  }();
  return port;
}

// The reference: a bare REQ/REP pair whose reply side runs on a thread of its own and sends each
// message straight back, until it is sent "stop".
class BareEcho {
 public:
  BareEcho() {
    rep_.bind("tcp://127.0.0.1:*");
    endpoint_ = rep_.get(zmq::sockopt::last_endpoint);
    server_ = std::thread([this] {
      for (;;) {
        std::string text;
        TarnCef::receiveText(rep_, true, text);
        const TarnCef::Message request = TarnCef::decodeMessage(text);
        if (request.name == "stop") {
          TarnCef::sendMessage(rep_, TarnCef::Message{":resp", {}});
          return;
        }
        TarnCef::sendMessage(rep_, TarnCef::Message{":resp", request.args});
      }
    });
  }
  ~BareEcho() { server_.join(); }
  const std::string& endpoint() const { return endpoint_; }

 private:
  zmq::socket_t rep_{TarnCef::bridgeContext(), zmq::socket_type::rep};
  std::string endpoint_;
  std::thread server_;
};

// A round's requests on one side, each sent once the poll thread's pause after the one before is
// over: the round's median round trip (returned) and its 95th percentile (kept under the side's
// name and " p95"); negative when a reply was wrong.
double spacedRoundTrips(zmq::socket_t& socket, const TarnCef::Message& request,
                        const std::string& side, RoundValues& values) {
  std::vector<double> seconds;
  for (int i = 0; i < kRoundTrips; ++i) {
    plat::sleepMs(TarnCef::kLoopPauseMs + 2);
    const double trip = roundTrip(socket, request);
    if (trip < 0) return -1;
    seconds.push_back(trip);
  }
  std::sort(seconds.begin(), seconds.end());
  values[side + " p95"] = seconds[seconds.size() * 95 / 100];
  return medianOf(seconds);
}

void printFigures(const RoundResults& r, const std::string& figure, const char* title) {
  const Spread bridge = r.figure("bridge" + figure), echo = r.figure("echo" + figure);
  std::printf("    %-6s bridge %8.1f us (%.1f-%.1f)   echo %8.1f us (%.1f-%.1f)   ", title,
              bridge.median * 1e6, bridge.lowest * 1e6, bridge.highest * 1e6, echo.median * 1e6,
              echo.lowest * 1e6, echo.highest * 1e6);
  printRatio(r.ratio("echo" + figure, "bridge" + figure));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (bridgePort() == 0) {
    std::fprintf(stderr, "bench_bridge_link: the bridge's reply socket could not be bound\n");
    return 1;
  }
  zmq::socket_t toBridge(TarnCef::bridgeContext(), zmq::socket_type::req);
  toBridge.connect("tcp://127.0.0.1:" + std::to_string(bridgePort()));
  int failed = 0;
  {
    BareEcho echo;
    zmq::socket_t toEcho(TarnCef::bridgeContext(), zmq::socket_type::req);
    toEcho.connect(echo.endpoint());
    printRoundsNote("setUserData through the bridge beside a bare REQ/REP echo", kRounds);
    SizedResults bySize;
    for (const long size : firstSizes(kSizes, sizesToRun(argc, argv))) {
      const TarnCef::Message request = setUserData(size);
      Rounds rounds(kRounds);
      rounds.add("bridge", [&](RoundValues& values) {
        return spacedRoundTrips(toBridge, request, "bridge", values);
      });
      rounds.add("echo", [&](RoundValues& values) {
        return spacedRoundTrips(toEcho, request, "echo", values);
      });
      if (!runAtSize("bench_bridge_link", "setUserData", size, rounds, bySize)) {
        failed = 1;
        break;
      }
    }
    std::printf(
        "\nsetUserData through the bridge's poll thread and request dispatcher, sent once the "
        "poll thread's pause is over, beside a bare REQ/REP echo of the same message (%d round "
        "trips a side a round; per round its median and 95th percentile, medians over the rounds "
        "with the lowest and highest):\n",
        kRoundTrips);
    for (const auto& [size, r] : bySize) {
      std::printf("  %5ld bytes\n", size);
      printFigures(r, "", "median");
      printFigures(r, " p95", "p95");
    }
    if (bySize.size() > 1) {
      const RoundResults& smallest = bySize.begin()->second;
      const RoundResults& largest = bySize.rbegin()->second;
      std::printf(
          "  per-request growth x%.2f (bridge median), x%.2f (echo median) from %ld to %ld "
          "bytes\n",
          largest.figure("bridge").median / smallest.figure("bridge").median,
          largest.figure("echo").median / smallest.figure("echo").median, bySize.begin()->first,
          bySize.rbegin()->first);
    }
    roundTrip(toEcho, TarnCef::Message{"stop", {}});
  }
  // The pacing: requests sent back to back, each waiting for the pause after the one before.
  std::vector<double> paced;
  for (int i = 0; i < kPacedRequests; ++i)
    paced.push_back(roundTrip(toBridge, setUserData(kSizes[0])));
  const Spread pacing = spreadOf(paced);
  std::printf(
      "pacing (apart, no reference): the poll thread pauses %u ms after every request; %d "
      "requests sent back to back take median %.2f ms (%.2f-%.2f) each (at most %.0f requests a "
      "second)\n",
      TarnCef::kLoopPauseMs, kPacedRequests, pacing.median * 1e3, pacing.lowest * 1e3,
      pacing.highest * 1e3, pacing.median > 0 ? 1.0 / pacing.median : 0.0);
  printPeakMemory("bench_bridge_link");
  return failed;
}
