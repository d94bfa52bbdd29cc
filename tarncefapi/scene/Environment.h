// Reading environment variables.
#pragma once

#include <string>

namespace TarnCef {

// The value of the variable into the out text; false, with the out text untouched, when it is not
// set (or set to nothing).
bool envVariable(const std::string& name, std::string& out);

}  // namespace TarnCef
