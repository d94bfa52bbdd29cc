// The harness's navigation commands: they drive the engine through its dialogs as a front end does,
// with scripted clicks and scripted results of the operating-system steps, and print the ordered
// trace of what happened (front-end calls, operating-system calls, activations, debug-log lines).
#pragma once

#include <ostream>
#include <string>

#include "engine/testing/CallTrace.h"
#include "engine/testing/FakeOsInstaller.h"
#include "engine/testing/RecordingUI.h"

struct NavigationHarness {
  FakeOsInstaller& engine;
  RecordingUI& ui;
  CallTrace& trace;
  std::ostream& out;
};

// True when the command is one of the navigation commands.
bool isNavigationCommand(const std::string& command);
// Runs one; false when its arguments cannot be read. The caller attaches the trace to the engine,
// the front end and the debug log around the call.
bool runNavigationCommand(NavigationHarness& h, const std::string& command,
                          const std::string& rest);
