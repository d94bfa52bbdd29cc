/*
 * Sorts a blob by its leading bytes, lets the matching decoder fill one local wxImageBuffer and
 * turns that buffer into the result. A failed decode is not reported separately: it leaves the
 * buffer without arrays, and toImage then yields an invalid image.
 */
#include "ui/images/DecodeImageBlob.h"

#include <cstdint>

#include "ui/images/DetectImageKind.h"
#include "ui/images/ImageLoader.h"
#include "ui/images/WxImageBuffer.h"

namespace {

const int kRawHeaderWords = 2;

// Built from single bytes, so the result does not depend on the host's byte order or the pointer's
// alignment.
uint32_t readLittleEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void readRaw(const unsigned char* data, int size, wxImageBuffer* buffer) {
  if (size < kRawHeaderWords * 4) return;
  const uint32_t width = readLittleEndian32(data);
  const uint32_t height = readLittleEndian32(data + 4);
  if (width >= static_cast<uint32_t>(kMaxImageDimension) ||
      height >= static_cast<uint32_t>(kMaxImageDimension)) {
    return;
  }
  // A 2 × 3 picture needs (6 + 2) × 4 = 32 bytes; the pixel loop relies on this check and does not
  // test for the end of the data.
  const uint64_t needed = (static_cast<uint64_t>(width) * height + kRawHeaderWords) * 4;
  if (static_cast<uint64_t>(size) < needed) return;
  buffer->setSize(static_cast<int>(width), static_cast<int>(height));
  // This also catches a zero width or height, which the checks above let through.
  if (!buffer->allocate(true)) {
    buffer->setSize(0, 0);
    return;
  }
  const unsigned char* pixel = data + kRawHeaderWords * 4;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x, pixel += 4) {
      buffer->setPixel(static_cast<int>(x), static_cast<int>(y), readLittleEndian32(pixel));
    }
  }
}

}  // namespace

wxImage decodeImageBlob(const void* data, int size) {
  if (data == nullptr || size <= 0) return wxImage();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  wxImageBuffer buffer;
  const int kind = detectImageKind(data, size);
  if (kind == kImageKindRaw) {
    readRaw(bytes, size, &buffer);
  } else {
    TUtils::ErrorChain chain = kind == kImageKindPNG
                                   ? ImageLoader::LoadPNGArray(data, size, &buffer)
                                   : ImageLoader::LoadJPGArray(data, size, &buffer);
    // A decoder can fail after it has filled part of the buffer, for example on a truncated JPEG;
    // without this, toImage would return the half-decoded picture.
    if (chain.codeAt(0) != 0) {
      buffer.free();
      buffer.setSize(0, 0);
    }
  }
  return buffer.toImage();
}
