/*
 * Implements a plain pair of doubles; copying takes both members one by one, so assigning an
 * object to itself changes nothing.
 */
#include "pim/Vector2d.h"

namespace ArchVisionPluginSample {

Vector2d::Vector2d() : x(0), y(0) {}
Vector2d::Vector2d(double xValue, double yValue) : x(xValue), y(yValue) {}
Vector2d::Vector2d(const Vector2d& other) : x(other.x), y(other.y) {}

Vector2d& Vector2d::operator=(const Vector2d& other) {
  x = other.x;
  y = other.y;
  return *this;
}

}  // namespace ArchVisionPluginSample
