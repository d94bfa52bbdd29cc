// The module's build stamp: texts fixed by the build (CMake), not by the source.
#pragma once

namespace pim {

struct BuildStamp {
  const char* major;  // version texts, e.g. "1", "0", "00"
  const char* minor;
  const char* patch;
  const char* edition;   // "ulk"
  const char* date;      // the compiler's __DATE__ form
  const char* time;      // the compiler's __TIME__ form
  const char* number;    // the build number, "0" when none is given
  const char* revision;  // seven hexadecimal digits, "0000000" when unknown
};

const BuildStamp& buildStamp();

// "<major>.<minor>.<patch> <edition> ( <date> )", the text of Tarn.get_build_version.
const char* buildVersionText();

}  // namespace pim
