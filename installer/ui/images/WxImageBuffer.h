// The pixel buffer every picture decoder writes into, and from which a wxImage is made.
//
// A buffer holds a size (width × height) and, once allocated, colour bytes (3 per pixel: red,
// green, blue, rows from the top, no gaps) and optionally alpha bytes (1 per pixel, same order).
// The arrays come from malloc; toImage hands them to a wxImage, which frees them with free, and
// from then on the buffer neither frees nor reuses them.
//
// Sizes are checked before anything is allocated: a dimension must be positive and below
// kMaxImageDimension, so every byte count fits comfortably in size_t. setPixel ignores coordinates
// outside the buffer and writes nothing before allocate has succeeded.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/image.h>

// Largest accepted width or height, exclusive (the raw picture format's bound, used for every
// kind).
const int kMaxImageDimension = 6400;

class wxImageBuffer {
 public:
  wxImageBuffer() = default;
  wxImageBuffer(const wxImageBuffer&) = delete;
  wxImageBuffer& operator=(const wxImageBuffer&) = delete;
  // Frees the arrays unless they were handed over.
  virtual ~wxImageBuffer();

  // Stores the size; allocates nothing.
  virtual void setSize(int width, int height);
  // Allocates the arrays for the stored size: colour bytes and, with alpha, alpha bytes. False when
  // a dimension is not positive or not below kMaxImageDimension, or malloc fails (nothing is then
  // kept). Arrays of this buffer not yet handed over are freed first; handed-over arrays are never
  // reused, and the handed-over flag is cleared.
  virtual bool allocate(bool withAlpha);
  // Frees both arrays and forgets them; nothing when they were handed over.
  virtual void free();
  // Writes pixel (x, y) from 0xAARRGGBB; the alpha byte only when there are alpha bytes. Outside
  // 0 ≤ x < width, 0 ≤ y < height, or without arrays, nothing happens.
  virtual void setPixel(int x, int y, uint32_t argb);
  // The same from four components in 0 … 1 (red, green, blue, alpha): each becomes the byte
  // floor(min(max(c × 256, 0), 255)), so 1.0 and 0.999 both give 255 and 0.5 gives 128; NaN gives
  // 0.
  virtual void setPixelFloat(int x, int y, const float rgba[4]);

  // Hands the arrays to a new wxImage of the stored size (with alpha when there are alpha bytes).
  // An empty wxImage when they were handed over already or there are none.
  wxImage toImage();

  int width() const { return width_; }
  int height() const { return height_; }
  const unsigned char* colourBytes() const { return colour_; }
  const unsigned char* alphaBytes() const { return alpha_; }
  bool handedOver() const { return handedOver_; }

 private:
  int width_ = 0;
  int height_ = 0;
  unsigned char* colour_ = nullptr;
  unsigned char* alpha_ = nullptr;
  bool handedOver_ = false;
};

// One float component (0 … 1) as the byte floor(min(max(c × 256, 0), 255)); NaN gives 0.
unsigned char floatComponentToByte(float c);
