/*
 * Hands out the bridge's shared state and context from function-local statics, which are made once
 * even when several threads race for the first call.
 */
#include "bridge/BridgeState.h"

#include "plat/MessageQueue.h"

namespace TarnCef {

BridgeState& bridgeState() {
  static BridgeState* state = new BridgeState;
  return *state;
}

zmq::context_t& bridgeContext() {
  static zmq::context_t* context = [] {
    auto* made = new zmq::context_t(1, 1023);
    return made;
  }();
  return *context;
}

void wakeWaitingThread() {
  if (int thread = bridgeState().waitingThread.load(std::memory_order_acquire))
    plat::wakeThread(thread);
}

}  // namespace TarnCef
