// Pictures of the stand-in SDK: four float32 a pixel (red, green, blue, alpha; the colours already
// in display form, 0..1), rows top to bottom, in one allocated block (header then pixels) so that
// C_memory_free frees a whole picture. PNG files and buffers take each channel times 255, rounded
// and clamped to 0..255.
#pragma once

#include "TarnSdkTypes.h"

#include <cstddef>
#include <cstdint>

struct TarnSdkImage {
  int32_t width;
  int32_t height;
};

namespace tarnsdk {

// The size of a renderer's pictures until the host sets one (Tarn_TarnRenderer_setImageSizeEx),
// and the most pixels a size may ask for.
constexpr int kImageWidth = 96;
constexpr int kImageHeight = 72;
constexpr int64_t kMaxImagePixels = int64_t(4096) * 4096;

// True for a size the stand-in draws: both sides positive, at most kMaxImagePixels in all.
bool isDrawableSize(int width, int height);

// A new picture of that size (a drawable one), its pixels not yet set; null when memory runs out.
TarnSdkImage* newImage(int width, int height);

// A picture of that size of a shaded ball in the colour (linear 0..1) on a grey backdrop; `pass` of
// `passes` makes the early passes of a render darker. Null when memory runs out.
TarnSdkImage* renderBall(const float colour[3], int pass, int passes, int width, int height);
float* pixelsOf(TarnSdkImage* image);
const float* pixelsOf(const TarnSdkImage* image);

// How a PNG takes the picture: red, green, blue and alpha, or red, green and blue only.
enum class PngChannels { Rgba, Rgb };

// The picture as PNG bytes in an allocated block; the byte count, 0 on failure (*out null).
size_t compressPng(const TarnSdkImage* image, void** out, PngChannels channels = PngChannels::Rgba);

// The picture as a PNG file (replaced when it exists); false when it cannot be written.
bool writePngFile(const TarnSdkImage* image, const char* path, PngChannels channels);

}  // namespace tarnsdk
