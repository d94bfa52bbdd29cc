#include "bridge/ActionsClient.h"

#include "bridge/BridgeState.h"
#include "scene/DebugOutput.h"

#include <exception>

namespace TarnCef {

ActionsClient::ActionsClient(std::unique_ptr<zmq::socket_t> requestSocket)
    : ClientSide(requestSocket.get()), socket_(std::move(requestSocket)) {
  if (!startJoinable()) debugOutput("the actions thread could not be started");
}

ActionsClient::~ActionsClient() { retire(); }

void ActionsClient::retire() {
  stop();
  join();
  if (!socket_) return;
  try {
    // An action sent to a UI program that is gone would keep the socket in the context for ever.
    socket_->set(zmq::sockopt::linger, 0);
  } catch (const std::exception& e) {
    debugOutput(e.what());
  }
  socket_.reset();
}

void ActionsClient::onResponse(const Message& reply) {
  if (reply.name != "shutdownOK") return;
  bridgeState().shutdownConfirmed.store(true);
  wakeWaitingThread();
}

}  // namespace TarnCef
