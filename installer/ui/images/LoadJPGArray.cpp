// The JPEG decoder. libjpeg reports fatal errors through its error exit, which here destroys the
// decompressor and jumps back to the loader's recovery point; everything between setjmp and the
// jump lives in plain C structures, so no destructor is skipped.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it needs its types.
#include <jerror.h>

#include "ui/images/ImageLoader.h"

namespace {

struct LoaderErrorManager {
  jpeg_error_mgr standard;  // first, so the library's pointer to it is a pointer to this
  jmp_buf recovery;
};

void errorExit(j_common_ptr cinfo) {
  LoaderErrorManager* manager = reinterpret_cast<LoaderErrorManager*>(cinfo->err);
  jpeg_destroy(cinfo);
  longjmp(manager->recovery, 1);
}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// The whole blob is in the buffer from the start: asking for more means the data ended early.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
  ERREXIT(cinfo, JERR_INPUT_EMPTY);
  return FALSE;
}

// Skips at most the bytes that remain; a skip past the end leaves the source empty, so the next
// read fails through fillInputBuffer.
void skipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  size_t n = static_cast<size_t>(count);
  if (n > source->bytes_in_buffer) n = source->bytes_in_buffer;
  source->next_input_byte += n;
  source->bytes_in_buffer -= n;
}

// Adobe's CMYK is stored inverted: with c, m, y, k as read, red = c × k / 255, rounded.
unsigned char cmykChannel(unsigned int c, unsigned int k) {
  return static_cast<unsigned char>((c * k * 2 + 255) / 510);
}

uint32_t pixelFrom(const JSAMPLE* p, int components) {
  uint32_t r, g, b;
  if (components == 1) {
    r = g = b = p[0];
  } else if (components == 3) {
    r = p[0];
    g = p[1];
    b = p[2];
  } else {
    r = cmykChannel(p[0], p[3]);
    g = cmykChannel(p[1], p[3]);
    b = cmykChannel(p[2], p[3]);
  }
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// The decoding itself: 0 on success, else the error code. Plain C data only from here on.
int decode(const unsigned char* data, int size, wxImageBuffer* buffer) {
  jpeg_decompress_struct cinfo;
  LoaderErrorManager manager;
  jpeg_source_mgr source;

  cinfo.err = jpeg_std_error(&manager.standard);
  manager.standard.error_exit = errorExit;
  if (setjmp(manager.recovery)) {
    // The error exit destroyed the decompressor already.
    return TUtils::kErrFileFormat;
  }
  jpeg_create_decompress(&cinfo);

  source.next_input_byte = data;
  source.bytes_in_buffer = static_cast<size_t>(size);
  source.init_source = initSource;
  source.fill_input_buffer = fillInputBuffer;
  source.skip_input_data = skipInputData;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = termSource;
  cinfo.src = &source;

  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width >= static_cast<JDIMENSION>(kMaxImageDimension) ||
      cinfo.image_height >= static_cast<JDIMENSION>(kMaxImageDimension)) {
    jpeg_destroy_decompress(&cinfo);
    return TUtils::kErrFormatNotSupported;
  }
  jpeg_start_decompress(&cinfo);

  const int components = cinfo.output_components;
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  if (components == 1 || components == 3 || components == 4) {
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * components, 1);
    buffer->setSize(width, height);
    if (buffer->allocate(components == 4)) {
      while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, row, 1);
        const int y = static_cast<int>(cinfo.output_scanline) - 1;
        const JSAMPLE* p = row[0];
        for (int x = 0; x < width; ++x, p += components) {
          buffer->setPixel(x, y, pixelFrom(p, components));
        }
      }
    }
  }
  // Without rows read (another component count, or no memory) finishing reports too few
  // scanlines, which comes back through the recovery point as a format error.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

}  // namespace

namespace ImageLoader {

TUtils::ErrorChain LoadJPGArray(const void* data, int size, wxImageBuffer* buffer) {
  if (data == nullptr || size <= 0) {
    return TUtils::ErrorChain::makeText("ImageLoader::LoadJPGArray", TUtils::kErrCannotAllocate,
                                        "Can't read NULL JPEG data");
  }
  return TUtils::ErrorChain::fromCode(
      decode(static_cast<const unsigned char*>(data), size, buffer));
}

}  // namespace ImageLoader
