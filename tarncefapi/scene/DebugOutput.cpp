#include "scene/DebugOutput.h"

#include "plat/debug_output.h"

namespace TarnCef {

void debugOutput(std::string_view text) {
  plat::outputDebugString(text);
  plat::outputDebugString("\r\n");
}

}  // namespace TarnCef
