// The sRGB transfer functions, in single precision as the renderer's colours are.
#pragma once

namespace pim {

// c <= 0.0031308: 12.92 c; otherwise 1.055 c^0.41666666 - 0.055 (the exponent is the
// single-precision constant, not 1/2.4 computed).
float srgbEncode(float c);
// c < 0.04045: c / 12.92; otherwise ((c + 0.055) / 1.055)^2.4.
float srgbDecode(float c);

}  // namespace pim
