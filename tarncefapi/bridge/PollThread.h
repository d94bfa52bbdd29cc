// The receiving side of the link: one thread that serves the UI program's requests on the reply
// socket, one at a time, for the life of the process.
//
// Every request gets exactly one reply. The dispatcher sends it (sendMessage on the reply socket);
// when the dispatcher raises instead, pollOnce sends ":error" with the exception's text, so the
// reply socket never stays blocked owing a reply.
#pragma once

#include "bridge/Message.h"
#include "bridge/ThreadWorker.h"
#include "plat/Lock.h"

#include <zmq.hpp>

#include <functional>

namespace TarnCef {

// Handles one decoded request and sends its reply on the reply socket.
using Dispatcher = std::function<void(const Message& request)>;

// Pause after every turn of the poll and actions loops, in milliseconds.
constexpr unsigned kLoopPauseMs = 10;

// Receives at most one request (all frames joined) and hands it to the dispatcher, holding the
// lock throughout (also while a blocking receive waits). Nothing happens without a socket or a
// dispatcher. Never raises: errors go to the debugger output as their text and "\r\n"; a request
// whose dispatch raised is answered ":error" [the exception's text].
void pollOnce(zmq::socket_t* socket, const Dispatcher& dispatcher, plat::RecursiveLock* lock,
              bool blocking);

class PollThread : public ThreadWorker {
 public:
  // The socket and lock are borrowed and must outlive the thread (the bridge never frees them).
  PollThread(zmq::socket_t* replySocket, Dispatcher dispatcher, plat::RecursiveLock* pollLock)
      : replySocket_(replySocket), dispatcher_(std::move(dispatcher)), pollLock_(pollLock) {}

  // For ever: a blocking pollOnce, then a pause of kLoopPauseMs.
  void run() override;

 private:
  zmq::socket_t* replySocket_;
  Dispatcher dispatcher_;
  plat::RecursiveLock* pollLock_;
};

}  // namespace TarnCef
