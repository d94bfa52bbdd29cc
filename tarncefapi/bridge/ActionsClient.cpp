#include "bridge/ActionsClient.h"

#include "bridge/BridgeState.h"

namespace TarnCef {

ActionsClient::ActionsClient(zmq::socket_t* requestSocket) : ClientSide(requestSocket) { start(); }

void ActionsClient::onResponse(const Message& reply) {
  if (reply.name != "shutdownOK") return;
  bridgeState().shutdownConfirmed.store(true);
  wakeWaitingThread();
}

}  // namespace TarnCef
