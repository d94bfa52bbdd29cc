// The bridge's actions client on its own thread against a UI reply socket the test answers.
#include "ZmqTestSockets.h"
#include "bridge/ActionsClient.h"
#include "bridge/BridgeState.h"
#include "bridge/MessageSocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TarnCef {
namespace {

using testing::BoundReplySocket;
using testing::connectedRequestSocket;
using testing::receiveWithin;

constexpr int kWaitMs = 20000;

Message receiveAction(zmq::socket_t& ui) {
  std::string text;
  EXPECT_TRUE(receiveWithin(ui, kWaitMs, text));
  return decodeMessage(text);
}

// Only a reply named exactly "shutdownOK" confirms the shutdown. The next action reaching the UI
// shows that the client has handled the previous reply.
TEST(BridgeActionsClientConcurrencyTest, OnlyTheExactNameConfirmsShutdown) {
  BoundReplySocket ui;
  ActionsClient owned(std::make_unique<zmq::socket_t>(connectedRequestSocket(ui.endpoint)));
  ActionsClient* client = &owned;
  const std::vector<std::string> notConfirming = {"ShutdownOK", "shutdownOK ", "shutdownok",
                                                  ":resp", " shutdownOK"};
  enqueueAction(client, {"shutdown", {}}, nullptr);
  for (const auto& reply : notConfirming) {
    EXPECT_EQ(receiveAction(ui.socket).name, "shutdown");
    sendMessage(ui.socket, Message{reply, {}});
    enqueueAction(client, {"shutdown", {}}, nullptr);
  }
  EXPECT_EQ(receiveAction(ui.socket).name, "shutdown");
  EXPECT_FALSE(bridgeState().shutdownConfirmed.load());
  sendMessage(ui.socket, Message{"shutdownOK", {}});
  enqueueAction(client, {"after", {}}, nullptr);
  EXPECT_EQ(receiveAction(ui.socket).name, "after");
  EXPECT_TRUE(bridgeState().shutdownConfirmed.load());
  sendMessage(ui.socket, Message{":resp", {}});
}

// Producers on several threads; the actions leave one at a time, each producer's in its order.
TEST(BridgeActionsClientConcurrencyTest, ActionsFromManyThreadsLeaveOneAtATimeInOrder) {
  BoundReplySocket ui;
  ActionsClient owned(std::make_unique<zmq::socket_t>(connectedRequestSocket(ui.endpoint)));
  ActionsClient* client = &owned;
  constexpr int kThreads = 3;
  constexpr int kEach = 10;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([client, t] {
      for (int i = 0; i < kEach; ++i) {
        enqueueAction(client, {"p" + std::to_string(t), {std::to_string(i)}}, nullptr);
        enqueueUniqueAction(client, {"refreshUI", {}}, nullptr);
      }
    });
  }
  std::vector<int> next(kThreads, 0);
  int received = 0;
  // Every producer's actions arrive in order; refreshUI entries collapse while queued.
  while (received < kThreads * kEach) {
    Message action = receiveAction(ui.socket);
    ASSERT_FALSE(action.name.empty());
    if (action.name != "refreshUI") {
      int t = action.name[1] - '0';
      EXPECT_EQ(action.args, (std::vector<std::string>{std::to_string(next[t]++)}));
      ++received;
    }
    sendMessage(ui.socket, Message{":resp", {}});
  }
  for (auto& p : producers) p.join();
  EXPECT_EQ(next, std::vector<int>(kThreads, kEach));
}

}  // namespace
}  // namespace TarnCef
