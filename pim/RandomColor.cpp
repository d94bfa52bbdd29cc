/*
 * Draws each component in its own statement, which fixes the order of the rand calls.
 */
#include "pim/RandomColor.h"

#include "plat/CrtRand.h"

namespace pim {

Vector3f randomColor() {
  constexpr float kScale = 1.0f / float(plat::CRT_RAND_MAX);
  Vector3f out;
  out.z = float(plat::crtRand()) * kScale;
  out.y = float(plat::crtRand()) * kScale;
  out.x = float(plat::crtRand()) * kScale;
  return out;
}

}  // namespace pim
