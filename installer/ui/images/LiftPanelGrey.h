// Lifts the panel grey out of an opaque picture, in place: every pixel whose red, green and blue
// are all 240 becomes 241, 241, 241, so the picture does not melt into a panel of that grey.
#pragma once

#include <wx/image.h>

void liftPanelGrey(wxImage& image);
