/*
 * Works out the target width and height independently, then resamples or copies depending on how
 * far they are from the source.
 */
#include "ui/images/ScaleImage.h"

#include <cstdlib>

namespace {

// Beyond this difference in either dimension a picture is resampled; within it, copied.
const int kScaleTolerance = 2;

// With 300 source pixels and scale 1.5 the limit is 450: asking for 200 gives 200, asking for 0 or
// 500 gives 450.
int targetLength(int sourceLength, int asked, double pageScale) {
  const int scaled = static_cast<int>(sourceLength * pageScale);
  return asked < 1 || scaled < asked ? scaled : asked;
}

}  // namespace

wxImage scaleImage(ResampleWeightCache& cache, const wxImage& image, int width, int height,
                   double pageScale) {
  if (!image.IsOk()) return wxImage();
  const int sw = image.GetWidth();
  const int sh = image.GetHeight();
  const int tw = targetLength(sw, width, pageScale);
  const int th = targetLength(sh, height, pageScale);
  // A 100 × 50 picture aimed at 102 × 48 is therefore returned at 100 × 50.
  if (std::abs(tw - sw) > kScaleTolerance || std::abs(th - sh) > kScaleTolerance) {
    return resampleImage(cache, image, tw, th);
  }
  return image.Copy();
}
