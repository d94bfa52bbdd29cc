/*
 * Converts a colour channel between linear and sRGB; negative input takes the straight segment,
 * never pow.
 */
#include "pim/Srgb.h"

#include <cmath>

namespace pim {

float srgbEncode(float c) {
  if (c <= 0.0031308f) return 12.92f * c;
  return 1.055f * std::pow(c, 0.41666666f) - 0.055f;
}

float srgbDecode(float c) {
  if (c < 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace pim
