/*
 * Measures time in nanosecond ticks of the steady clock and formats durations. Two marks are kept,
 * one for the total and one for the current lap: restart moves both, lap only its own, so taking
 * laps leaves the total alone. Ticks are converted in one place, which gives 0 for an unknown
 * unit.
 */
#include "tutils/Timer.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace TUtils {

int64_t Timer::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Timer::Timer() : frequency_(1000000000), start_(now()), lap_(start_) {}

int Timer::finestUnit() const {
  if (frequency_ > 999999999) return 3;
  if (frequency_ > 999999) return 2;
  if (frequency_ > 999) return 1;
  return 0;
}

int64_t Timer::resolutionNs() const { return frequency_ > 0 ? 1000000000 / frequency_ : 0; }

int64_t Timer::inUnit(int64_t ticks, int unit) const {
  if (frequency_ <= 0) return 0;
  int64_t factor = unit == kUnitMilliseconds   ? 1000
                   : unit == kUnitMicroseconds ? 1000000
                   : unit == kUnitNanoseconds  ? 1000000000
                                               : 0;
  if (factor == 0) return 0;
  // The product needs 128 bits: ten seconds in nanoseconds are 10^10 ticks times 10^9, already
  // beyond int64_t. The division drops the fraction.
  return static_cast<int64_t>(static_cast<__int128>(ticks) * factor / frequency_);
}

int64_t Timer::elapsed(int unit) const { return inUnit(now() - start_, unit); }

int64_t Timer::restart(int unit) {
  // One reading serves the result and both marks, so no time is lost between two periods.
  int64_t t = now();
  int64_t r = inUnit(t - start_, unit);
  start_ = lap_ = t;
  return r;
}

int64_t Timer::lap(int unit) {
  int64_t t = now();
  int64_t r = inUnit(t - lap_, unit);
  lap_ = t;
  return r;
}

int durationText(int milliseconds, char* buffer) {
  if (!buffer) return 0;
  // 3725500 ms are 3725.5 s: 1 hour, 2 minutes and 5.5 seconds, written as " 1h  2m  5.5s".
  float seconds = static_cast<float>(milliseconds) * 0.001f;
  int hours = static_cast<int>(std::floor(seconds / 3600.0f));
  int minutes = static_cast<int>(std::floor(std::fmod(seconds / 60.0f, 60.0f)));
  float secs = std::fmod(seconds, 60.0f);
  // The buffer must hold 32 bytes, whatever the text's length.
  return std::snprintf(buffer, 32, "%2ih %2im %4.1fs", hours, minutes, static_cast<double>(secs));
}

}  // namespace TUtils
