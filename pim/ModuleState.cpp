#include "pim/ModuleState.h"

#include "plat/DynLib.h"

namespace pim {

ModuleState& moduleState() {
  static ModuleState* state = new ModuleState;  // lives as long as the module stays loaded
  return *state;
}

std::string moduleFolder() {
  return plat::moduleFolderOf(reinterpret_cast<const void*>(&moduleFolder));
}

}  // namespace pim
