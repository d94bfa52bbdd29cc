/*
 * Implements a plain triple of doubles; copying takes the three members one by one, so assigning
 * an object to itself changes nothing.
 */
#include "pim/Vector3d.h"

namespace ArchVisionPluginSample {

Vector3d::Vector3d() : x(0), y(0), z(0) {}
Vector3d::Vector3d(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}
Vector3d::Vector3d(const Vector3d& other) : x(other.x), y(other.y), z(other.z) {}

Vector3d& Vector3d::operator=(const Vector3d& other) {
  x = other.x;
  y = other.y;
  z = other.z;
  return *this;
}

}  // namespace ArchVisionPluginSample
