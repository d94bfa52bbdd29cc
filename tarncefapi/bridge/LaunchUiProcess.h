// Starting the UI program as a process of its own.
#pragma once

#include <string>
#include <vector>

namespace TarnCef {

// The program and its folder beside the library, and its pages.
constexpr const char* kUiProgramFolder = "/tarnkesto-win32-x64";
constexpr const char* kUiProgramFile = "/tarnkesto.exe";
constexpr const char* kUiContentFolder = "/content";

// The host process's own arguments, its program first (empty when they cannot be read).
std::vector<std::string> hostArguments();

// The program's arguments: the program file and the content folder under the root; with
// KESTO_STANDALONE_MODE exactly "1" also every argument of the host after its program.
std::vector<std::string> uiArguments(const std::string& rootFolder);

// Sets TARNCEF_SCENE_PORT, TARNCEF_CACHE_FOLDER, TARNCEF_ROOT_FOLDER, TARNCEF_HOST_APP and
// TARNCEF_PARENT_PID in this process (the program inherits them), then starts the program with
// uiArguments, without a shell, in a session of its own, in its folder. The process is neither
// kept nor waited for; a program that does not start is only reported on the debugger output.
void launchUiProcess(const std::string& portText, const std::string& cacheFolder,
                     const std::string& rootFolder, const std::string& hostAppName);

}  // namespace TarnCef
