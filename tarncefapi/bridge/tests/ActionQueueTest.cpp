// The action queue and its one-at-a-time sending, turn by turn on the test's own thread (a client
// whose thread is not started), against a UI reply socket the test answers itself.
#include "ZmqTestSockets.h"
#include "bridge/ClientSide.h"
#include "bridge/MessageSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TarnCef {
namespace {

using testing::BoundReplySocket;
using testing::connectedRequestSocket;
using testing::receiveWithin;

constexpr int kWaitMs = 20000;

class RecordingHandler : public ResponseHandler {
 public:
  void onResponse(const Message& reply) override { replies.push_back(reply.name); }
  std::vector<std::string> replies;
};

class BridgeActionQueueTest : public ::testing::Test {
 protected:
  // The names and arguments waiting, front first, as "name[arg,arg]".
  std::vector<std::string> waiting() {
    std::vector<std::string> out;
    for (const auto& action : client_.queuedActions()) {
      std::string text = action.name + "[";
      for (size_t i = 0; i < action.args.size(); ++i) text += (i ? "," : "") + action.args[i];
      out.push_back(text + "]");
    }
    return out;
  }

  // The UI side receives the next action (which must come).
  Message uiReceives() {
    std::string text;
    EXPECT_TRUE(receiveWithin(ui_.socket, kWaitMs, text));
    return decodeMessage(text);
  }

  // The UI answers; the client's turns then take the reply.
  void uiAnswers(const std::string& name) {
    sendMessage(ui_.socket, Message{name, {}});
    zmq::pollitem_t item{request_.handle(), 0, ZMQ_POLLIN, 0};
    ASSERT_EQ(zmq::poll(&item, 1, std::chrono::milliseconds(kWaitMs)), 1);
    client_.turn();
    EXPECT_FALSE(client_.awaitingReply());
  }

  BoundReplySocket ui_;
  zmq::socket_t request_ = connectedRequestSocket(ui_.endpoint);
  ClientSide client_{&request_};
};

TEST_F(BridgeActionQueueTest, ReplacingActionsLeaveOneWhileAReplyIsAwaited) {
  enqueueAction(&client_, {"windowShow", {"assetEditor"}}, nullptr);
  client_.turn();
  EXPECT_TRUE(client_.awaitingReply());
  EXPECT_EQ(uiReceives(), (Message{"windowShow", {"assetEditor"}}));

  // The reply is slow: meanwhile the host refreshes three times and launches two renders.
  for (int i = 0; i < 3; ++i) enqueueUniqueAction(&client_, {"refreshUI", {}}, nullptr);
  enqueueUniqueAction(&client_, {"launchRender", {"rt"}}, nullptr);
  enqueueAction(&client_, {"windowHide", {"progressWindow"}}, nullptr);
  enqueueUniqueAction(&client_, {"launchRender", {"production"}}, nullptr);
  EXPECT_EQ(waiting(), (std::vector<std::string>{"refreshUI[]", "windowHide[progressWindow]",
                                                 "launchRender[production]"}));

  // However many turns pass, nothing more is sent before the reply.
  for (int i = 0; i < 5; ++i) client_.turn();
  EXPECT_TRUE(client_.awaitingReply());
  EXPECT_EQ(waiting().size(), 3u);

  // Then one action per reply, in queue order.
  uiAnswers(":resp");
  client_.turn();
  EXPECT_EQ(uiReceives(), (Message{"refreshUI", {}}));
  uiAnswers(":resp");
  client_.turn();
  EXPECT_EQ(uiReceives(), (Message{"windowHide", {"progressWindow"}}));
  uiAnswers(":resp");
  client_.turn();
  EXPECT_EQ(uiReceives(), (Message{"launchRender", {"production"}}));
  uiAnswers(":resp");
  client_.turn();
  EXPECT_FALSE(client_.awaitingReply());
  EXPECT_TRUE(waiting().empty());
}

TEST_F(BridgeActionQueueTest, AppendedAndReplacingEntriesOfOneName) {
  enqueueAction(&client_, {"refreshUI", {}}, nullptr);
  enqueueUniqueAction(&client_, {"refreshUI", {}}, nullptr);
  EXPECT_EQ(waiting(), (std::vector<std::string>{"refreshUI[]"}));

  // Appending never replaces; the name compares as a whole, byte for byte.
  enqueueAction(&client_, {"refreshUI", {}}, nullptr);
  enqueueUniqueAction(&client_, {"refreshUi", {}}, nullptr);
  enqueueUniqueAction(&client_, {"refresh", {}}, nullptr);
  EXPECT_EQ(waiting(),
            (std::vector<std::string>{"refreshUI[]", "refreshUI[]", "refreshUi[]", "refresh[]"}));
  enqueueUniqueAction(&client_, {"refreshUI", {"x"}}, nullptr);
  EXPECT_EQ(waiting(), (std::vector<std::string>{"refreshUi[]", "refresh[]", "refreshUI[x]"}));
}

TEST_F(BridgeActionQueueTest, TheReplyGoesToThePendingHandlerOnce) {
  RecordingHandler handler;
  enqueueAction(&client_, {"first", {}}, &handler);
  enqueueAction(&client_, {"second", {}}, nullptr);
  client_.turn();
  uiReceives();
  uiAnswers("one");
  client_.turn();
  uiReceives();
  uiAnswers("two");
  EXPECT_EQ(handler.replies, (std::vector<std::string>{"one"}));
}

}  // namespace
}  // namespace TarnCef
