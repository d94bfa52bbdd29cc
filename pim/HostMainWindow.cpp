/*
 * Answers null and ignores focus requests, so callers must accept having no window.
 */
#include "pim/HostMainWindow.h"

namespace pim {

void* hostMainWindow() { return nullptr; }

void focusWindow(void*) {}

}  // namespace pim
