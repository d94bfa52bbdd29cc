// Bringing the link up: the reply socket with its poll thread, and the request socket with the
// actions client once the UI program has announced itself.
//
// The reply socket is bound to the loopback interface only (the UI program is a local process
// that connects to 127.0.0.1); the requests it carries edit scenes and write files, so no other
// machine may reach it.
#pragma once

#include "bridge/Message.h"
#include "bridge/PollThread.h"

#include <string>

namespace TarnCef {

// The first port tried for the reply socket.
constexpr int kFirstScenePort = 45454;

// Binds a reply socket to the first port from firstPort upward that can be bound on 127.0.0.1,
// records it (and its decimal text) in the bridge state and starts the poll thread with the
// dispatcher. Returns the port; 0 when no port up to 65535 could be bound or the socket could not
// be made (reported on the debugger output). Only the first successful call does this; later calls
// return the same port and keep the first dispatcher.
int startTransport(Dispatcher dispatcher, int firstPort = kFirstScenePort);

// True for the decimal text of a port from 1 to 65535 (digits only, no sign or blank).
bool isPortText(const std::string& text);

// The handler of the request "tarncefLaunched" [port of the UI's own reply socket], on the poll
// thread: connects a request socket to 127.0.0.1 at that port, makes the actions client on it
// (which replaces an earlier one: the earlier one is stopped, its socket closed and its queue
// dropped), gives it to the preview manager, sets launched and wakes the thread waiting for it.
// Raises (std::exception), changing nothing, when the port argument is missing or not a port
// text, or ZeroMQ refuses the socket or the connection.
void onUiLaunched(const Message& message);

}  // namespace TarnCef
