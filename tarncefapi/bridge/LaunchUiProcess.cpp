/*
 * Hands the UI program its settings in two ways, by environment variables and by command line. The
 * variables are written into this process before the spawn, because a child gets its copy of the
 * environment at the moment it is created.
 */
#include "bridge/LaunchUiProcess.h"

#include "plat/Env.h"
#include "plat/Process.h"
#include "scene/DebugOutput.h"
#include "scene/Environment.h"

namespace TarnCef {

std::vector<std::string> hostArguments() { return plat::processArguments(); }

std::vector<std::string> uiArguments(const std::string& rootFolder) {
  std::vector<std::string> argv{rootFolder + kUiProgramFolder + kUiProgramFile,
                                rootFolder + kUiContentFolder};
  std::string standalone;
  if (envVariable("KESTO_STANDALONE_MODE", standalone) && standalone == "1") {
    const std::vector<std::string> host = hostArguments();
    // The host's program name is skipped, since the UI program file already stands first; with
    // host arguments "host.exe", "-a" only "-a" is added. The empty check keeps begin() + 1 valid.
    if (!host.empty()) argv.insert(argv.end(), host.begin() + 1, host.end());
  }
  return argv;
}

void launchUiProcess(const std::string& portText, const std::string& cacheFolder,
                     const std::string& rootFolder, const std::string& hostAppName) {
  plat::setEnv("TARNCEF_SCENE_PORT", portText);
  plat::setEnv("TARNCEF_CACHE_FOLDER", cacheFolder);
  plat::setEnv("TARNCEF_ROOT_FOLDER", rootFolder);
  plat::setEnv("TARNCEF_HOST_APP", hostAppName);
  plat::setEnv("TARNCEF_PARENT_PID", std::to_string(plat::currentProcessId()));

  plat::SpawnOptions options;
  options.workingFolder = rootFolder + kUiProgramFolder;
  options.newSession = true;
  plat::ChildProcess child;
  if (!plat::spawnProcess(uiArguments(rootFolder), options, child))
    debugOutput("the UI program could not be started");
}

}  // namespace TarnCef
