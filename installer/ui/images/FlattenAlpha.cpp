/*
 * Blends the colour bytes over the background directly in the image's own arrays, so no second
 * picture is allocated.
 */
#include "ui/images/FlattenAlpha.h"

#include <cstddef>

void flattenAlpha(wxImage& image, const wxColour& background) {
  if (!image.IsOk() || !image.HasAlpha()) return;
  unsigned char* rgb = image.GetData();
  unsigned char* alpha = image.GetAlpha();
  const double bg[3] = {static_cast<double>(background.Red()),
                        static_cast<double>(background.Green()),
                        static_cast<double>(background.Blue())};
  const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  for (size_t i = 0; i < count; ++i) {
    const double a = alpha[i] / 255.0;
    for (int c = 0; c < 3; ++c) {
      // Background 200, channel 101 and alpha 51 give 160 + 20.2, stored as 180.
      rgb[3 * i + c] = static_cast<unsigned char>(bg[c] * (1 - a) + rgb[3 * i + c] * a);
    }
    // The alpha array stays, now opaque, so a second call changes no colours.
    alpha[i] = 255;
  }
}
