// Diagnostics of the scene library: one line on the debugger output.
#pragma once

#include <string_view>

namespace TarnCef {

// Writes the text to the debugger output, then "\r\n" as a second output.
void debugOutput(std::string_view text);

}  // namespace TarnCef
