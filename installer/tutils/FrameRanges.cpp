/*
 * Parses frame-range text into a FrameList without duplicates. parseFrameRanges cuts the text at
 * each ";" and hands the pieces to parseFrameRange, which reads the numbers, puts the ends in
 * ascending order and adds the frames through addFrame. The first error ends the work, and frames
 * added until then remain in the list.
 */
#include "tutils/FrameRanges.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace TUtils {

namespace {

// Reads an optional sign and decimal digits; the value saturates at the int range.
const char* readNumber(const char* p, int64_t& value, bool& hasDigits) {
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  value = 0;
  hasDigits = false;
  while (*p >= '0' && *p <= '9') {
    hasDigits = true;
    // The test bounds the value to about ten times INT_MAX, far inside int64_t, however many
    // digits follow.
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
    ++p;
  }
  // The negative side reaches one further, so a large negative number saturates at INT_MIN.
  if (value > INT_MAX) value = negative ? static_cast<int64_t>(INT_MAX) + 1 : INT_MAX;
  if (negative) value = -value;
  return p;
}

// A frame above the maximum cannot be in the list yet, so ascending input skips the search; other
// frames need a linear scan.
void addFrame(FrameList& list, int frame) {
  if (list.frames.count() == 0 || frame > list.maxFrame) {
    list.maxFrame = frame;
    list.frames.append(frame);
    return;
  }
  if (frame == list.maxFrame) return;
  for (int f : list.frames) {
    if (f == frame) return;
  }
  list.frames.append(frame);
}

ErrorChain fail(const char* message) { return ErrorChain::make(nullptr, -1, "%s", message); }

}  // namespace

ErrorChain parseFrameRange(const char* range, FrameList& list) {
  if (!range) range = "";
  int64_t n = 0, m = 0, step = 1;
  bool nDigits = false, mDigits = false;
  const char* p = readNumber(range, n, nDigits);
  // A sign belongs to the number that follows it and the next '-' is the separator: "-5--1" runs
  // from -5 to -1.
  if (*p != '-') {
    if (!nDigits) return fail("No frame number specified");
    addFrame(list, static_cast<int>(n));
    return ErrorChain();
  }
  p = readNumber(p + 1, m, mDigits);
  if (*p == ',') {
    int64_t s = 0;
    bool sDigits = false;
    readNumber(p + 1, s, sDigits);
    if (sDigits) step = s;
  }
  if (!nDigits || !mDigits) return fail("Error in frame range");
  // Descending ranges are stored ascending from the lower end: "10-2,-3" becomes 2 to 10 with step
  // 3 and adds 2, 5, 8. Without a step, "10-2" turns the default 1 into -1 and is refused below.
  if (n > m) {
    int64_t t = n;
    n = m;
    m = t;
    step = -step;
  }
  if (step == 0) {
    if (n != m)
      return ErrorChain::make(
          nullptr, -1,
          "Frame increment cannot be 0 if start and end frames are different in frame range \"%s\"",
          range);
    addFrame(list, static_cast<int>(n));
    return ErrorChain();
  }
  if (step < 0)
    return ErrorChain::make(nullptr, -1, "Wrong sign for frame increment in frame range \"%s\"",
                            range);
  // Counting in 64 bits lets f pass INT_MAX and end the loop instead of overflowing.
  for (int64_t f = n; f <= m; f += step) addFrame(list, static_cast<int>(f));
  return ErrorChain();
}

ErrorChain parseFrameRanges(const char* text, FrameList& list) {
  if (!text) return ErrorChain();
  const char* p = text;
  while (*p) {
    const char* end = std::strchr(p, ';');
    size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (length > static_cast<size_t>(kFrameRangeMax)) return fail("Error in frame range");
    char range[kFrameRangeMax + 1];
    std::memcpy(range, p, length);
    range[length] = '\0';
    ErrorChain e = parseFrameRange(range, list);
    if (!e.isEmpty()) return e;
    p += length;
    // A single ";" at the end is accepted, because the loop then meets the terminator.
    if (*p == ';') ++p;
  }
  return ErrorChain();
}

}  // namespace TUtils
