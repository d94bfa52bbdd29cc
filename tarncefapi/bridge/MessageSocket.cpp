/*
 * Moves whole texts across a ZeroMQ socket. Sending turns exceptions into debugger output, while
 * receiving lets them rise to the caller.
 */
#include "bridge/MessageSocket.h"

#include "scene/DebugOutput.h"

#include <cstring>
#include <exception>

namespace TarnCef {

void sendBuffer(zmq::socket_t& socket, const void* bytes, size_t length) {
  try {
    // The frame holds its own copy, so the caller may free the bytes as soon as this returns.
    zmq::message_t frame(length);
    if (length > 0) std::memcpy(frame.data(), bytes, length);
    // An empty result is EAGAIN: not an error here.
    (void)socket.send(frame, zmq::send_flags::none);
  } catch (const std::exception& e) {
    debugOutput(e.what());
  }
}

void sendMessage(zmq::socket_t& socket, const Message& message) {
  std::string wire = encodeMessage(message);
  sendBuffer(socket, wire.data(), wire.size());
}

bool receiveText(zmq::socket_t& socket, bool blocking, std::string& text) {
  zmq::message_t frame;
  auto got = socket.recv(frame, blocking ? zmq::recv_flags::none : zmq::recv_flags::dontwait);
  if (!got) return false;
  text.assign(static_cast<const char*>(frame.data()), frame.size());
  while (frame.more()) {
    frame.rebuild();
    // ZeroMQ delivers the parts of a message together, so once the first has arrived this does not
    // wait for the sender.
    if (!socket.recv(frame, zmq::recv_flags::none)) break;
    text.append(static_cast<const char*>(frame.data()), frame.size());
  }
  return true;
}

}  // namespace TarnCef
