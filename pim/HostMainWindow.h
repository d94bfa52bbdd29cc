// SketchUp's main window among the windows of this process.
#pragma once

namespace pim {

// The main window of the host: of the visible top-level windows of this process (in enumeration
// order), the only one; or, when there are several, the last one that has neither a parent, nor an
// owner, nor the tool-window style; null when none is left.
void* hostMainWindow();

// Brings the window to the foreground (SetForegroundWindow); nothing for null.
void focusWindow(void* window);

}  // namespace pim
