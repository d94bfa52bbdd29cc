// The console control handler of the installer: CTRL-C, closing the console, log-off and shut-down
// ask the running installation to cancel; CTRL-BREAK is left to the system.
#pragma once

// Handles one console event (plat::CTRL_*_EVENT). For CTRL-C, close, log-off and shut-down it posts
// a cancel request for the front end's thread (CancelRequest.h) when an engine and a front end are
// active, and reports the event handled; any other event is not handled, so the system's default
// action ends the process.
bool consoleCtrlHandler(unsigned ctrlType);

// Installs consoleCtrlHandler; the program entry's very first step.
void installConsoleCtrlHandler();
