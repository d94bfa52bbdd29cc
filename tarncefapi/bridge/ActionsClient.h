// The bridge's client of the UI program: it sends the outbound actions and notices the
// confirmation of "shutdown". Every reply but "shutdownOK" is dropped; the pending handler is
// never called.
//
// The client owns its request socket and its thread. A UI program that announces itself again
// gets a new client, and the one it replaces is retired at once: its thread is stopped and joined
// and its socket closed (nothing left unsent is kept). A thread that still holds the retired
// client may queue on it without harm; nothing is sent any more, and the queue goes with the
// client when its last holder lets it go.
#pragma once

#include "bridge/ClientSide.h"

#include <memory>

namespace TarnCef {

class ActionsClient : public ClientSide {
 public:
  // Takes the request socket and starts the client's thread on it.
  explicit ActionsClient(std::unique_ptr<zmq::socket_t> requestSocket);
  // Retires the client (below) unless that was done.
  ~ActionsClient() override;

  // Stops and joins the thread, then closes the socket; later calls do nothing. Never on the
  // client's own thread, nor on two threads at once.
  void retire();

  ActionsClient(const ActionsClient&) = delete;
  ActionsClient& operator=(const ActionsClient&) = delete;

  // A reply named exactly "shutdownOK" sets the process-wide shutdown-confirmed flag and wakes the
  // thread waiting for it.
  void onResponse(const Message& reply) override;

 private:
  std::unique_ptr<zmq::socket_t> socket_;
};

}  // namespace TarnCef
