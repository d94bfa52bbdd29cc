// The console control handler of the installer: CTRL-C and closing the console ask the running
// installation to cancel, log-off and shut-down end it; CTRL-BREAK is left to the system.
#pragma once

// Handles one console event (plat::CTRL_*_EVENT). For CTRL-C and close it posts a cancel request
// for the front end's thread (CancelRequest.h), for log-off and shut-down (the session ends) a
// termination request, when an engine and a front end are active, and reports the event handled;
// any other event is not handled, so the system's default action ends the process.
bool consoleCtrlHandler(unsigned ctrlType);

// Installs consoleCtrlHandler; the program entry's very first step.
void installConsoleCtrlHandler();
