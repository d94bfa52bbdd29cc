/*
 * Turns a JSON file into a Scenario. readScenario parses the whole text, takes the top-level
 * settings and then hands each element of "steps" to readStep, which picks the step's kind by the
 * key it finds. Settings that are missing or of the wrong type keep their defaults, while a step
 * that is no object or has no known key ends the reading with a reason.
 */
#include "KestoScenario.h"

#include <fstream>
#include <sstream>

namespace kesto {

namespace {

// A fraction is cut off, so 2.9 gives 2; a number written as a string counts as missing and gives
// the fallback.
int intMember(const picojson::object& object, const char* key, int fallback) {
  auto it = object.find(key);
  if (it == object.end() || !it->second.is<double>()) return fallback;
  return static_cast<int>(it->second.get<double>());
}

// to_str also turns numbers and booleans into text, so a member need not be a string.
std::string textMember(const picojson::object& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? std::string() : it->second.to_str();
}

bool readStep(const picojson::value& value, ScenarioStep& step, std::string& error) {
  if (!value.is<picojson::object>()) {
    error = "a step is not an object";
    return false;
  }
  const auto& object = value.get<picojson::object>();
  // The keys are tried in this order, so a step holding both "send" and "exit" is a Send.
  if (object.count("send")) {
    step.kind = ScenarioStep::Kind::Send;
    step.name = textMember(object, "send");
    step.window = textMember(object, "window");
    step.frames = intMember(object, "frames", 1);
    auto args = object.find("args");
    if (args != object.end() && args->second.is<picojson::array>()) {
      for (const auto& arg : args->second.get<picojson::array>()) step.args.push_back(arg.to_str());
    }
  } else if (object.count("raw")) {
    step.kind = ScenarioStep::Kind::Raw;
    step.raw = textMember(object, "raw");
  } else if (object.count("expect")) {
    step.kind = ScenarioStep::Kind::Expect;
    step.name = textMember(object, "expect");
    // The fallback is the step's own default, so the 20000 ms are stated only in the struct.
    step.timeoutMs = intMember(object, "timeoutMs", step.timeoutMs);
  } else if (object.count("stopReplying")) {
    step.kind = ScenarioStep::Kind::StopReplying;
  } else if (object.count("exit")) {
    step.kind = ScenarioStep::Kind::Exit;
    // "exit": true is no number and so ends the program with code 0.
    step.exitCode = intMember(object, "exit", 0);
  } else {
    error = "a step of no known kind: " + value.serialize();
    return false;
  }
  return true;
}

}  // namespace

bool readScenario(const std::string& path, Scenario& scenario, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the scenario " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  picojson::value root;
  // picojson::parse returns its error text, which is empty on success.
  error = picojson::parse(root, text.str());
  if (!error.empty()) return false;
  if (!root.is<picojson::object>()) {
    error = "the scenario is not an object";
    return false;
  }
  const auto& object = root.get<picojson::object>();
  auto announce = object.find("announce");
  if (announce != object.end()) {
    if (announce->second.is<std::string>() && announce->second.get<std::string>() == "never") {
      scenario.announce = false;
    } else if (announce->second.is<picojson::object>()) {
      scenario.announceDelayMs = intMember(announce->second.get<picojson::object>(), "delayMs", 0);
    }
  }
  auto confirm = object.find("confirmShutdown");
  if (confirm != object.end() && confirm->second.is<bool>()) {
    scenario.confirmShutdown = confirm->second.get<bool>();
  }
  auto steps = object.find("steps");
  if (steps != object.end() && steps->second.is<picojson::array>()) {
    for (const auto& value : steps->second.get<picojson::array>()) {
      ScenarioStep step;
      // Steps read before the bad one stay in scenario, so after false the caller must not use it.
      if (!readStep(value, step, error)) return false;
      scenario.steps.push_back(step);
    }
  }
  return true;
}

}  // namespace kesto
