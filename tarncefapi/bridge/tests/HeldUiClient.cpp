/*
 * Plays the UI's end of the action exchange, in which each action must be answered before the next
 * one is sent. The constructor returns only once "hold" has arrived, and drain() then alternates
 * between replying and receiving. Its opening reply belongs to "hold", so it is meant to be called
 * once.
 */
#include "HeldUiClient.h"

#include "bridge/ActionsClient.h"
#include "bridge/BridgeState.h"
#include "bridge/MessageSocket.h"

#include <gtest/gtest.h>

namespace TarnCef::testing {

namespace {
constexpr int kWaitMs = 20000;
}

HeldUiClient::HeldUiClient() {
  client_ = std::make_shared<ActionsClient>(
      std::make_unique<zmq::socket_t>(connectedRequestSocket(ui_.endpoint)));
  replaceActionsClient(client_);
  enqueueAction(client_.get(), Message{"hold", {}}, nullptr);
  std::string text;
  EXPECT_TRUE(receiveWithin(ui_.socket, kWaitMs, text));
  EXPECT_EQ(decodeMessage(text).name, "hold");
}

std::vector<Message> HeldUiClient::queued() const {
  std::vector<Message> out;
  for (const auto& action : client_->queuedActions()) out.push_back({action.name, action.args});
  return out;
}

std::vector<Message> HeldUiClient::drain() {
  std::vector<Message> sent;
  // Counted before the reply goes out, because that reply lets the client start emptying its
  // queue.
  size_t expected = client_->queuedActions().size();
  sendMessage(ui_.socket, Message{":resp", {}});
  for (size_t i = 0; i < expected; ++i) {
    std::string text;
    if (!receiveWithin(ui_.socket, kWaitMs, text)) break;
    sent.push_back(decodeMessage(text));
    sendMessage(ui_.socket, Message{":resp", {}});
  }
  return sent;
}

}  // namespace TarnCef::testing
