// Fuzzer of the picture blob decoding as the pages use it: the kind test, the raw format and the
// hand-over of the decoded buffer to a wxImage. A blob decodes to an image of the size it states
// (a PNG's header chunk, a JPEG's first frame header, the first two words of a raw picture) or to
// none; a raw picture is accepted exactly when its dimensions are below the limit and its words
// are all there, and then every pixel is its word's colour and alpha.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "FuzzImage.h"
#include "ui/images/DecodeImageBlob.h"
#include "ui/images/DetectImageKind.h"
#include "ui/images/WxImageBuffer.h"

namespace {

uint32_t littleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void checkRaw(const wxImage& image, const uint8_t* data, size_t size) {
  bool accepted = size >= 8;
  uint32_t width = 0;
  uint32_t height = 0;
  if (accepted) {
    width = littleEndian32(data);
    height = littleEndian32(data + 4);
    accepted = width > 0 && height > 0 && width < static_cast<uint32_t>(kMaxImageDimension) &&
               height < static_cast<uint32_t>(kMaxImageDimension) &&
               (static_cast<uint64_t>(width) * height + 2) * 4 <= size;
  }
  fuzzCheck(image.IsOk() == accepted);
  if (!accepted) return;
  checkDecoded(image, width, height);
  fuzzCheck(image.HasAlpha());
  const uint8_t* word = data + 8;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x, word += 4) {
      const int ix = static_cast<int>(x);
      const int iy = static_cast<int>(y);
      fuzzCheck(image.GetBlue(ix, iy) == word[0] && image.GetGreen(ix, iy) == word[1] &&
                image.GetRed(ix, iy) == word[2] && image.GetAlpha(ix, iy) == word[3]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX || (detectImageKind(data, static_cast<int>(size)) == kImageKindPNG &&
                         pngAnnouncesHugeChunk(data, size)))
    return 0;
  const wxImage image = decodeImageBlob(size > 0 ? data : nullptr, static_cast<int>(size));
  if (size == 0) {
    fuzzCheck(!image.IsOk());
    return 0;
  }
  switch (detectImageKind(data, static_cast<int>(size))) {
    case kImageKindPNG: {
      PngStated stated;
      if (image.IsOk()) {
        fuzzCheck(pngStated(data, size, &stated));
        checkDecoded(image, stated.width, stated.height);
      }
      break;
    }
    case kImageKindJPEG: {
      uint32_t width = 0;
      uint32_t height = 0;
      if (image.IsOk()) {
        fuzzCheck(jpegStated(data, size, &width, &height));
        checkDecoded(image, width, height);
      }
      break;
    }
    default:
      checkRaw(image, data, size);
      break;
  }
  return 0;
}
