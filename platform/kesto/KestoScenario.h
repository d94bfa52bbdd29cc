// The scenario file of the stand-in UI program (format in README.md).
#pragma once

#include <picojson.h>

#include <string>
#include <vector>

namespace kesto {

struct ScenarioStep {
  enum class Kind { Send, Raw, Expect, StopReplying, Exit };
  Kind kind = Kind::Send;
  std::string name;               // Send: request name; Expect: action name
  std::vector<std::string> args;  // Send
  std::string window;             // Send of parentBrowserWindow: the window reported
  std::string raw;                // Raw: the text sent
  int frames = 1;                 // Send: frames the text is cut into
  int timeoutMs = 20000;          // Expect
  int exitCode = 0;               // Exit
};

struct Scenario {
  bool announce = true;
  int announceDelayMs = 0;
  bool confirmShutdown = true;
  std::vector<ScenarioStep> steps;
};

// Reads the scenario; false with a reason when the file cannot be read or a step is not understood.
bool readScenario(const std::string& path, Scenario& scenario, std::string& error);

}  // namespace kesto
