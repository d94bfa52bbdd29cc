// The value records of colours, vectors, matrices and transforms. Their layouts are fixed (plain
// consecutive 32-bit floats), so the same records cross the C interface; this header is also read
// by C compilers through the public header of the interface.
#pragma once

typedef struct TarnCefColor {
  float r;
  float g;
  float b;
} TarnCefColor;

typedef struct TarnCefVector {
  float x;
  float y;
  float z;
} TarnCefVector;

// Three vectors, in the order of the matrix text form.
typedef struct TarnCefMatrix {
  TarnCefVector v[3];
} TarnCefMatrix;

typedef struct TarnCefTransform {
  TarnCefMatrix m;
  TarnCefVector offset;
} TarnCefTransform;

#ifdef __cplusplus

namespace TarnCef {

// A colour with alpha, as the alpha-colour reader fills it.
struct AColor {
  float r;
  float g;
  float b;
  float a;
};

}  // namespace TarnCef

#endif
