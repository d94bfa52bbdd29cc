// Pictures of the stand-in SDK: RGBA, 8 bits a channel, rows top to bottom, in one allocated
// block (header then pixels) so that C_memory_free frees a whole picture.
#pragma once

#include "TarnSdkTypes.h"

#include <cstddef>
#include <cstdint>

struct TarnSdkImage {
  int32_t width;
  int32_t height;
};

namespace tarnsdk {

constexpr int kImageWidth = 96;
constexpr int kImageHeight = 72;

// A picture of a shaded ball in the colour (linear 0..1) on a grey backdrop; `pass` of `passes`
// makes the early passes of a render darker. Null when memory runs out.
TarnSdkImage* renderBall(const float colour[3], int pass, int passes);
uint8_t* pixelsOf(TarnSdkImage* image);
const uint8_t* pixelsOf(const TarnSdkImage* image);

// The picture as PNG bytes in an allocated block; the byte count, 0 on failure (*out null).
size_t compressPng(const TarnSdkImage* image, void** out);

}  // namespace tarnsdk
