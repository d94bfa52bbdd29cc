/*
 * Brings up the two directions of the link at different times. startTransport binds the reply
 * socket and starts the thread that serves it; the UI program's announcement then arrives through
 * that thread and reaches onUiLaunched, which opens the opposite direction. BridgeState carries
 * the results to the other threads.
 */
#include "bridge/BridgeTransport.h"

#include "bridge/ActionsClient.h"
#include "bridge/BridgeState.h"
#include "bridge/PreviewManager.h"
#include "scene/DebugOutput.h"

#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace TarnCef {

namespace {

constexpr int kLastPort = 65535;

std::mutex& startMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

int startTransport(Dispatcher dispatcher, int firstPort) {
  std::lock_guard<std::mutex> guard(startMutex());
  BridgeState& state = bridgeState();
  // Guarded by the start mutex and set only once the poll thread runs, so 0 means that no start
  // has succeeded and the next call tries again.
  static int boundPort = 0;
  if (boundPort != 0) return boundPort;
  try {
    auto socket = std::make_unique<zmq::socket_t>(bridgeContext(), zmq::socket_type::rep);
    int port = firstPort < 1 ? 1 : firstPort;
    for (; port <= kLastPort; ++port) {
      // The inner try keeps a refused bind inside the loop: with 45454 taken, 45455 is next.
      // Failing to make the socket itself goes to the outer handler instead.
      try {
        socket->bind("tcp://127.0.0.1:" + std::to_string(port));
        break;
      } catch (const zmq::error_t&) {
        // Taken (or refused in any other way): the next port.
      }
    }
    if (port > kLastPort) {
      debugOutput("no free port for the UI link");
      return 0;
    }
    state.portText = std::to_string(port);
    // Gives up ownership, because the poll thread uses the socket for the rest of the process.
    zmq::socket_t* replySocket = socket.release();
    state.replySocket.store(replySocket, std::memory_order_release);
    auto* pollThread = new PollThread(replySocket, std::move(dispatcher), &state.pollLock);
    if (!pollThread->start()) {
      debugOutput("the poll thread could not be started");
      return 0;
    }
    boundPort = port;
    return port;
  } catch (const std::exception& e) {
    debugOutput(e.what());
    return 0;
  }
}

bool isPortText(const std::string& text) {
  // Five digits give at most 99999, so the sum cannot overflow before the range check. Leading
  // zeros are accepted: "00080" is port 80.
  if (text.empty() || text.size() > 5) return false;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= kLastPort;
}

void onUiLaunched(const Message& message) {
  if (message.args.empty()) throw std::invalid_argument("tarncefLaunched needs the UI's port");
  if (!isPortText(message.args[0]))
    throw std::invalid_argument("not a port: \"" + message.args[0] + "\"");
  auto socket = std::make_unique<zmq::socket_t>(bridgeContext(), zmq::socket_type::req);
  socket->connect("tcp://127.0.0.1:" + message.args[0]);
  auto client = std::make_shared<ActionsClient>(std::move(socket));
  BridgeState& state = bridgeState();
  // The client is in place before launched is stored, so a thread that sees the flag set also
  // finds the client.
  std::shared_ptr<ActionsClient> replaced = replaceActionsClient(client);
  PreviewManager::instance().setActionsClient(client);
  state.launched.store(true, std::memory_order_release);
  wakeWaitingThread();
  // The earlier client's thread and socket go now; a thread still queueing on it keeps the rest
  // of it until that thread is done.
  if (replaced) replaced->retire();
}

}  // namespace TarnCef
