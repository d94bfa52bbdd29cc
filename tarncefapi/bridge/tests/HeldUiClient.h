// A connected UI for tests of what the bridge queues: the process-wide actions client talks to a
// reply socket of the test, which takes a first action and holds back its reply, so that everything
// queued afterwards stays in the queue where the test can read it.
#pragma once

#include "MessagePrinting.h"
#include "ZmqTestSockets.h"
#include "bridge/Message.h"

#include <memory>
#include <string>
#include <vector>

namespace TarnCef {
class ActionsClient;
}

namespace TarnCef::testing {

class HeldUiClient {
 public:
  // Makes the client (the process-wide one from now on) and leaves it awaiting the reply to a
  // first action "hold".
  HeldUiClient();

  // The actions waiting in the client's queue, front first.
  std::vector<Message> queued() const;

  // Answers the held action and every later one with ":resp" until the queue is empty; returns the
  // actions that reached the UI, in order.
  std::vector<Message> drain();

 private:
  BoundReplySocket ui_;
  // Also the process-wide client until another replaces it; it ends with the last holder, before
  // the UI's socket.
  std::shared_ptr<ActionsClient> client_;
};

}  // namespace TarnCef::testing
