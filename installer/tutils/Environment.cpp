/*
 * A set that the platform refuses gives EINVAL; a null or empty name leaves errno untouched.
 */
#include "tutils/Environment.h"

#include <cerrno>

#include "plat/Env.h"

namespace TUtils {

int setEnvironmentVariable(const char* name, const char* value) {
  if (!name || !*name) return -1;
  if (!plat::setEnv(name, value ? value : "")) {
    errno = EINVAL;
    return -1;
  }
  return 0;
}

int syncEnvironment() { return 1; }

}  // namespace TUtils
