/*
 * Asks the platform layer and treats an empty value like a missing one.
 */
#include "scene/Environment.h"

#include "plat/Env.h"

namespace TarnCef {

bool envVariable(const std::string& name, std::string& out) {
  auto value = plat::getEnv(name);
  if (!value || value->empty()) return false;
  out = std::move(*value);
  return true;
}

}  // namespace TarnCef
