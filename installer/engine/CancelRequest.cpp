#include "engine/CancelRequest.h"

#include <atomic>

#include "engine/ActivePointers.h"
#include "engine/Installer.h"
#include "plat/ConsoleInput.h"
#include "ui/InstallerUI.h"

namespace {

std::atomic<bool> g_cancelRequested{false};
std::atomic<bool> g_terminationRequested{false};
std::atomic<bool> g_sessionEnding{false};

// The termination: the front end grants it without asking, and the run ends as a confirmed cancel.
int takeTermination() {
  if (!g_terminationRequested.exchange(false)) return 0;
  Installer* engine = activeEngine.load();
  InstallerUI* ui = activeFrontEnd.load();
  if (!engine || !ui) return 0;
  g_sessionEnding.store(true);
  // What the user asked before the session ended is answered by its end.
  g_cancelRequested.store(false);
  if (ui->confirmCancel()) engine->cancelConfirmed();
  return 1;
}

}  // namespace

void postCancelRequest() {
  g_cancelRequested.store(true);
  // A console question waiting for input takes the request up at once.
  plat::wakeConsoleInput();
}

void postTerminationRequest() {
  g_terminationRequested.store(true);
  plat::wakeConsoleInput();
}

bool cancelRequestPending() { return g_cancelRequested.load() || g_terminationRequested.load(); }

bool sessionEnding() { return g_sessionEnding.load(); }

int handleCancelRequest() {
  if (takeTermination()) return 1;
  if (!g_cancelRequested.exchange(false)) return 0;
  Installer* engine = activeEngine.load();
  InstallerUI* ui = activeFrontEnd.load();
  if (!engine || !ui) return 0;
  engine->requestCancel(ui);
  return 1;
}

void dropCancelRequest() {
  g_cancelRequested.store(false);
  g_terminationRequested.store(false);
  g_sessionEnding.store(false);
}
