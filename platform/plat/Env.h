// Process environment of the emulated machine.
#pragma once

#include <optional>
#include <vector>
#include <string>
#include <string_view>

namespace plat {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> getEnv(std::string_view name);

// Sets a variable; an empty value removes it, as on Windows. False when the name is empty or
// contains '='.
bool setEnv(std::string_view name, std::string_view value);

// Every variable as "NAME=value", in the order the process holds them.
std::vector<std::string> environmentBlock();

}  // namespace plat
