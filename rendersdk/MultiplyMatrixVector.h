// The product of a renderer matrix and a vector.
#pragma once

#include <array>

namespace Tarn {

// A 3x3 matrix as its three column vectors (x, y, z each), as Value::matrix holds it.
using Matrix3 = std::array<float, 9>;
using Vector3 = std::array<float, 3>;

// matrix × vector in single precision: x = c0.x·v.x + c1.x·v.y + c2.x·v.z, and so on; no offset.
inline Vector3 multiplyMatrixVector(const Matrix3& m, const Vector3& v) {
  return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
          m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}

}  // namespace Tarn
