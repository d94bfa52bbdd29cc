// The picture entries of the stand-in SDK library that read, change and save a picture in place.
#include "CallLog.h"
#include "SdkExports.h"
#include "SdkImage.h"

using namespace tarnsdk;

int TarnImage_getSize(const TarnSdkImage* image, int* width, int* height) {
  countCall();
  if (!image) return 0;
  if (width) *width = image->width;
  if (height) *height = image->height;
  return 1;
}

float* TarnImage_getPixelDataPointerAndPixelCount(TarnSdkImage* image, int64_t* pixelCount) {
  countCall();
  // The width is widened before the multiplication, so 50000 x 50000 gives 2500000000 pixels
  // instead of overflowing a 32-bit product. A null image gives the count 0 along with the null
  // pointer.
  if (pixelCount) *pixelCount = image ? int64_t(image->width) * image->height : 0;
  return image ? pixelsOf(image) : nullptr;
}

int TarnImage_compressToPngFile(const TarnSdkImage* image, int keepAlpha, const char* path, int) {
  countCall();
  // Any non-zero keepAlpha selects four channels. The outcome is held in a variable so that the
  // log entry and the return value agree.
  const bool written = writePngFile(image, path, keepAlpha ? PngChannels::Rgba : PngChannels::Rgb);
  logCall("TarnImage_compressToPngFile",
          CallArgs().integer(keepAlpha).text(path).integer(written ? 1 : 0));
  return written ? 1 : 0;
}
