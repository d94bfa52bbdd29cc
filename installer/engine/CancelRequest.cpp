#include "engine/CancelRequest.h"

#include <atomic>

#include "engine/ActivePointers.h"
#include "engine/Installer.h"
#include "plat/ConsoleInput.h"

namespace {

std::atomic<bool> g_cancelRequested{false};

}  // namespace

void postCancelRequest() {
  g_cancelRequested.store(true);
  // A console question waiting for input takes the request up at once.
  plat::wakeConsoleInput();
}

bool cancelRequestPending() { return g_cancelRequested.load(); }

int handleCancelRequest() {
  if (!g_cancelRequested.exchange(false)) return 0;
  Installer* engine = activeEngine.load();
  InstallerUI* ui = activeFrontEnd.load();
  if (!engine || !ui) return 0;
  engine->requestCancel(ui);
  return 1;
}

void dropCancelRequest() { g_cancelRequested.store(false); }
