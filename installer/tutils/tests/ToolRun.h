// Running outside tools from tests.
#pragma once

#include <string>

namespace tutils_test {

// Runs a shell command line and returns its standard output, byte for byte. `status` receives the
// exit status (-1 when the command could not be started).
std::string runTool(const std::string& command, int* status = nullptr);

// True when the tool can be found on the PATH.
bool haveTool(const char* name);

// Writes bytes to a host file and returns its path.
std::string writeFile(const std::string& path, const std::string& bytes);

}  // namespace tutils_test
