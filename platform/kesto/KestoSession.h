// One run of the stand-in UI program: the announcement, the scenario's requests one at a time, and
// an answer to every action of the bridge, on one thread polling both sockets.
#pragma once

#include "KestoScenario.h"
#include "KestoTranscript.h"
#include "KestoWindows.h"

#include <map>
#include <string>
#include <vector>

namespace kesto {

struct KestoSettings {
  std::string scenePort;     // the bridge's reply port (TARNCEF_SCENE_PORT)
  std::string outputFolder;  // where preview pictures go
  int parentPid = 0;         // TARNCEF_PARENT_PID, 0 when not given
};

class KestoSession {
 public:
  KestoSession(const Scenario& scenario, const KestoSettings& settings, Transcript& transcript)
      : scenario_(scenario), settings_(settings), transcript_(transcript) {}

  // Runs until shutdown, the parent's end or an exit step; returns the exit code.
  int run();

 private:
  bool parentGone() const;
  // Handles one action and gives the answer's name ("" when none is to be sent).
  std::string handleAction(const std::string& name, std::vector<std::string>& args);
  std::string savePreview(const std::string& base64);
  void finish(const std::string& reason);

  const Scenario& scenario_;
  KestoSettings settings_;
  Transcript& transcript_;
  int startParent_ = 0;
  KestoWindows windows_;
  std::vector<std::string> registered_;
  std::map<std::string, int> actionsReceived_;
  int previews_ = 0;
  bool replying_ = true;
};

}  // namespace kesto
