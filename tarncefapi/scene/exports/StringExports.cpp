// The string family of the C interface: one growable text per handle.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

using TarnCef::exportCall;

extern "C" {

TarnCefString TarnCef_stringNew(const char* text) noexcept {
  return exportCall(__func__, TarnCefString{nullptr}, [&] {
    return TarnCef::enlisted(new TarnCefStringData{text ? std::string(text) : std::string()},
                             TarnCef::HandleFamily::String);
  });
}

const char* TarnCef_stringCStr(TarnCefString string) noexcept {
  return TarnCef::liveHandle(string) ? string->text.c_str() : nullptr;
}

void TarnCef_stringDelete(TarnCefString string) noexcept {
  if (TarnCef::retire(string)) delete string;
}

}  // extern "C"
