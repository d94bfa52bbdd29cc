// The one road of every exported function's body: whatever the body throws stays inside the
// library. An exception becomes the export's failure value and one line on the debugger output
// naming the export; nothing else is reported.
//
// Use it as the whole body of an export, with the export's own name:
//
//   TarnCefBool TarnCef_sceneSetActive(TarnCefScene* scene) noexcept {
//     return TarnCef::exportCall(__func__, TarnCefBool{0}, [&] { ... });
//   }
#pragma once

#include "TarnCef.h"

#include <exception>
#include <utility>

namespace TarnCef {

// The debugger-output line of an export that caught an exception: "<export>: <what>". Never
// throws.
void reportExportFailure(const char* exportName, const char* what) noexcept;

// Runs the body and returns its result (converted to the export's result type); an exception gives
// the failure value instead.
template <typename Result, typename Body>
Result exportCall(const char* exportName, Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& error) {
    reportExportFailure(exportName, error.what());
  } catch (...) {
    reportExportFailure(exportName, "unknown exception");
  }
  return failure;
}

// The same for exports without a result.
template <typename Body>
void exportCall(const char* exportName, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& error) {
    reportExportFailure(exportName, error.what());
  } catch (...) {
    reportExportFailure(exportName, "unknown exception");
  }
}

// The boolean of the C interface: 1 for true, 0 for false.
inline TarnCefBool cBool(bool value) { return value ? 1 : 0; }

}  // namespace TarnCef
