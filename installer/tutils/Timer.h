// A stopwatch on the system's monotonic counter, and a duration as text.
#pragma once

#include <cstdint>

namespace TUtils {

// Time units of the Timer readings.
const int kUnitMilliseconds = 1;
const int kUnitMicroseconds = 2;
const int kUnitNanoseconds = 3;

class Timer {
 public:
  // Reads the counter's frequency and the counter; start and lap take its value.
  Timer();

  // 3 when the counter ticks faster than 999,999,999 per second, 2 above 999,999, 1 above 999, else
  // 0.
  int finestUnit() const;
  // Nanoseconds per tick (0 without a counter).
  int64_t resolutionNs() const;
  // Time since the start in the unit; 0 for an unknown unit (the stopwatch is left alone).
  int64_t elapsed(int unit) const;
  // The same reading, then start and lap become now (also for an unknown unit).
  int64_t restart(int unit);
  // Time since the last lap in the unit, then the lap becomes now.
  int64_t lap(int unit);

 private:
  int64_t inUnit(int64_t ticks, int unit) const;
  static int64_t now();

  int64_t frequency_ = 0;
  int64_t start_ = 0;
  int64_t lap_ = 0;
};

// "%2ih %2im %4.1fs" of a duration in milliseconds (seconds as the single-precision remainder);
// the buffer must hold the text (32 bytes serve). Returns the length.
int durationText(int milliseconds, char* buffer);

}  // namespace TUtils
