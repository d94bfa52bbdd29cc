/*
 * Runs shell commands through popen and writes host files for the tests; haveTool is a runTool
 * call judged by its exit status.
 */
#include "ToolRun.h"

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>

namespace tutils_test {

std::string runTool(const std::string& command, int* status) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) {
    if (status) *status = -1;
    return out;
  }
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // Waits for the command to end. Only a normal exit has an exit code; a command killed by a
  // signal reports -1.
  int rc = pclose(f);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool haveTool(const char* name) {
  int status = 0;
  runTool(std::string("command -v ") + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::string writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace tutils_test
