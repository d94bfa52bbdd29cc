// Scales a page picture to the size its element asks for, never beyond its page-scaled size.
//
// With (sw, sh) the image size and s the page scale, the target width is int(sw × s) when
// width < 1 or int(sw × s) < width, else width; the target height likewise. When the target differs
// from the source by more than 2 pixels in either dimension the image is resampled (resampleImage
// with the owner's weight cache); otherwise the result is an unscaled copy. An invalid image gives
// an invalid image.
#pragma once

#include <wx/image.h>

#include "ui/images/ResampleImage.h"

wxImage scaleImage(ResampleWeightCache& cache, const wxImage& image, int width, int height,
                   double pageScale);
