// Build information of tarncefapi, fixed when the library is built: the build number and the
// short source revision come from the build settings, the date and time from the compiler.
#include "TarnCef.h"

#ifndef TARNCEF_BUILD_NUMBER
#define TARNCEF_BUILD_NUMBER "0"
#endif
#ifndef TARNCEF_BUILD_HASH
#define TARNCEF_BUILD_HASH "0000000"
#endif

namespace {

constexpr char kBuildNumber[] = TARNCEF_BUILD_NUMBER;
constexpr char kBuildHash[] = TARNCEF_BUILD_HASH;
constexpr char kBuildDate[] = __DATE__;
constexpr char kBuildTime[] = __TIME__;

}  // namespace

extern "C" {

const char* TarnCef_buildNumber(void) noexcept { return kBuildNumber; }

const char* TarnCef_buildHash(void) noexcept { return kBuildHash; }

const char* TarnCef_buildDate(void) noexcept { return kBuildDate; }

const char* TarnCef_buildTime(void) noexcept { return kBuildTime; }

}  // extern "C"
