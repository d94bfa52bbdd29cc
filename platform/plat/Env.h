// Process environment of the emulated machine.
#pragma once

#include <cstdint>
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

// A number that changes whenever setEnv changes a variable, so that values derived from the
// environment can be kept until it changes. Reading it takes no lock.
uint64_t environmentGeneration();

// Every variable as "NAME=value", in the order the process holds them.
std::vector<std::string> environmentBlock();

}  // namespace plat
