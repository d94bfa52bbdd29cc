/*
 * Draws a shaded ball into a float picture and encodes such pictures as PNG. renderBall gets its
 * block from newImage, which checks the size, and fills it with colours already in display form.
 * For output, pngBytes turns the floats into byte rows, writePng drives libpng, and appendBytes
 * gathers the result in a vector. compressPng copies that vector into an allocated block for the
 * caller, while writePngFile writes it to disk.
 */
#include "SdkImage.h"

#include "SdkMemory.h"
#include "plat/FileHandle.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tarnsdk {

namespace {

// A linear colour value in display form.
float toDisplay(float v) { return std::pow(std::clamp(v, 0.0f, 1.0f), 1.0f / 2.2f); }

uint8_t toByte(float v) {
  // NaN and the infinities become 0 and 255 as any other out-of-range value does.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  // The checks above keep the product between 0 and 255, so the cast cannot wrap. 0.5 gives 127.5,
  // which lround takes to 128.
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passed instead of null because libpng replaces a null flush function with its own, which treats
// the io pointer as a FILE*; here it is a vector.
void flushNothing(png_structp) {}

}  // namespace

float* pixelsOf(TarnSdkImage* image) { return reinterpret_cast<float*>(image + 1); }
const float* pixelsOf(const TarnSdkImage* image) {
  return reinterpret_cast<const float*>(image + 1);
}

bool isDrawableSize(int width, int height) {
  // Multiplied in 64 bits because 65536 by 65536 would overflow an int and could slip under the
  // limit. 4096 by 4096 is exactly the limit and passes.
  return width > 0 && height > 0 && int64_t(width) * height <= kMaxImagePixels;
}

TarnSdkImage* newImage(int width, int height) {
  if (!isDrawableSize(width, height)) return nullptr;
  // Header plus 16 bytes a pixel: 96 by 72 takes 8 + 110592 = 110600 bytes.
  const size_t bytes = sizeof(TarnSdkImage) + size_t(width) * size_t(height) * 4 * sizeof(float);
  auto* image = static_cast<TarnSdkImage*>(allocate(bytes));
  if (!image) return nullptr;
  image->width = width;
  image->height = height;
  return image;
}

TarnSdkImage* renderBall(const float colour[3], int pass, int passes, int width, int height) {
  TarnSdkImage* image = newImage(width, height);
  if (!image) return nullptr;
  // With 4 passes, pass 0 gets 0.25 and pass 3 gets 1. A count of 0 or less means full exposure
  // and avoids dividing by zero.
  const float exposure = passes > 0 ? float(pass + 1) / float(passes) : 1.0f;
  const float cx = width / 2.0f, cy = height / 2.0f;
  const float radius = std::min(width, height) * 0.4f;
  // Light from the upper left, in front.
  const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
  float* p = pixelsOf(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += 4) {
      float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
      float d2 = dx * dx + dy * dy;
      float rgb[3];
      if (d2 <= 1.0f) {
        // The point lies within the unit circle, so the root is real and (dx, dy, nz) is the
        // ball's unit normal there.
        float nz = std::sqrt(1.0f - d2);
        float lambert = std::max(0.0f, dx * lx + dy * ly + nz * lz);
        float light = 0.1f + 0.9f * lambert;
        for (int c = 0; c < 3; ++c) rgb[c] = colour[c] * light;
      } else {
        // Brightens down the picture from 0.25; row 36 of 72 gives 0.35.
        float shade = 0.25f + 0.2f * float(y) / float(height);
        rgb[0] = rgb[1] = rgb[2] = shade;
      }
      for (int c = 0; c < 3; ++c) p[c] = toDisplay(rgb[c] * exposure);
      p[3] = 1.0f;
    }
  }
  return image;
}

namespace {

// The libpng calls, kept apart from every object with a destructor: an error jumps back to the
// setjmp here. The rows and the output belong to the caller.
bool writePng(const TarnSdkImage* image, int colourType, png_const_bytep* rows,
              std::vector<uint8_t>* bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A missing info skips setjmp. A later libpng error lands here again, frees both structs and
  // returns false; bytes already appended stay in the vector, which the callers then discard.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, bytes, appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
               static_cast<png_uint_32>(image->height), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows), static_cast<png_uint_32>(image->height));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool pngBytes(const TarnSdkImage* image, PngChannels channels, std::vector<uint8_t>& bytes) {
  if (!image || image->width <= 0 || image->height <= 0) return false;
  const size_t channelCount = channels == PngChannels::Rgba ? 4 : 3;
  const size_t width = size_t(image->width), height = size_t(image->height);
  std::vector<uint8_t> samples(width * height * channelCount);
  const float* p = pixelsOf(image);
  uint8_t* out = samples.data();
  for (size_t i = 0; i < width * height; ++i, p += 4) {
    // For Rgb this stops after blue, while p still moves on by four floats and so skips alpha.
    for (size_t c = 0; c < channelCount; ++c) *out++ = toByte(p[c]);
  }
  std::vector<png_const_bytep> rows(height);
  for (size_t y = 0; y < height; ++y) rows[y] = samples.data() + y * width * channelCount;
  const int colourType = channels == PngChannels::Rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  return writePng(image, colourType, rows.data(), &bytes);
}

}  // namespace

size_t compressPng(const TarnSdkImage* image, void** out, PngChannels channels) {
  if (out) *out = nullptr;
  std::vector<uint8_t> bytes;
  if (!out || !pngBytes(image, channels, bytes)) return 0;
  void* block = allocate(bytes.size());
  if (!block) return 0;
  std::memcpy(block, bytes.data(), bytes.size());
  *out = block;
  return bytes.size();
}

bool writePngFile(const TarnSdkImage* image, const char* path, PngChannels channels) {
  std::vector<uint8_t> bytes;
  // Encoding comes before fopen, so a picture that cannot be encoded leaves an existing file
  // untouched.
  if (!path || !*path || !pngBytes(image, channels, bytes)) return false;
  plat::FileHandle f(std::fopen(path, "wb"));
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  // close runs first, so it happens even after a short write. Its result counts because buffered
  // bytes may fail to reach the file only then.
  return f.close() && written;
}

}  // namespace tarnsdk
