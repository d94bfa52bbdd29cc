#include "bridge/PollThread.h"

#include "bridge/MessageSocket.h"
#include "plat/Time.h"
#include "scene/DebugOutput.h"

#include <exception>
#include <mutex>
#include <string>

namespace TarnCef {

void pollOnce(zmq::socket_t* socket, const Dispatcher& dispatcher, plat::RecursiveLock* lock,
              bool blocking) {
  if (!socket || !dispatcher) return;
  std::unique_lock<plat::RecursiveLock> held;
  if (lock) held = std::unique_lock<plat::RecursiveLock>(*lock);
  bool received = false;
  std::string failure;
  try {
    std::string text;
    if (!receiveText(*socket, blocking, text)) return;
    received = true;
    dispatcher(decodeMessage(text));
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  debugOutput(failure);
  // The request is still owed its reply; when the dispatcher had sent one already, this send is
  // refused by the socket and only reported.
  if (received) sendMessage(*socket, Message{":error", {failure}});
}

void PollThread::run() {
  for (;;) {
    pollOnce(replySocket_, dispatcher_, pollLock_, true);
    plat::sleepMs(kLoopPauseMs);
  }
}

}  // namespace TarnCef
