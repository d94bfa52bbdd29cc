// A pixel as four float components (red, green, blue, alpha, each 0 … 1) and its packing into a
// 32-bit 0xAARRGGBB word.
#pragma once

#include <cstdint>

struct FloatPixel {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
};

// Each channel c becomes floor(min(max(c × 256, 0), 255)) (1.0 gives 255, 0.5 gives 128, NaN 0);
// the result is alpha << 24 | red << 16 | green << 8 | blue.
uint32_t rgbaToArgb(const FloatPixel& pixel);
