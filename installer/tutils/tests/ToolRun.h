// Running outside tools from tests, and private temporary folders.
#pragma once

#include <string>

namespace tutils_test {

// Runs a shell command line and returns its standard output, byte for byte. `status` receives the
// exit status (-1 when the command could not be started).
std::string runTool(const std::string& command, int* status = nullptr);

// True when the tool can be found on the PATH.
bool haveTool(const char* name);

// A fresh folder, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes bytes to a file in the folder and returns its path.
  std::string writeFile(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace tutils_test
