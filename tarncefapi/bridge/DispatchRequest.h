// The dispatcher of the UI program's requests: the poll thread hands it every request.
//
// One request: the command of that name runs (against the active scene, held by a counted
// reference for the whole request, the preview manager, the distributed-rendering manager or the
// window keeper); the host's handlers registered under the request's name are called with its
// arguments; then the one reply (":resp", or ":error" with the error texts) goes out. A request
// whose argument count is wrong ends at once with the assertion text, calls no handler and runs
// nothing. Commands that need a scene do nothing without an active one and answer
// ":error" ["No active scene"]; some run without a scene and answer for themselves, and others run
// and still answer that error. A name the table does not know runs nothing and answers ":resp" [].
// A command that raises (an SDK error of a preview, a refused connection) answers ":error" [the
// exception's text]; its handlers are still called.
#pragma once

#include "bridge/Message.h"

namespace TarnCef {

// The command and the handlers of the request; the reply, not yet sent.
Message handleRequest(const Message& request);

// handleRequest, then the reply on the reply socket of the bridge.
void dispatchRequest(const Message& request);

// The number of commands in the table.
size_t requestCommandCount();

}  // namespace TarnCef
