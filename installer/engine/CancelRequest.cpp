#include "engine/CancelRequest.h"

#include <atomic>

#include "engine/ActivePointers.h"
#include "engine/Installer.h"
#include "plat/ConsoleInput.h"

namespace {

std::atomic<int> g_cancelRequests{0};

// Takes one waiting request; false when none waits.
bool takeOneRequest() {
  int waiting = g_cancelRequests.load();
  do {
    if (waiting <= 0) return false;
  } while (!g_cancelRequests.compare_exchange_weak(waiting, waiting - 1));
  return true;
}

}  // namespace

void postCancelRequest() {
  g_cancelRequests.fetch_add(1);
  // A console question waiting for input takes the request up at once.
  plat::wakeConsoleInput();
}

bool cancelRequestPending() { return g_cancelRequests.load() > 0; }

int pendingCancelRequests() { return g_cancelRequests.load(); }

int handleCancelRequest() {
  int passed = 0;
  while (takeOneRequest()) {
    Installer* engine = activeEngine.load();
    InstallerUI* ui = activeFrontEnd.load();
    if (!engine || !ui || engine->isAborted()) {
      dropCancelRequest();
      break;
    }
    engine->requestCancel(ui);
    ++passed;
  }
  return passed;
}

void dropCancelRequest() { g_cancelRequests.store(0); }
