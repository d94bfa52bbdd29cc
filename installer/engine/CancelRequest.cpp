#include "engine/CancelRequest.h"

#include <atomic>

#include "engine/ActivePointers.h"
#include "engine/Installer.h"
#include "plat/ConsoleInput.h"
#include "engine/InstallerUI.h"

namespace {

std::atomic<int> g_cancelRequests{0};
std::atomic<bool> g_terminationRequested{false};
std::atomic<bool> g_sessionEnding{false};

// Takes one waiting request; false when none waits.
bool takeOneRequest() {
  int waiting = g_cancelRequests.load();
  do {
    if (waiting <= 0) return false;
  } while (!g_cancelRequests.compare_exchange_weak(waiting, waiting - 1));
  return true;
}

// The termination: the front end grants it without asking, and the run ends as a confirmed cancel.
int takeTermination() {
  if (!g_terminationRequested.exchange(false)) return 0;
  Installer* engine = activeEngine.load();
  InstallerUI* ui = activeFrontEnd.load();
  if (!engine || !ui) return 0;
  g_sessionEnding.store(true);
  // What the user asked before the session ended is answered by its end.
  g_cancelRequests.store(0);
  if (ui->confirmCancel()) engine->cancelConfirmed();
  return 1;
}

}  // namespace

void postCancelRequest() {
  g_cancelRequests.fetch_add(1);
  // A console question waiting for input takes the request up at once.
  plat::wakeConsoleInput();
}

void postTerminationRequest() {
  g_terminationRequested.store(true);
  plat::wakeConsoleInput();
}

bool cancelRequestPending() { return g_cancelRequests.load() > 0 || g_terminationRequested.load(); }

int pendingCancelRequests() { return g_cancelRequests.load(); }

bool sessionEnding() { return g_sessionEnding.load(); }

int handleCancelRequest() {
  if (takeTermination()) return 1;
  int passed = 0;
  while (takeOneRequest()) {
    Installer* engine = activeEngine.load();
    InstallerUI* ui = activeFrontEnd.load();
    if (!engine || !ui || engine->isAborted()) {
      g_cancelRequests.store(0);
      break;
    }
    engine->requestCancel(ui);
    ++passed;
  }
  return passed;
}

void dropCancelRequest() {
  g_cancelRequests.store(0);
  g_terminationRequested.store(false);
  g_sessionEnding.store(false);
}
