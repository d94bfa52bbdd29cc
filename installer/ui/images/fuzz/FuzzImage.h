// Shared by the picture fuzzers: reads every pixel of a decoded image, so a buffer that is shorter
// than its stated size is caught by the address sanitizer.
#pragma once

#include <cstddef>

#include <wx/image.h>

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
