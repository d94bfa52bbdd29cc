/*
 * Holds small float calculations and a bounded conversion to int.
 */
#include "scene/ValueMath.h"

#include <cmath>
#include <limits>

namespace TarnCef {

bool floatNear(float a, float b, float tolerance) {
  const float difference = std::fabs(a - b);
  // NaN fails this test, so two equal infinities, whose difference is NaN, are not near.
  return tolerance >= difference;
}

float log2Cached(float x) {
  static const float inverseLn2 = static_cast<float>(1.0 / std::log(2.0));
  return std::log(x) * inverseLn2;
}

float isoFromExposure(float exposureValue, float shutterSpeed, float fNumber) {
  // An exposure value of 3 with f-number 2 and shutter speed 1 gives 3 - 2 - 0 = 1, so ISO 50.
  const float exponent = exposureValue - log2Cached(fNumber * fNumber) - log2Cached(shutterSpeed);
  return 100.0f / std::pow(2.0f, exponent);
}

int truncatedVersion(double version) {
  const double t = std::trunc(version);
  // The negated comparison also catches NaN; casting it or an out-of-range double to int would be
  // undefined.
  if (!(t >= std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (!(t <= std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(t);
}

}  // namespace TarnCef
