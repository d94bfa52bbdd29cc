// The bridge's one client of the UI program: it sends the outbound actions and notices the
// confirmation of "shutdown". Every reply but "shutdownOK" is dropped; the pending handler is
// never called.
#pragma once

#include "bridge/ClientSide.h"

namespace TarnCef {

class ActionsClient : public ClientSide {
 public:
  // Starts the client's thread on the (borrowed) request socket.
  explicit ActionsClient(zmq::socket_t* requestSocket);

  // A reply named exactly "shutdownOK" sets the process-wide shutdown-confirmed flag and wakes the
  // thread waiting for it.
  void onResponse(const Message& reply) override;
};

}  // namespace TarnCef
