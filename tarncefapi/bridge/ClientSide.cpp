/*
 * Runs a request socket as a strict cycle of one send and one reply. Callers append to a locked
 * queue, and the client's own thread repeats turn, which uses awaiting_ to choose between sending
 * the front action and looking for its reply. The handler queued with an action waits in pending_
 * until onResponse takes it.
 */
#include "bridge/ClientSide.h"

#include "bridge/MessageSocket.h"
#include "bridge/PollThread.h"
#include "scene/DebugOutput.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

namespace TarnCef {

void ClientSide::onResponse(const Message& reply) {
  ResponseHandler* handler = nullptr;
  {
    // Swapping with null under the lock hands the handler out once. It is called after the lock is
    // left, so a slow handler does not block threads that queue actions.
    std::lock_guard<plat::RecursiveLock> guard(lock_);
    std::swap(handler, pending_);
  }
  if (handler) handler->onResponse(reply);
}

void ClientSide::turn() {
  // A ZeroMQ request socket has to alternate sending and receiving, so the next action may leave
  // only when no reply is outstanding.
  if (!awaiting_.load(std::memory_order_acquire)) {
    std::lock_guard<plat::RecursiveLock> guard(lock_);
    if (queue_.empty()) return;
    QueuedAction front = std::move(queue_.front());
    queue_.pop_front();
    pending_ = front.handler;
    awaiting_.store(true, std::memory_order_release);
    sendMessage(*requestSocket_, Message{std::move(front.name), std::move(front.args)});
    return;
  }
  try {
    std::string text;
    if (!receiveText(*requestSocket_, false, text)) return;
    onResponse(decodeMessage(text));
    awaiting_.store(false, std::memory_order_release);
  } catch (const std::exception& e) {
    debugOutput(e.what());
  }
}

void ClientSide::run() {
  for (;;) {
    turn();
    std::unique_lock<std::mutex> held(stopMutex_);
    // The condition is tested before waiting, so a stop asked during the turn is not missed and
    // skips the pause.
    if (stopAsked_.wait_for(held, std::chrono::milliseconds(kLoopPauseMs),
                            [this] { return stopping_; }))
      return;
  }
}

void ClientSide::stop() {
  {
    std::lock_guard<std::mutex> held(stopMutex_);
    stopping_ = true;
  }
  stopAsked_.notify_all();
}

std::vector<QueuedAction> ClientSide::queuedActions() {
  std::lock_guard<plat::RecursiveLock> guard(lock_);
  return {queue_.begin(), queue_.end()};
}

void enqueueAction(ClientSide* client, const Message& message, ResponseHandler* handler) {
  if (!client) return;
  std::lock_guard<plat::RecursiveLock> guard(client->lock_);
  client->queue_.push_back(QueuedAction{message.name, message.args, handler});
}

void enqueueUniqueAction(ClientSide* client, const Message& message, ResponseHandler* handler) {
  if (!client) return;
  std::lock_guard<plat::RecursiveLock> guard(client->lock_);
  auto& queue = client->queue_;
  // An action already sent has left the queue and is not affected. With A, B, A waiting, a new A
  // leaves B, A: it goes to the back, and the handlers of the removed ones are not called.
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [&](const QueuedAction& a) { return a.name == message.name; }),
              queue.end());
  queue.push_back(QueuedAction{message.name, message.args, handler});
}

}  // namespace TarnCef
