#include "engine/CancelRequest.h"

#include <atomic>

#include "engine/ActivePointers.h"
#include "engine/Installer.h"

namespace {

std::atomic<bool> g_cancelRequested{false};

}  // namespace

void postCancelRequest() { g_cancelRequested.store(true); }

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
