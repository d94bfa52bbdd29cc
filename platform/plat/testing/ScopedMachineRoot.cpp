#include "plat/testing/ScopedMachineRoot.h"

#include "plat/Env.h"
#include "plat/Paths.h"
#include "plat/RegistryStore.h"

namespace plat {
namespace testing {

ScopedMachineRoot::ScopedMachineRoot() : previous_(getEnv("PLAT_ROOT")), folder_("plat-root") {
  setEnv("PLAT_ROOT", folder_.path());
}

ScopedMachineRoot::~ScopedMachineRoot() {
  setEnv("PLAT_ROOT", previous_.value_or(""));
  // The registry this process read from the folder goes with it.
  forgetMachineRegistry(folder_.path());
}

std::string ScopedMachineRoot::hostPath(std::string_view windowsPath) const {
  return toHostPath(windowsPath);
}

}  // namespace testing
}  // namespace plat
