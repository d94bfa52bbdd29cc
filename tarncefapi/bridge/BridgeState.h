// The process-wide state of the bridge: the ZeroMQ context, the reply socket with its poll lock,
// the request socket and the actions client (both none until the UI program has announced
// itself), and the flags launched, shutdown-confirmed and initialised.
//
// Nothing here is ever destroyed or closed, and the context is never terminated: the poll and
// actions threads keep running until the process ends, also while exit() runs static destructors.
// The pointers and flags are atomics because several threads read what one thread writes.
#pragma once

#include <zmq.hpp>

#include <atomic>
#include <string>

#include "plat/Lock.h"

namespace TarnCef {

class ActionsClient;

struct BridgeState {
  std::atomic<zmq::socket_t*> replySocket{nullptr};
  plat::RecursiveLock pollLock;
  std::atomic<zmq::socket_t*> requestSocket{nullptr};
  std::atomic<ActionsClient*> actionsClient{nullptr};
  std::atomic<bool> launched{false};
  std::atomic<bool> shutdownConfirmed{false};
  std::atomic<bool> initialised{false};
  // The thread that waits for launched or shutdown-confirmed (TarnCef_init, TarnCef_shutdown); it
  // is woken when either is set. 0 while nobody waits.
  std::atomic<int> waitingThread{0};
  // Decimal text of the reply socket's port; empty until it is bound. Written once, before the
  // poll thread starts.
  std::string portText;
};

BridgeState& bridgeState();

// The process's ZeroMQ context (1 I/O thread, at most 1023 sockets), made on first use.
zmq::context_t& bridgeContext();

// The current actions client, or null before the UI program announced itself.
inline ActionsClient* currentActionsClient() {
  return bridgeState().actionsClient.load(std::memory_order_acquire);
}

// Wakes the thread that waits for a flag of the bridge, after the flag was set.
void wakeWaitingThread();

}  // namespace TarnCef
