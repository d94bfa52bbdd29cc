/*
 * Opens both ends of a loopback ZeroMQ link for tests and reads a reply with a time limit, so that
 * a silent peer fails a test instead of hanging it.
 */
#include "ZmqTestSockets.h"

#include "bridge/BridgeState.h"
#include "bridge/MessageSocket.h"

namespace TarnCef::testing {

BoundReplySocket::BoundReplySocket() : socket(bridgeContext(), zmq::socket_type::rep) {
  socket.set(zmq::sockopt::linger, 0);
  socket.bind("tcp://127.0.0.1:*");
  // Readable only after bind: the wildcard has then become an actual port number, which follows
  // the last colon.
  endpoint = socket.get(zmq::sockopt::last_endpoint);
  port = std::stoi(endpoint.substr(endpoint.rfind(':') + 1));
}

zmq::socket_t connectedRequestSocket(const std::string& endpoint) {
  zmq::socket_t socket(bridgeContext(), zmq::socket_type::req);
  socket.set(zmq::sockopt::linger, 0);
  socket.connect(endpoint);
  return socket;
}

bool receiveWithin(zmq::socket_t& socket, int timeoutMs, std::string& text) {
  zmq::pollitem_t item{socket.handle(), 0, ZMQ_POLLIN, 0};
  if (zmq::poll(&item, 1, std::chrono::milliseconds(timeoutMs)) <= 0) return false;
  return receiveText(socket, false, text);
}

}  // namespace TarnCef::testing
