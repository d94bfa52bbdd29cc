// The stand-in of the HTML UI program (see README.md): announces itself to the bridge, runs a
// scenario of requests, answers the bridge's actions and writes a transcript.
#include "KestoScenario.h"
#include "KestoSession.h"
#include "KestoTranscript.h"
#include "plat/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

// ThreadSanitizer's default suppressions, read only by a ThreadSanitizer build of this program. The
// ZeroMQ library is not built with the sanitizer: the hand-over of message buffers between its I/O
// thread and the caller's thread goes through its own lock-free queues, which the sanitizer cannot
// see, so every received message would be reported as a race. Races whose stacks do not touch the
// library are still reported.
extern "C" const char* __tsan_default_suppressions() { return "race:libzmq.so\n"; }

int main(int, char**) {
  try {
    kesto::KestoSettings settings;
    settings.scenePort = env("TARNCEF_SCENE_PORT");
    std::string transcriptPath = env("TARNKESTO_TRANSCRIPT");
    if (transcriptPath.empty() && !env("TARNCEF_CACHE_FOLDER").empty()) {
      // The bridge names the cache folder in Windows form: the file lies in the machine root.
      transcriptPath = plat::toHostPath(env("TARNCEF_CACHE_FOLDER")) + "/kesto-transcript.jsonl";
    }
    settings.outputFolder = env("TARNKESTO_OUTPUT");
    if (settings.outputFolder.empty()) settings.outputFolder = folderOf(transcriptPath);
    std::string parentPid = env("TARNCEF_PARENT_PID");
    settings.parentPid = parentPid.empty() ? 0 : std::atoi(parentPid.c_str());

    kesto::Transcript transcript(transcriptPath);
    picojson::array present;
    for (const char* name : {"TARNCEF_CACHE_FOLDER", "TARNCEF_HOST_APP", "TARNCEF_PARENT_PID",
                             "TARNCEF_ROOT_FOLDER", "TARNCEF_SCENE_PORT"}) {
      if (std::getenv(name)) present.emplace_back(std::string(name));
    }
    transcript.write({{"dir", picojson::value("start")},
                      {"env", picojson::value(present)},
                      {"hostApp", picojson::value(env("TARNCEF_HOST_APP"))},
                      {"parentPid", picojson::value(settings.parentPid == ::getppid())}});
    if (settings.scenePort.empty()) {
      std::fprintf(stderr, "tarnkesto: TARNCEF_SCENE_PORT is not set\n");
      return 2;
    }

    kesto::Scenario scenario;
    std::string scenarioPath = env("TARNKESTO_SCENARIO");
    std::string error;
    if (!scenarioPath.empty() && !kesto::readScenario(scenarioPath, scenario, error)) {
      std::fprintf(stderr, "tarnkesto: %s\n", error.c_str());
      return 2;
    }
    kesto::KestoSession session(scenario, settings, transcript);
    return session.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarnkesto: %s\n", e.what());
    return 1;
  }
}
