/*
 * Holds decoded pixels in malloc arrays until a wxImage takes them over; the working order is
 * setSize, allocate, pixel writes, toImage. The handedOver_ flag records who must free the arrays:
 * once it is set the pointers remain, but free and the pixel writers leave them alone until
 * allocate starts afresh.
 */
#include "ui/images/WxImageBuffer.h"

#include <cmath>
#include <cstdlib>

wxImageBuffer::~wxImageBuffer() { free(); }

// Existing arrays keep their old length, so a changed size needs allocate before further pixel
// writes.
void wxImageBuffer::setSize(int width, int height) {
  width_ = width;
  height_ = height;
}

bool wxImageBuffer::allocate(bool withAlpha) {
  if (width_ <= 0 || height_ <= 0 || width_ >= kMaxImageDimension ||
      height_ >= kMaxImageDimension) {
    return false;
  }
  free();
  // After a hand-over free returns early, so the pointers now owned by the wxImage are dropped
  // here.
  colour_ = nullptr;
  alpha_ = nullptr;
  handedOver_ = false;
  // Both dimensions are below kMaxImageDimension, so the products cannot overflow size_t.
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  colour_ = static_cast<unsigned char*>(std::malloc(pixels * 3));
  if (colour_ == nullptr) return false;
  if (withAlpha) {
    alpha_ = static_cast<unsigned char*>(std::malloc(pixels));
    if (alpha_ == nullptr) {
      free();
      return false;
    }
  }
  return true;
}

void wxImageBuffer::free() {
  if (handedOver_) return;
  std::free(colour_);
  std::free(alpha_);
  colour_ = nullptr;
  alpha_ = nullptr;
}

void wxImageBuffer::setPixel(int x, int y, uint32_t argb) {
  if (colour_ == nullptr || handedOver_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // At width 10, pixel (2, 1) has index 12 and colour bytes 36 to 38.
  const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width_);
  colour_[3 * i] = static_cast<unsigned char>(argb >> 16);
  colour_[3 * i + 1] = static_cast<unsigned char>(argb >> 8);
  colour_[3 * i + 2] = static_cast<unsigned char>(argb);
  if (alpha_ != nullptr) alpha_[i] = static_cast<unsigned char>(argb >> 24);
}

unsigned char floatComponentToByte(float c) {
  const float scaled = c * 256.0f;
  // Written so that NaN fails both tests and ends at 0.
  if (!(scaled > 0.0f)) return 0;
  // 1.0 scales to 256, which would not fit in a byte.
  if (!(scaled < 255.0f)) return 255;
  return static_cast<unsigned char>(std::floor(scaled));
}

void wxImageBuffer::setPixelFloat(int x, int y, const float rgba[4]) {
  const uint32_t r = floatComponentToByte(rgba[0]);
  const uint32_t g = floatComponentToByte(rgba[1]);
  const uint32_t b = floatComponentToByte(rgba[2]);
  const uint32_t a = floatComponentToByte(rgba[3]);
  setPixel(x, y, a << 24 | r << 16 | g << 8 | b);
}

wxImage wxImageBuffer::toImage() {
  if (handedOver_ || colour_ == nullptr) return wxImage();
  // Set before the buffer can be destroyed, so the arrays are not freed twice; the false below
  // makes the wxImage their owner.
  handedOver_ = true;
  if (alpha_ != nullptr) return wxImage(width_, height_, colour_, alpha_, false);
  return wxImage(width_, height_, colour_, false);
}
