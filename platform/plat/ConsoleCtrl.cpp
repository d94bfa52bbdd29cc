#include "plat/ConsoleCtrl.h"

#include <csignal>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace plat {

namespace {

// The registered handler. The receiving thread may take a signal while the process ends, after the
// static objects are destroyed: the slot is made once and never destroyed.
struct HandlerSlot {
  std::mutex lock;
  std::shared_ptr<ConsoleCtrlHandler> handler;
};

HandlerSlot& handlerSlot() {
  static HandlerSlot* const slot = new HandlerSlot();
  return *slot;
}

sigset_t consoleSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

// Ends the process by the signal's default action.
void takeDefaultAction(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(sig);
}

void receiveSignals() {
  const sigset_t set = consoleSignals();
  for (;;) {
    siginfo_t info;
    int sig = ::sigwaitinfo(&set, &info);
    if (sig < 0) continue;  // interrupted
    unsigned type = CTRL_C_EVENT;
    if (sig == SIGHUP) type = CTRL_CLOSE_EVENT;
    if (sig == SIGTERM)
      type =
          (info.si_code == SI_USER && info.si_pid == 1) ? CTRL_SHUTDOWN_EVENT : CTRL_LOGOFF_EVENT;
    std::shared_ptr<ConsoleCtrlHandler> handler;
    {
      HandlerSlot& slot = handlerSlot();
      std::lock_guard<std::mutex> g(slot.lock);
      handler = slot.handler;
    }
    if (!handler || !(*handler)(type)) takeDefaultAction(sig);
  }
}

}  // namespace

void setConsoleCtrlHandler(ConsoleCtrlHandler handler) {
  {
    HandlerSlot& slot = handlerSlot();
    std::lock_guard<std::mutex> g(slot.lock);
    slot.handler = handler ? std::make_shared<ConsoleCtrlHandler>(std::move(handler)) : nullptr;
  }
  static std::once_flag started;
  std::call_once(started, [] {
    sigset_t set = consoleSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(receiveSignals).detach();  // lives as long as the process
  });
}

void ignoreBrokenPipeSignal() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace plat
