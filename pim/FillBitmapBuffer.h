// fillBitmapBuffer: the pixels of one layer of an RPC texture written into a "RawBitmapBuffer"
// plugin, one int32 word per pixel, from the last pixel of the layer to the first.
//
// A colour layer has three bytes per pixel (byte count / 3 pixels, integer division); its word is
// first × 65536 + second × 256 + third. An opacity layer has one byte b per pixel; its word is
// b × 65793 (the byte repeated in the three lowest bytes).
#pragma once

#include <cstdint>
#include <vector>

namespace Tarn {
struct RenderPlugin;
}  // namespace Tarn

namespace pim {

// The words of a layer's bytes (none for a null block or a count below one pixel).
std::vector<int32_t> bitmapWords(const unsigned char* pixels, int byteCount, bool opacity);

// True when the block holds at least width × height pixels of its layer, both sizes above 0.
bool layerHoldsImage(const unsigned char* pixels, int byteCount, int width, int height,
                     bool opacity);

// Sets "width", "height", "pixels" (integer list of the words), "pixels_type" 0, "filter_type" 1,
// "color_space" 1, "filter_blur" 1 and "gamma" 1, all integers.
void fillBitmapBuffer(const Tarn::RenderPlugin& bitmap, int width, int height,
                      const unsigned char* pixels, int byteCount, bool opacity);

}  // namespace pim
