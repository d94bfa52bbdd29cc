/*
 * Packs the raw bytes of an image layer into integers, one per pixel, and hands them with the
 * image size and fixed settings to a bitmap plugin; one byte-to-pixel count serves both the
 * packing and the size check.
 */
#include "pim/FillBitmapBuffer.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/Value.h"

namespace pim {

namespace {

constexpr int kColourBytesPerPixel = 3;
constexpr int32_t kOpacityWordFactor = 65793;  // 0x010101

// Bytes left over at the end of a colour layer are ignored: 8 bytes count as 2 pixels.
int64_t pixelCount(int byteCount, bool opacity) {
  if (byteCount <= 0) return 0;
  return opacity ? byteCount : byteCount / kColourBytesPerPixel;
}

}  // namespace

std::vector<int32_t> bitmapWords(const unsigned char* pixels, int byteCount, bool opacity) {
  std::vector<int32_t> words;
  if (!pixels) return words;
  const int64_t count = pixelCount(byteCount, opacity);
  words.reserve(size_t(count));
  for (int64_t p = count - 1; p >= 0; --p) {
    if (opacity) {
      // The byte 255 gives 16777215, or 0xFFFFFF, so the product fits an int32 for any byte.
      words.push_back(int32_t(pixels[p]) * kOpacityWordFactor);
    } else {
      const unsigned char* px = pixels + p * kColourBytesPerPixel;
      words.push_back(int32_t(px[0]) << 16 | int32_t(px[1]) << 8 | int32_t(px[2]));
    }
  }
  return words;
}

bool layerHoldsImage(const unsigned char* pixels, int byteCount, int width, int height,
                     bool opacity) {
  if (!pixels || width <= 0 || height <= 0) return false;
  // Both sides are 64-bit, so a large width times height does not overflow.
  return pixelCount(byteCount, opacity) >= int64_t(width) * int64_t(height);
}

// Width and height are set as given and not compared with the number of words; layerHoldsImage
// answers that question.
void fillBitmapBuffer(const Tarn::RenderPlugin& bitmap, int width, int height,
                      const unsigned char* pixels, int byteCount, bool opacity) {
  bitmap.setPropertyValue("width", Tarn::Value::integer(width));
  bitmap.setPropertyValue("height", Tarn::Value::integer(height));
  bitmap.setPropertyValue("pixels",
                          Tarn::Value::integerList(bitmapWords(pixels, byteCount, opacity)));
  bitmap.setPropertyValue("pixels_type", Tarn::Value::integer(0));
  bitmap.setPropertyValue("filter_type", Tarn::Value::integer(1));
  bitmap.setPropertyValue("color_space", Tarn::Value::integer(1));
  bitmap.setPropertyValue("filter_blur", Tarn::Value::integer(1));
  bitmap.setPropertyValue("gamma", Tarn::Value::integer(1));
}

}  // namespace pim
