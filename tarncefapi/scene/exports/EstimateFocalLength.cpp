/*
 * Inverts fieldOfViewOf numerically: estimateFocalLength probes it at the middle of a shrinking
 * range until the angles agree or the halvings run out.
 */
#include "scene/exports/EstimateFocalLength.h"

#include <cmath>

namespace TarnCef {

namespace {

constexpr double kFilmWidth = 36.0;
constexpr double kLowest = 0.0001;
constexpr double kHighest = 500.0;
constexpr double kTolerance = 0.00001;
constexpr int kMaxHalvings = 24;

}  // namespace

double fieldOfViewOf(double focalLength, double focusDistance, double filmWidth) {
  // A focal length beyond a positive focus distance turns this negative, and the angle with it, so
  // a positive wanted angle still steers the search down.
  const double imageDistance = focusDistance * focalLength / (focusDistance - focalLength);
  return 2.0 * std::atan(filmWidth / (2.0 * imageDistance));
}

double estimateFocalLength(double fieldOfView, double focusDistance, double filmFactor) {
  const double width = kFilmWidth * filmFactor;
  double low = kLowest;
  double high = kHighest;
  double f = (low + high) / 2.0;
  for (int step = 0; std::fabs(fieldOfView - fieldOfViewOf(f, focusDistance, width)) > kTolerance &&
                     step < kMaxHalvings;
       ++step) {
    // The angle narrows as f grows: wanting 0.5 where the first probe gives 0.1 leaves 0.0001 ..
    // 250.00005.
    if (fieldOfView > fieldOfViewOf(f, focusDistance, width)) {
      high = f;
    } else {
      low = f;
    }
    f = (low + high) / 2.0;
  }
  // With filmFactor 1.5 the search uses a width of 54, and a found 75 returns as 50.
  return f / filmFactor;
}

}  // namespace TarnCef
