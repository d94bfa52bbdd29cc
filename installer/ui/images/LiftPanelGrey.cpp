/*
 * Scans the colour bytes of a valid image and replaces only exact matches; a near grey such as
 * 240, 240, 239 stays, and alpha is not consulted.
 */
#include "ui/images/LiftPanelGrey.h"

#include <cstddef>

namespace {
const unsigned char kPanelGrey = 240;
const unsigned char kLiftedGrey = 241;
}  // namespace

void liftPanelGrey(wxImage& image) {
  if (!image.IsOk()) return;
  unsigned char* rgb = image.GetData();
  const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  for (size_t i = 0; i < count; ++i) {
    unsigned char* p = rgb + 3 * i;
    if (p[0] == kPanelGrey && p[1] == kPanelGrey && p[2] == kPanelGrey) {
      p[0] = p[1] = p[2] = kLiftedGrey;
    }
  }
}
