/*
 * Converts each component on its own and shifts it into place, so opaque pure red becomes
 * 0xFFFF0000.
 */
#include "ui/images/RgbaToArgb.h"

#include "ui/images/WxImageBuffer.h"

uint32_t rgbaToArgb(const FloatPixel& pixel) {
  return static_cast<uint32_t>(floatComponentToByte(pixel.a)) << 24 |
         static_cast<uint32_t>(floatComponentToByte(pixel.r)) << 16 |
         static_cast<uint32_t>(floatComponentToByte(pixel.g)) << 8 |
         static_cast<uint32_t>(floatComponentToByte(pixel.b));
}
