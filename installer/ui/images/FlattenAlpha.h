// Makes a picture with alpha opaque over a background colour, in place: every pixel with alpha a
// gets each colour channel replaced by int(background × (1 − a/255) + channel × a/255) (truncated)
// and alpha 255. A picture without alpha is left as it is.
#pragma once

#include <wx/colour.h>
#include <wx/image.h>

void flattenAlpha(wxImage& image, const wxColour& background);
