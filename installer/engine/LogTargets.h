// Where an installed file or environment action is recorded: the Log attribute of the install
// script.
#pragma once

// Bits of the log targets.
enum LogTarget {
  kLogToActionLog = 1,  // recorded in the action log (undone by the uninstallation)
  kLogToCleanup = 2,    // recorded in the installs clean-up log
};

// Reads a Log attribute: absent or empty gives kLogToActionLog; otherwise the ";" words "Uninstall"
// (bit 1) and "Cleanup" (bit 2), ASCII case ignored, other words adding nothing; "None" gives 0 at
// once.
int parseLogTargets(const char* text);
