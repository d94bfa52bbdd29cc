// The three process-wide pointers that the program entry, the console control handler and the
// graphical application's start-up share: the active engine, the active front end and the active
// graphical front end.
//
// The console control handler reads them on its own thread, so they are atomic. The program entry
// clears each before the object it points to is destroyed.
#pragma once

#include <atomic>

class Installer;
class InstallerUI;
class WxGUI;

// The engine of this process; set right after it is built, cleared before it is destroyed.
extern std::atomic<Installer*> activeEngine;
// The front end of the current run; set when it is created, cleared after the run.
extern std::atomic<InstallerUI*> activeFrontEnd;
// The graphical front end as such, for the graphical application's start-up.
extern std::atomic<WxGUI*> activeWxGUI;
