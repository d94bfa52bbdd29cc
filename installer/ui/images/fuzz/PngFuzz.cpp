// Fuzzer of the PNG decoder: any bytes give either an image of the size the file's header chunk
// states, with an alpha channel exactly when the file has one (RGBA, or a transparency chunk of a
// grey, RGB or palette image), or one of the decoder's error codes (3 to 6), never a crash, a leak
// or a read outside the input. Files announcing a chunk larger than the fuzzers allow are passed
// over (FuzzImage.h).
#include <climits>
#include <cstddef>
#include <cstdint>

#include "FuzzImage.h"
#include "ui/images/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX || pngAnnouncesHugeChunk(data, size)) return 0;
  wxImageBuffer buffer;
  const TUtils::ErrorChain chain = ImageLoader::LoadPNGArray(data, static_cast<int>(size), &buffer);
  if (!chain.isEmpty()) {
    const int code = chain.newest()->code;
    fuzzCheck(code >= 3 && code <= 6);
    return 0;
  }
  PngStated stated;
  fuzzCheck(pngStated(data, size, &stated));
  const bool alpha = buffer.alphaBytes() != nullptr;
  if (stated.colourType == 6) fuzzCheck(alpha);
  if (stated.colourType != 6 && !stated.transparency) fuzzCheck(!alpha);
  checkDecoded(buffer.toImage(), stated.width, stated.height);
  return 0;
}
