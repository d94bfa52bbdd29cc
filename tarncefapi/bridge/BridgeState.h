// The process-wide state of the bridge: the ZeroMQ context, the reply socket with its poll lock,
// the actions client with its request socket (none until the UI program has announced itself),
// and the flags launched, shutdown-confirmed and initialised.
//
// Nothing here is ever destroyed, and the context is never terminated: the poll thread and the
// current actions thread keep running until the process ends, also while exit() runs static
// destructors. Only an actions client replaced by a later announcement ends (ActionsClient.h).
// The pointers and flags are atomics because several threads read what one thread writes; the
// client is a counted reference, read and replaced through the atomic functions of shared_ptr, so
// that a thread queueing an action keeps the client it found alive until it is done.
#pragma once

#include <zmq.hpp>

#include <atomic>
#include <memory>
#include <string>

#include "plat/Lock.h"

namespace TarnCef {

class ActionsClient;

struct BridgeState {
  std::atomic<zmq::socket_t*> replySocket{nullptr};
  plat::RecursiveLock pollLock;
  // Read with currentActionsClient, replaced with replaceActionsClient only.
  std::shared_ptr<ActionsClient> actionsClient;
  std::atomic<bool> launched{false};
  std::atomic<bool> shutdownConfirmed{false};
  // Set when TarnCef_shutdown has queued "shutdown" for the UI program, which is asked once.
  std::atomic<bool> uiShutdownAsked{false};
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
inline std::shared_ptr<ActionsClient> currentActionsClient() {
  return std::atomic_load(&bridgeState().actionsClient);
}

// Makes the client the current one and returns the one it replaces (for the caller to let go).
inline std::shared_ptr<ActionsClient> replaceActionsClient(std::shared_ptr<ActionsClient> client) {
  return std::atomic_exchange(&bridgeState().actionsClient, std::move(client));
}

// Wakes the thread that waits for a flag of the bridge, after the flag was set.
void wakeWaitingThread();

}  // namespace TarnCef
