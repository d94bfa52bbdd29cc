// The value records of colours, vectors, matrices and transforms. Their layouts are fixed (plain
// consecutive 32-bit floats), so the same records cross the C interface.
#pragma once

extern "C" {

struct TarnCefColor {
  float r;
  float g;
  float b;
};

struct TarnCefVector {
  float x;
  float y;
  float z;
};

// Three vectors, in the order of the matrix text form.
struct TarnCefMatrix {
  TarnCefVector v[3];
};

struct TarnCefTransform {
  TarnCefMatrix m;
  TarnCefVector offset;
};

}  // extern "C"

namespace TarnCef {

// A colour with alpha, as the alpha-colour reader fills it.
struct AColor {
  float r;
  float g;
  float b;
  float a;
};

}  // namespace TarnCef
