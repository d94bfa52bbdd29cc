/*
 * Puts the build's macro texts into one static record and joins them into the display text. Both
 * are made on first use and last for the process, so the reference and the pointer handed out stay
 * valid.
 */
#include "pim/BuildStamp.h"

#include <string>

#if !defined(PIM_VERSION_MAJOR) || !defined(PIM_VERSION_MINOR) || !defined(PIM_VERSION_PATCH) || \
    !defined(PIM_BUILD_NUMBER) || !defined(PIM_BUILD_REVISION)
#error "the build stamp comes from the build: PIM_VERSION_* and PIM_BUILD_* must be defined"
#endif

namespace pim {

const BuildStamp& buildStamp() {
  static const BuildStamp stamp{
      PIM_VERSION_MAJOR, PIM_VERSION_MINOR, PIM_VERSION_PATCH, "ulk",
      __DATE__,          __TIME__,          PIM_BUILD_NUMBER,  PIM_BUILD_REVISION};
  return stamp;
}

const char* buildVersionText() {
  // The string is never deleted, so the text outlives static destruction at exit.
  static const std::string* text = [] {
    const BuildStamp& s = buildStamp();
    return new std::string(std::string(s.major) + "." + s.minor + "." + s.patch + " " + s.edition +
                           " ( " + s.date + " )");
  }();
  return text->c_str();
}

}  // namespace pim
