// Requests from a UI-side request socket to the bridge's poll thread and its real request
// dispatcher: setUserData with a text of 100, 1000 and 10000 bytes on a plugin of the active scene
// (the command's lock, frame refresh and preview step, the host handlers, the one reply), beside a
// bare ZeroMQ REQ/REP echo of the same message on the loopback, measured in the same run.
//
// The poll thread pauses 10 ms after every request, so a request sent right after the previous
// reply waits for that pause. The round trips set beside the echo are sent once the pause is over
// (each after a wait a little longer than the pause): the work of a request. The pacing is printed
// apart, from requests sent back to back. Prints the median and the 99th percentile at each size,
// their ratio to the echo's, the per-item growth and the peak memory.
#include "bridge/BridgeState.h"
#include "bridge/BridgeTransport.h"
#include "bridge/DispatchRequest.h"
#include "bridge/MessageSocket.h"
#include "plat/Time.h"
#include "scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kSizes[] = {100, 1000, 10000};
// Round trips timed at each size, on each side.
constexpr int kRoundTrips = 200;
// Requests sent back to back to time the pacing.
constexpr int kPacedRequests = 50;
constexpr const char* kPlugin = "/BenchTexture";

struct Figures {
  double median = 0;
  double p99 = 0;
};
std::map<int, Figures> g_bridge, g_bare;
Figures g_paced;

Figures figuresOf(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  Figures f;
  f.median = seconds[seconds.size() / 2];
  f.p99 = seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)];
  return f;
}

double roundTrip(zmq::socket_t& socket, const TarnCef::Message& request) {
  const auto start = std::chrono::steady_clock::now();
  TarnCef::sendMessage(socket, request);
  std::string text;
  TarnCef::receiveText(socket, true, text);
  const TarnCef::Message reply = TarnCef::decodeMessage(text);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (reply.name != ":resp") std::fprintf(stderr, "bench_bridge_link: %s\n", text.c_str());
  return seconds;
}

TarnCef::Message setUserData(int size) {
  return TarnCef::Message{"setUserData", {kPlugin, "bench_text", std::string(size, 'a')}};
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

void BM_BridgeRoundTrip(benchmark::State& state) {
  const int size = int(state.range(0));
  zmq::socket_t ui(TarnCef::bridgeContext(), zmq::socket_type::req);
  ui.connect("tcp://127.0.0.1:" + std::to_string(bridgePort()));
  const TarnCef::Message request = setUserData(size);
  roundTrip(ui, request);  // connected and the poll thread awake
  for (auto _ : state) {
    std::vector<double> seconds;
    for (int i = 0; i < kRoundTrips; ++i) {
      // The poll thread's pause after the previous request is over.
      plat::sleepMs(TarnCef::kLoopPauseMs + 2);
      seconds.push_back(roundTrip(ui, request));
    }
    g_bridge[size] = figuresOf(seconds);
    state.SetIterationTime(g_bridge[size].median);
  }
}

// The pacing: requests sent back to back, each waiting for the pause after the one before.
void BM_BridgePacing(benchmark::State& state) {
  zmq::socket_t ui(TarnCef::bridgeContext(), zmq::socket_type::req);
  ui.connect("tcp://127.0.0.1:" + std::to_string(bridgePort()));
  const TarnCef::Message request = setUserData(kSizes[0]);
  roundTrip(ui, request);
  for (auto _ : state) {
    std::vector<double> seconds;
    for (int i = 0; i < kPacedRequests; ++i) seconds.push_back(roundTrip(ui, request));
    g_paced = figuresOf(seconds);
    state.SetIterationTime(g_paced.median);
  }
}

// The reference: the same messages through a bare REQ/REP pair whose reply side runs on a thread of
// its own and sends each message straight back.
void BM_BareEcho(benchmark::State& state) {
  const int size = int(state.range(0));
  zmq::socket_t rep(TarnCef::bridgeContext(), zmq::socket_type::rep);
  rep.bind("tcp://127.0.0.1:*");
  const std::string endpoint = rep.get(zmq::sockopt::last_endpoint);
  std::thread server([&rep] {
    for (;;) {
      std::string text;
      TarnCef::receiveText(rep, true, text);
      const TarnCef::Message request = TarnCef::decodeMessage(text);
      if (request.name == "stop") {
        TarnCef::sendMessage(rep, TarnCef::Message{":resp", {}});
        return;
      }
      TarnCef::sendMessage(rep, TarnCef::Message{":resp", request.args});
    }
  });
  zmq::socket_t ui(TarnCef::bridgeContext(), zmq::socket_type::req);
  ui.connect(endpoint);
  const TarnCef::Message request = setUserData(size);
  roundTrip(ui, request);
  for (auto _ : state) {
    std::vector<double> seconds;
    for (int i = 0; i < kRoundTrips; ++i) {
      // Spaced like the bridge's round trips, so both sides start from the same idle state.
      plat::sleepMs(TarnCef::kLoopPauseMs + 2);
      seconds.push_back(roundTrip(ui, request));
    }
    g_bare[size] = figuresOf(seconds);
    state.SetIterationTime(g_bare[size].median);
  }
  roundTrip(ui, TarnCef::Message{"stop", {}});
  server.join();
}

// Each size's bridge round trips right beside the echo's.
void registerBenchmarks() {
  for (int size : kSizes) {
    benchmark::RegisterBenchmark("BM_BridgeRoundTrip", BM_BridgeRoundTrip)
        ->Arg(size)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_BareEcho", BM_BareEcho)
        ->Arg(size)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_BridgePacing", BM_BridgePacing)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (bridgePort() == 0) {
    std::fprintf(stderr, "bench_bridge_link: the bridge's reply socket could not be bound\n");
    return 1;
  }
  registerBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\nsetUserData through the bridge's poll thread and request dispatcher, sent once the "
      "poll thread's pause is over, beside a bare REQ/REP echo of the same message (%d round "
      "trips each, same run):\n",
      kRoundTrips);
  for (int size : kSizes) {
    if (!g_bridge.count(size) || !g_bare.count(size)) continue;
    const Figures& bridge = g_bridge[size];
    const Figures& bare = g_bare[size];
    std::printf(
        "  %5d bytes: bridge median %7.1f us, p99 %7.1f us; echo median %7.1f us, p99 %7.1f us; "
        "ratio (bridge / echo) median %.2f, p99 %.2f\n",
        size, bridge.median * 1e6, bridge.p99 * 1e6, bare.median * 1e6, bare.p99 * 1e6,
        bridge.median / bare.median, bridge.p99 / bare.p99);
  }
  if (g_bridge.count(kSizes[0]) && g_bridge.count(kSizes[2]) && g_bare.count(kSizes[0]) &&
      g_bare.count(kSizes[2])) {
    std::printf("per-item growth x%.2f (bridge median), x%.2f (echo median) from %d to %d bytes\n",
                g_bridge[kSizes[2]].median / g_bridge[kSizes[0]].median,
                g_bare[kSizes[2]].median / g_bare[kSizes[0]].median, kSizes[0], kSizes[2]);
  }
  std::printf(
      "pacing (apart): the poll thread pauses %u ms after every request; requests sent back to "
      "back take median %.2f ms, p99 %.2f ms each (at most %.0f requests a second)\n",
      TarnCef::kLoopPauseMs, g_paced.median * 1e3, g_paced.p99 * 1e3,
      g_paced.median > 0 ? 1.0 / g_paced.median : 0.0);
  struct rusage usage;
  if (::getrusage(RUSAGE_SELF, &usage) == 0) {
    std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  }
  return 0;
}
