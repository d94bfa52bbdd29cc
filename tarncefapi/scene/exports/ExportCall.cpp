#include "scene/exports/ExportCall.h"

#include "scene/DebugOutput.h"

#include <string>

namespace TarnCef {

void reportExportFailure(const char* exportName, const char* what) noexcept {
  try {
    std::string line(exportName ? exportName : "TarnCef");
    line += ": ";
    line += what ? what : "";
    debugOutput(line);
  } catch (...) {
    // Out of memory while reporting: the failure value alone must do.
  }
}

}  // namespace TarnCef
