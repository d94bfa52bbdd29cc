/*
 * Sends the text and its line end as two separate debugger outputs.
 */
#include "scene/DebugOutput.h"

#include "plat/DebugOutput.h"

namespace TarnCef {

void debugOutput(std::string_view text) {
  plat::outputDebugString(text);
  plat::outputDebugString("\r\n");
}

}  // namespace TarnCef
