// Starts a Windows command line as the control panel starts a registered uninstall command: run
// with the command line text (a registry value, say) and switches to add after it, it starts the
// program the text names through the platform layer, with the text's own arguments and the added
// switches, waits for it and exits with its exit code (2 when the program cannot be started).
#include <cstdio>
#include <string>

#include "plat/Events.h"
#include "plat/Process.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: run_command_line <command line> [switch...]\n");
    return 2;
  }
  std::string commandLine = argv[1];
  for (int i = 2; i < argc; ++i) commandLine += std::string(" ") + argv[i];
  plat::ChildProcess child;
  if (!plat::spawnProcess(commandLine, plat::SpawnOptions(), child)) {
    std::fprintf(stderr, "run_command_line: cannot start %s\n", commandLine.c_str());
    return 2;
  }
  int exitCode = 2;
  if (!plat::waitProcess(child, plat::INFINITE, &exitCode)) return 2;
  return exitCode;
}
