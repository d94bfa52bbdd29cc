// The distributed-rendering hosts a renderer gets from the scene transfer.
#pragma once

#include <string>

namespace TarnCef {

// With distributed rendering on (a mode above 0), the addresses of the enabled hosts separated by
// ";"; "" when it is off or no host is enabled.
std::string enabledRenderHosts();

}  // namespace TarnCef
