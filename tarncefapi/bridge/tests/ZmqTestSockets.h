// Sockets for tests of the link, in the bridge's own context: a reply socket bound to a free
// loopback port and a request socket connected to it.
#pragma once

#include <zmq.hpp>

#include <string>

namespace TarnCef::testing {

// A reply socket on 127.0.0.1 at a port the system chose.
struct BoundReplySocket {
  BoundReplySocket();
  zmq::socket_t socket;
  std::string endpoint;  // "tcp://127.0.0.1:<port>"
  int port = 0;
};

// A request socket connected to the endpoint.
zmq::socket_t connectedRequestSocket(const std::string& endpoint);

// The whole next message (frames joined) on the socket, waiting at most timeoutMs; false when none
// came.
bool receiveWithin(zmq::socket_t& socket, int timeoutMs, std::string& text);

}  // namespace TarnCef::testing
