// A fresh machine root for one test: PLAT_ROOT points at a new private folder while the object
// lives; afterwards the previous value comes back, what this process holds of the machine's
// registry is dropped and the folder is removed.
#pragma once

#include "plat/testing/ScopedTempFolder.h"

#include <optional>
#include <string>
#include <string_view>

namespace plat {
namespace testing {

class ScopedMachineRoot {
 public:
  ScopedMachineRoot();
  ~ScopedMachineRoot();
  ScopedMachineRoot(const ScopedMachineRoot&) = delete;
  ScopedMachineRoot& operator=(const ScopedMachineRoot&) = delete;

  // Host path of the machine root.
  const std::string& path() const { return folder_.path(); }
  // Host path of a Windows path on this machine (same as plat::toHostPath while this root is set).
  std::string hostPath(std::string_view windowsPath) const;

 private:
  std::optional<std::string> previous_;
  ScopedTempFolder folder_;
};

}  // namespace testing
}  // namespace plat
