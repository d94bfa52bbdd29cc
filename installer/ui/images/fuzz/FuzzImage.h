// Shared by the picture fuzzers: what an image file states about itself, read from its bytes by
// the fuzzers' own reading of the formats, and checks of a decoded image against it. Every pixel
// of a decoded image is read, so a buffer shorter than its stated size is caught by the address
// sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/image.h>

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
inline void fuzzCheck(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

inline unsigned touchPixels(const wxImage& image) {
  if (!image.IsOk()) return 0;
  const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  const unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) {
    sum += rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] + (alpha != nullptr ? alpha[i] : 0);
  }
  return sum;
}

inline uint32_t bigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Chunks longer than this are passed over by the fuzzers: the PNG library allocates a chunk's
// announced length before it finds that the file does not hold it, which under the address
// sanitizer takes longer than a fuzzer waits for one input.
constexpr uint32_t kLargestFuzzedChunk = 16u << 20;

// True when a chunk of the PNG file, read from its signature on, announces more than that.
inline bool pngAnnouncesHugeChunk(const uint8_t* data, size_t size) {
  for (size_t at = 8; at + 8 <= size;) {
    const uint32_t length = bigEndian32(data + at);
    if (length > kLargestFuzzedChunk) return true;
    at += 12 + static_cast<size_t>(length);
  }
  return false;
}

// What a PNG file states in its header chunk, and whether a transparency chunk comes before the
// image data.
struct PngStated {
  uint32_t width = 0;
  uint32_t height = 0;
  int colourType = -1;
  bool transparency = false;
};

// False when the bytes do not begin with the signature and a whole IHDR chunk.
inline bool pngStated(const uint8_t* data, size_t size, PngStated* out) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || bigEndian32(data + 8) != 13 ||
      std::memcmp(data + 12, "IHDR", 4) != 0)
    return false;
  out->width = bigEndian32(data + 16);
  out->height = bigEndian32(data + 20);
  out->colourType = data[25];
  for (size_t at = 33; at + 8 <= size;) {
    const uint32_t length = bigEndian32(data + at);
    if (std::memcmp(data + at + 4, "IDAT", 4) == 0) break;
    if (std::memcmp(data + at + 4, "tRNS", 4) == 0) out->transparency = true;
    if (length > size - at - 8) break;
    at += 12 + static_cast<size_t>(length);
  }
  return true;
}

// The size the first frame header of a JPEG file states, found by walking its markers as a
// decoder does (bytes before a marker and stuffed zeros passed over); false when there is none
// before the scan.
inline bool jpegStated(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height) {
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t at = 2;
  for (;;) {
    while (at < size && data[at] != 0xFF) ++at;
    while (at < size && data[at] == 0xFF) ++at;
    if (at >= size) return false;
    const uint8_t marker = data[at++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;
    if (at + 2 > size) return false;
    const size_t length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 7 > size) return false;
      *height = static_cast<uint32_t>(data[at + 3]) << 8 | data[at + 4];
      *width = static_cast<uint32_t>(data[at + 5]) << 8 | data[at + 6];
      return true;
    }
    at += length < 2 ? 2 : length;  // a length below its own two bytes skips nothing more
  }
}

// A decoded image of the stated size whose every pixel can be read.
inline void checkDecoded(const wxImage& image, uint32_t width, uint32_t height) {
  fuzzCheck(image.IsOk() && static_cast<uint32_t>(image.GetWidth()) == width &&
            static_cast<uint32_t>(image.GetHeight()) == height);
  touchPixels(image);
}
