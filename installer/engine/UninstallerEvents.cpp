/*
 * Signals by name an event that another process has created, so both sides must use exactly the
 * names defined here.
 */
#include "engine/UninstallerEvents.h"

#include "plat/Events.h"

const char kUninstallerStartEvent[] = "TarnUninstallerStart";
const char kUninstallerEndEvent[] = "TarnUninstallerEnd";

namespace {

void signalEvent(const char* name) {
  plat::NamedEvent event;
  if (event.open(name)) event.set();
}

}  // namespace

void signalUninstallerStart() { signalEvent(kUninstallerStartEvent); }

void signalUninstallerEnd() { signalEvent(kUninstallerEndEvent); }
