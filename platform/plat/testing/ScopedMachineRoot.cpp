#include "plat/testing/ScopedMachineRoot.h"

#include "plat/Env.h"
#include "plat/Paths.h"

namespace plat {
namespace testing {

ScopedMachineRoot::ScopedMachineRoot() : previous_(getEnv("PLAT_ROOT")), folder_("plat-root") {
  setEnv("PLAT_ROOT", folder_.path());
}

ScopedMachineRoot::~ScopedMachineRoot() { setEnv("PLAT_ROOT", previous_.value_or("")); }

std::string ScopedMachineRoot::hostPath(std::string_view windowsPath) const {
  return toHostPath(windowsPath);
}

}  // namespace testing
}  // namespace plat
