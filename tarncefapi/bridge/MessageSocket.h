// Sending and receiving whole messages on a ZeroMQ socket.
//
// A message leaves as one frame. A receiver joins every frame of a multi-part message (reading on
// while ZMQ_RCVMORE says more follow) and decodes the joined text.
#pragma once

#include "bridge/Message.h"

#include <zmq.hpp>

#include <cstddef>
#include <string>

namespace TarnCef {

// Sends the bytes as one frame (flags 0). Never reports failure: a ZeroMQ error other than EAGAIN,
// and any other standard exception, goes to the debugger output as its text and "\r\n".
void sendBuffer(zmq::socket_t& socket, const void* bytes, size_t length);

// sendBuffer of the message's wire form.
void sendMessage(zmq::socket_t& socket, const Message& message);

// Receives one message (all its frames joined) into text; blocking waits for it, otherwise
// nothing waiting (EAGAIN on the first frame) gives false. Later frames are read with flags 0; an
// EAGAIN there ends the message. Other ZeroMQ errors are raised (zmq::error_t).
bool receiveText(zmq::socket_t& socket, bool blocking, std::string& text);

}  // namespace TarnCef
