// Round trips of a getSceneId-like request (one argument of 100, 1000 and 10000 bytes, answered
// with a text of the same size) from a UI-side request socket to the bridge's poll thread, beside a
// bare ZeroMQ REQ/REP loop on the loopback measured in the same run. The poll thread pauses 10 ms
// after every request, so that pause is the floor of a round trip over the bridge: the figure that
// counts is the time above it, set beside the bare loop's round trip. Prints round trips per second
// and the latency at each size, the per-item growth and the peak memory.
#include "RunTimes.h"
#include "bridge/BridgeState.h"
#include "bridge/BridgeTransport.h"
#include "bridge/EventRegistry.h"
#include "bridge/MessageSocket.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

const int kSizes[] = {100, 1000, 10000};

std::map<int, double> g_bridgeNs;  // mean round trip by argument size
std::map<int, double> g_bareNs;

// The dispatcher of the benchmark's bridge: answers getSceneId with a text as long as its argument
// and calls the (absent) host handlers, as the real dispatcher does.
void dispatch(const TarnCef::Message& request) {
  TarnCef::Message reply{":resp", {}};
  if (request.name == "getSceneId" && !request.args.empty()) {
    reply.args.push_back(std::string(request.args[0].size(), 's'));
  }
  TarnCef::eventRegistry().fireEventHandlers(request, false, false);
  TarnCef::sendMessage(*TarnCef::bridgeState().replySocket.load(), reply);
}

double roundTrip(zmq::socket_t& socket, const TarnCef::Message& request) {
  const auto start = std::chrono::steady_clock::now();
  TarnCef::sendMessage(socket, request);
  std::string text;
  TarnCef::receiveText(socket, true, text);
  benchmark::DoNotOptimize(TarnCef::decodeMessage(text));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BridgeRoundTrip(benchmark::State& state) {
  const int size = int(state.range(0));
  static int port = TarnCef::startTransport(dispatch);
  zmq::socket_t ui(TarnCef::bridgeContext(), zmq::socket_type::req);
  ui.connect("tcp://127.0.0.1:" + std::to_string(port));
  const TarnCef::Message request{"getSceneId", {std::string(size, 'a')}};
  roundTrip(ui, request);  // connected and the poll thread awake
  double seconds = 0;
  for (auto _ : state) {
    double s = roundTrip(ui, request);
    seconds += s;
    state.SetIterationTime(s);
  }
  g_bridgeNs[size] = seconds * 1e9 / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

// The reference: the same messages through a bare REQ/REP pair whose reply side runs on a thread of
// its own and answers at once.
void BM_BareRoundTrip(benchmark::State& state) {
  const int size = int(state.range(0));
  zmq::socket_t rep(TarnCef::bridgeContext(), zmq::socket_type::rep);
  rep.bind("tcp://127.0.0.1:*");
  std::string endpoint = rep.get(zmq::sockopt::last_endpoint);
  std::thread server([&rep] {
    for (;;) {
      std::string text;
      TarnCef::receiveText(rep, true, text);
      TarnCef::Message request = TarnCef::decodeMessage(text);
      TarnCef::Message reply{":resp", {}};
      if (request.name == "stop") {
        TarnCef::sendMessage(rep, reply);
        return;
      }
      if (!request.args.empty()) reply.args.push_back(std::string(request.args[0].size(), 's'));
      TarnCef::sendMessage(rep, reply);
    }
  });
  zmq::socket_t ui(TarnCef::bridgeContext(), zmq::socket_type::req);
  ui.connect(endpoint);
  const TarnCef::Message request{"getSceneId", {std::string(size, 'a')}};
  roundTrip(ui, request);
  double seconds = 0;
  for (auto _ : state) {
    double s = roundTrip(ui, request);
    seconds += s;
    state.SetIterationTime(s);
  }
  roundTrip(ui, TarnCef::Message{"stop", {}});
  server.join();
  g_bareNs[size] = seconds * 1e9 / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BridgeRoundTrip)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRoundTrip)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->UseManualTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RunTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double pacingNs = TarnCef::kLoopPauseMs * 1e6;
  std::printf(
      "\ngetSceneId round trips over the bridge (poll thread pausing %u ms a request) beside "
      "a bare REQ/REP loop, same run:\n",
      TarnCef::kLoopPauseMs);
  for (int size : kSizes) {
    if (!g_bridgeNs.count(size) || !g_bareNs.count(size)) continue;
    const double bridge = g_bridgeNs[size];
    const double bare = g_bareNs[size];
    const double above = bridge - pacingNs;
    std::printf(
        "  %5d bytes: bridge %.3f ms (%.1f/s), %.3f ms above the pacing; bare %.3f ms "
        "(%.0f/s); above the pacing / bare = %.1fx\n",
        size, bridge / 1e6, 1e9 / bridge, above / 1e6, bare / 1e6, 1e9 / bare, above / bare);
  }
  if (g_bridgeNs.count(kSizes[0]) && g_bridgeNs.count(kSizes[2]) && g_bareNs.count(kSizes[0]) &&
      g_bareNs.count(kSizes[2])) {
    std::printf("per-item growth x%.2f (bridge), x%.2f (bare) from %d to %d bytes\n",
                g_bridgeNs[kSizes[2]] / g_bridgeNs[kSizes[0]],
                g_bareNs[kSizes[2]] / g_bareNs[kSizes[0]], kSizes[0], kSizes[2]);
  }
  struct rusage usage;
  if (::getrusage(RUSAGE_SELF, &usage) == 0) {
    std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  }
  return 0;
}
