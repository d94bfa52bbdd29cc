// A fresh private temporary host folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <string_view>

namespace plat {
namespace testing {

class ScopedTempFolder {
 public:
  // Creates "<prefix>-XXXXXX" (mode 0700) under $TMPDIR, or /tmp when it is not set.
  explicit ScopedTempFolder(std::string_view prefix = "plat-test");
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

  // Host path of the folder.
  const std::string& path() const { return path_; }
  // Host path of a name inside the folder.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

// Removes a host folder tree, also where read-only folders would stop a plain removal.
void removeTree(const std::string& hostPath);

}  // namespace testing
}  // namespace plat
