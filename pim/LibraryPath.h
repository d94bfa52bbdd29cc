// The path of a library of the module's folder.
#pragma once

#include <string>

namespace pim {

// folder + "/" + base name + ".dll" (the platform layer loads the ".so" file of that name).
std::string libraryPath(const std::string& folder, const std::string& baseName);

}  // namespace pim
