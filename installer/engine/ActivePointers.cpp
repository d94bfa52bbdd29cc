/*
 * Defines the shared pointers; all start null, so a reader must test what it loads.
 */
#include "engine/ActivePointers.h"

std::atomic<Installer*> activeEngine{nullptr};
std::atomic<InstallerUI*> activeFrontEnd{nullptr};
std::atomic<WxGUI*> activeWxGUI{nullptr};
