// 3x3 single-precision matrices as the value records hold them: three vectors, the columns.
#pragma once

#include "scene/ValueRecords.h"

namespace TarnCef {

// Rotations by an angle in radians about one axis, with the columns
//   X: (1, 0, 0), (0, cos a, sin a), (0, -sin a, cos a)
//   Y: (cos a, 0, -sin a), (0, 1, 0), (sin a, 0, cos a)
//   Z: (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1)
TarnCefMatrix rotationMatrixX(float angle);
TarnCefMatrix rotationMatrixY(float angle);
TarnCefMatrix rotationMatrixZ(float angle);

// The diagonal matrix of the three factors.
TarnCefMatrix scaleMatrix(float x, float y, float z);

// A·B: column i of the product is A applied to column i of B.
TarnCefMatrix multiplyMatrix3(const TarnCefMatrix& a, const TarnCefMatrix& b);

}  // namespace TarnCef
