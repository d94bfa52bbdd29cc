// The process environment.
#pragma once

namespace TUtils {

// Sets an environment variable of this process; an empty or null value removes it. -1 for a null or
// empty name or a name the environment refuses; 0 on success.
int setEnvironmentVariable(const char* name, const char* value);
// Brings the runtime library's copy of the environment in line with the process environment. This
// platform keeps one environment for both, so there is nothing to copy: returns 1 (success).
int syncEnvironment();

}  // namespace TUtils
