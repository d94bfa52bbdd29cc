/*
 * Turns a parameter's value text into a typed result on request; the text itself is never changed.
 * A getter whose parse fails returns false and, if it was given a reporter, passes it the name and
 * the value. Those messages go through the variadic message, which packs its arguments for the
 * reporter's own messageV.
 */
#include "tutils/Param.h"

#include "tutils/AsciiChars.h"
#include "tutils/BoundedText.h"
#include "tutils/NumberText.h"

namespace TUtils {

void MessageReporter::message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  messageV(format, args);
  va_end(args);
}

bool Param::nameIs(const char* n) const { return n && equalsIgnoreCase(name.c_str(), n); }

bool Param::getBool(int* out, MessageReporter* reporter) const {
  // Parsed into a local first, so a number such as 2 is refused without touching out.
  int v = 0;
  if (parseInt(&v, value.c_str()) && (v == 0 || v == 1)) {
    *out = v;
    return true;
  }
  if (reporter) {
    reporter->message("Integer value of 0 or 1 expected for parameter '%s', but got '%s'",
                      name.c_str(), value.c_str());
  }
  return false;
}

bool Param::getInt(int* out, MessageReporter* reporter) const {
  if (parseInt(out, value.c_str())) return true;
  if (reporter) {
    reporter->message("Integer value expected for parameter '%s', but got '%s'", name.c_str(),
                      value.c_str());
  }
  return false;
}

bool Param::getFloat(float* out, MessageReporter* reporter) const {
  if (parseFloat(out, value.c_str())) return true;
  if (reporter) {
    reporter->message("Floating point value expected for parameter '%s', but got '%s'",
                      name.c_str(), value.c_str());
  }
  return false;
}

bool Param::copyValueIfNamed(const char* n, char* buffer, int size) const {
  if (!nameIs(n)) return false;
  // Without a usable buffer the copy is skipped, yet the result stays true: it tells of the name,
  // not of a copy.
  if (buffer && size > 0) copyBounded(buffer, value.c_str(), size);
  return true;
}

}  // namespace TUtils
