// The named events between an installer that runs an uninstaller and that uninstaller: the starter
// creates them and waits; the uninstalling process signals the start and the end of its work.
#pragma once

extern const char kUninstallerStartEvent[];  // "TarnUninstallerStart"
extern const char kUninstallerEndEvent[];    // "TarnUninstallerEnd"

// Open the event and set it; nothing when nobody created it (nobody waits).
void signalUninstallerStart();
void signalUninstallerEnd();
