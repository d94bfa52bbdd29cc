// The PNG decoder. libpng reports fatal errors (damaged data, bad checksums, a short read) by a
// long jump to the point set with setjmp on png_jmpbuf; the decoding state lives in one plain
// structure owned by the caller of that function, so the jump skips no destructor and nothing
// leaks: the caller destroys the library's structures and frees the rows on every way out.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>

#include "tutils/PBufStream.h"
#include "ui/images/ImageLoader.h"

namespace {

const int kSignatureBytes = 8;

struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  unsigned char* rowBytes = nullptr;  // all rows, one block (malloc)
  png_bytep* rows = nullptr;          // pointers into rowBytes (malloc)

  ~PngRead() {
    if (png != nullptr) png_destroy_read_struct(&png, &info, &endInfo);
    std::free(rows);
    std::free(rowBytes);
  }
};

// The library's read callback: the requested count exactly, else a library error.
void readFromStream(png_structp png, png_bytep out, png_size_t length) {
  PBufStream* stream = static_cast<PBufStream*>(png_get_io_ptr(png));
  uint32_t got = 0;
  if (length > UINT32_MAX || stream->read(out, static_cast<uint32_t>(length), &got) != 0 ||
      got != length) {
    png_error(png, "Read Error");
  }
}

int channelsOf(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
      return 1;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 0;
  }
}

void storeRows(PngRead* r, int width, int height, int channels, int depth, wxImageBuffer* buffer) {
  const int bytesPerPixel = depth * channels / 8;
  for (int y = 0; y < height; ++y) {
    const unsigned char* p = r->rows[y];
    for (int x = 0; x < width; ++x, p += bytesPerPixel) {
      if (depth == 16) {
        float c[4];
        for (int i = 0; i < channels; ++i) c[i] = (p[2 * i] << 8 | p[2 * i + 1]) / 65535.0f;
        const float rgba[4] = {c[0], channels == 1 ? c[0] : c[1], channels == 1 ? c[0] : c[2],
                               channels == 4 ? c[3] : 1.0f};
        buffer->setPixelFloat(x, y, rgba);
      } else {
        const uint32_t red = p[0];
        const uint32_t green = channels == 1 ? p[0] : p[1];
        const uint32_t blue = channels == 1 ? p[0] : p[2];
        const uint32_t alpha = channels == 4 ? p[3] : 0xFF;
        buffer->setPixel(x, y, alpha << 24 | red << 16 | green << 8 | blue);
      }
    }
  }
}

// Reads the image whose structures r holds; 0 or the error code. Only plain data below setjmp.
int decode(PngRead* r, wxImageBuffer* buffer) {
  if (setjmp(png_jmpbuf(r->png))) return TUtils::kErrFileFormat;

  png_read_info(r->png, r->info);
  const png_uint_32 width = png_get_image_width(r->png, r->info);
  const png_uint_32 height = png_get_image_height(r->png, r->info);
  if (width >= static_cast<png_uint_32>(kMaxImageDimension) ||
      height >= static_cast<png_uint_32>(kMaxImageDimension)) {
    return TUtils::kErrFormatNotSupported;
  }
  // Samples below 8 bits become whole bytes; palettes, low-depth grey and transparency chunks are
  // expanded.
  png_set_packing(r->png);
  png_set_expand(r->png);
  png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);

  // Both dimensions are below kMaxImageDimension and a row holds at most 8 bytes a pixel, so these
  // products fit in size_t.
  const size_t rowSize = png_get_rowbytes(r->png, r->info);
  r->rowBytes = static_cast<unsigned char*>(std::malloc(rowSize * height));
  r->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (r->rowBytes == nullptr || r->rows == nullptr) return TUtils::kErrCannotAllocate;
  for (png_uint_32 y = 0; y < height; ++y) r->rows[y] = r->rowBytes + rowSize * y;
  png_read_image(r->png, r->rows);
  png_read_end(r->png, r->endInfo);

  const int channels = channelsOf(png_get_color_type(r->png, r->info));
  if (channels == 0) return TUtils::kErrFormatNotSupported;
  buffer->setSize(static_cast<int>(width), static_cast<int>(height));
  if (!buffer->allocate(channels == 4)) return TUtils::kErrCannotAllocate;
  storeRows(r, static_cast<int>(width), static_cast<int>(height), channels,
            png_get_bit_depth(r->png, r->info), buffer);
  return 0;
}

}  // namespace

namespace ImageLoader {

TUtils::ErrorChain LoadPNGArray(const void* data, int size, wxImageBuffer* buffer) {
  if (data == nullptr || size <= 0) {
    return TUtils::ErrorChain::makeText("ImageLoader::LoadPNGArray", TUtils::kErrCannotAllocate,
                                        "Can't read NULL PNG data");
  }
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (size < kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0) {
    return TUtils::ErrorChain::fromCode(TUtils::kErrFileFormat);
  }
  PngRead r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (r.png == nullptr) return TUtils::ErrorChain::fromCode(TUtils::kErrInternal);

  PBufStream stream;
  stream.attach(const_cast<char*>(reinterpret_cast<const char*>(bytes + kSignatureBytes)),
                static_cast<uint32_t>(size - kSignatureBytes));
  png_set_read_fn(r.png, &stream, readFromStream);
  png_set_sig_bytes(r.png, kSignatureBytes);

  r.info = png_create_info_struct(r.png);
  if (r.info == nullptr) return TUtils::ErrorChain::fromCode(TUtils::kErrInternal);
  r.endInfo = png_create_info_struct(r.png);
  if (r.endInfo == nullptr) return TUtils::ErrorChain::fromCode(TUtils::kErrInternal);

  return TUtils::ErrorChain::fromCode(decode(&r, buffer));
}

}  // namespace ImageLoader
