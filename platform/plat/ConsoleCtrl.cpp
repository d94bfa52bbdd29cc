#include "plat/ConsoleCtrl.h"

#include <csignal>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace plat {

namespace {

std::mutex g_handlerLock;
std::shared_ptr<ConsoleCtrlHandler> g_handler;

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
      std::lock_guard<std::mutex> g(g_handlerLock);
      handler = g_handler;
    }
    if (!handler || !(*handler)(type)) takeDefaultAction(sig);
  }
}

}  // namespace

void setConsoleCtrlHandler(ConsoleCtrlHandler handler) {
  {
    std::lock_guard<std::mutex> g(g_handlerLock);
    g_handler = handler ? std::make_shared<ConsoleCtrlHandler>(std::move(handler)) : nullptr;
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
