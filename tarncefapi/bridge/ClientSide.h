// The sending side of the link: a queue of actions and the thread that sends them on a request
// socket, one at a time.
//
// The thread takes the front action, sends it and then waits for its reply, looking for it without
// blocking once per turn (turns kLoopPauseMs apart) so that it never holds the queue lock while it
// waits. Only a reply ends the wait: at most one action is outstanding, actions leave in queue
// order, and a reply that never comes keeps every later action queued (there is no time-out, retry
// or reconnection).
//
// Thread rules: the queue functions may be called from any thread (they take the client lock); the
// request socket is used only by the client's own thread. A client is never destroyed while its
// thread runs: its owner stops the thread (stop, then join) first.
#pragma once

#include "bridge/Message.h"
#include "bridge/ResponseHandler.h"
#include "bridge/ThreadWorker.h"
#include "plat/Lock.h"

#include <zmq.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace TarnCef {

struct QueuedAction {
  std::string name;
  std::vector<std::string> args;
  ResponseHandler* handler = nullptr;  // told of the reply; every caller in the bridge passes none
};

class ClientSide : public ResponseHandler, public ThreadWorker {
 public:
  // The socket is borrowed and must outlive the thread.
  explicit ClientSide(zmq::socket_t* requestSocket) : requestSocket_(requestSocket) {}
  // Leaves the thread running: a client is destroyed only once its thread cannot run any more.
  ~ClientSide() override = default;

  // Passes the reply to the pending handler, once, then forgets it.
  void onResponse(const Message& reply) override;

  // Until stop is asked: one turn (below), then a pause of kLoopPauseMs (which stop cuts short).
  void run() override;

  // Makes run return after the turn under way, at once when it pauses. Any thread.
  void stop();

  // One turn: send the front action when no reply is awaited, else look for the reply without
  // blocking and hand it to onResponse. Never raises.
  void turn();

  // A copy of the waiting actions, front first.
  std::vector<QueuedAction> queuedActions();
  // True from an action's send until its reply has been handled.
  bool awaitingReply() const { return awaiting_.load(std::memory_order_acquire); }

 private:
  friend void enqueueAction(ClientSide*, const Message&, ResponseHandler*);
  friend void enqueueUniqueAction(ClientSide*, const Message&, ResponseHandler*);

  zmq::socket_t* requestSocket_;
  plat::RecursiveLock lock_;
  std::deque<QueuedAction> queue_;
  ResponseHandler* pending_ = nullptr;
  std::atomic<bool> awaiting_{false};
  std::mutex stopMutex_;
  std::condition_variable stopAsked_;
  bool stopping_ = false;  // guarded by stopMutex_
};

// Appends the action (name and arguments copied) with its handler at the back of the queue.
void enqueueAction(ClientSide* client, const Message& message, ResponseHandler* handler);

// The same, after removing every waiting action of the same name (byte-wise, whole text).
void enqueueUniqueAction(ClientSide* client, const Message& message, ResponseHandler* handler);

}  // namespace TarnCef
