// Colours of the install script (0x00BBGGRR: red in the low byte) as wxColour.
#pragma once

#include <wx/colour.h>

// The colour of a 0x00BBGGRR value (the top byte is ignored).
inline wxColour colourFromBgr(int bgr) {
  return wxColour(static_cast<unsigned char>(bgr & 0xFF),
                  static_cast<unsigned char>((bgr >> 8) & 0xFF),
                  static_cast<unsigned char>((bgr >> 16) & 0xFF));
}
