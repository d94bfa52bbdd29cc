#include "SdkImage.h"

#include "SdkMemory.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tarnsdk {

namespace {

uint8_t toByte(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  return static_cast<uint8_t>(std::lround(std::pow(v, 1.0f / 2.2f) * 255.0f));
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

}  // namespace

uint8_t* pixelsOf(TarnSdkImage* image) { return reinterpret_cast<uint8_t*>(image + 1); }
const uint8_t* pixelsOf(const TarnSdkImage* image) {
  return reinterpret_cast<const uint8_t*>(image + 1);
}

TarnSdkImage* renderBall(const float colour[3], int pass, int passes) {
  const size_t bytes = sizeof(TarnSdkImage) + size_t(kImageWidth) * kImageHeight * 4;
  auto* image = static_cast<TarnSdkImage*>(allocate(bytes));
  if (!image) return nullptr;
  image->width = kImageWidth;
  image->height = kImageHeight;
  const float exposure = passes > 0 ? float(pass + 1) / float(passes) : 1.0f;
  const float cx = kImageWidth / 2.0f, cy = kImageHeight / 2.0f;
  const float radius = kImageHeight * 0.4f;
  // Light from the upper left, in front.
  const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
  uint8_t* p = pixelsOf(image);
  for (int y = 0; y < kImageHeight; ++y) {
    for (int x = 0; x < kImageWidth; ++x, p += 4) {
      float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
      float d2 = dx * dx + dy * dy;
      float rgb[3];
      if (d2 <= 1.0f) {
        float nz = std::sqrt(1.0f - d2);
        float lambert = std::max(0.0f, dx * lx + dy * ly + nz * lz);
        float light = 0.1f + 0.9f * lambert;
        for (int c = 0; c < 3; ++c) rgb[c] = colour[c] * light;
      } else {
        float shade = 0.25f + 0.2f * float(y) / float(kImageHeight);
        rgb[0] = rgb[1] = rgb[2] = shade;
      }
      for (int c = 0; c < 3; ++c) p[c] = toByte(rgb[c] * exposure);
      p[3] = 255;
    }
  }
  return image;
}

namespace {

// The libpng calls, kept apart from every object with a destructor: an error jumps back to the
// setjmp here. The rows and the output belong to the caller.
bool writePng(const TarnSdkImage* image, png_const_bytep* rows, std::vector<uint8_t>* bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, bytes, appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
               static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows), static_cast<png_uint_32>(image->height));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

size_t compressPng(const TarnSdkImage* image, void** out) {
  if (out) *out = nullptr;
  if (!image || !out || image->width <= 0 || image->height <= 0) return 0;
  std::vector<png_const_bytep> rows(static_cast<size_t>(image->height));
  const uint8_t* pixels = pixelsOf(image);
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels + y * size_t(image->width) * 4;
  std::vector<uint8_t> bytes;
  if (!writePng(image, rows.data(), &bytes)) return 0;
  void* block = allocate(bytes.size());
  if (!block) return 0;
  std::memcpy(block, bytes.data(), bytes.size());
  *out = block;
  return bytes.size();
}

}  // namespace tarnsdk
