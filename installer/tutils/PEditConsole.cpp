/*
 * Stubs out an edit-control console: the creating calls share one helper that reports and fails,
 * and window_ is never set to anything but null.
 */
#include "tutils/PEditConsole.h"

#include "plat/DebugOutput.h"

namespace {
int notAvailable() {
  plat::outputDebugString("[PEditConsole] edit controls are not available on this platform\n");
  return -1;
}
}  // namespace

// Returns -1 even though nothing was open.
int PEditConsole::close() {
  window_ = nullptr;
  return -1;
}

void PEditConsole::clear() {}

void PEditConsole::write(const char*, int) {}

int PEditConsole::create(void*) { return notAvailable(); }

int PEditConsole::createInDialog(void*, void*, int) { return notAvailable(); }

int PEditConsole::setWindow(void*) { return notAvailable(); }
