/*
 * Builds 3x3 rotation and scale matrices from their columns and multiplies them. The product sends
 * each column of the right factor through the left one, so on a vector the right factor acts
 * first.
 */
#include "scene/MatrixMath.h"

#include <cmath>

namespace TarnCef {

namespace {

TarnCefMatrix columns(TarnCefVector a, TarnCefVector b, TarnCefVector c) {
  TarnCefMatrix m;
  m.v[0] = a;
  m.v[1] = b;
  m.v[2] = c;
  return m;
}

TarnCefVector apply(const TarnCefMatrix& m, const TarnCefVector& v) {
  return {m.v[0].x * v.x + m.v[1].x * v.y + m.v[2].x * v.z,
          m.v[0].y * v.x + m.v[1].y * v.y + m.v[2].y * v.z,
          m.v[0].z * v.x + m.v[1].z * v.y + m.v[2].z * v.z};
}

}  // namespace

// At a quarter turn c is about 0 and s is 1, so the second column is about (0, 0, 1): the y axis
// turns onto the z axis.
TarnCefMatrix rotationMatrixX(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return columns({1, 0, 0}, {0, c, s}, {0, -s, c});
}

TarnCefMatrix rotationMatrixY(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return columns({c, 0, -s}, {0, 1, 0}, {s, 0, c});
}

TarnCefMatrix rotationMatrixZ(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return columns({c, s, 0}, {-s, c, 0}, {0, 0, 1});
}

TarnCefMatrix scaleMatrix(float x, float y, float z) {
  return columns({x, 0, 0}, {0, y, 0}, {0, 0, z});
}

TarnCefMatrix multiplyMatrix3(const TarnCefMatrix& a, const TarnCefMatrix& b) {
  return columns(apply(a, b.v[0]), apply(a, b.v[1]), apply(a, b.v[2]));
}

}  // namespace TarnCef
