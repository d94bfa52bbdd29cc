// The two looks of the themed progress bar, rendered once into an image of W × 2H pixels: rows 0 to
// H − 1 hold the empty track, rows H to 2H − 1 the track with the fill drawn in it. The bar's paint
// composes the shown bar from six slices of it whose widths depend on the value.
//
// The track has the background colour B with curved, shaded ends against the parent colour P; the
// fill, inside it, has curved ends and a vertical gradient from the foreground colour F down to a
// darker F. The shapes come from distance fields of square tiles, softened by a blur, and are laid
// out as nine-patches. Everything is integer pixel arithmetic on truncated channels, so the same
// inputs always give the same pixels.
//
// The curved look needs a radius r ≥ 2, W ≥ 4r and H ≥ 2r + 2 (kMinProgressRadius and
// hasCurvedLook). Smaller bars are drawn flat: the track all B, the fill a rectangle of F.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

const int kMinProgressRadius = 2;

// The six source rectangles in the image, for a bar of width × height and radius r:
//   track left cap (0, 0, r, H), track body (r, 0, W − 2r, H), track right cap (W − r, 0, r, H),
//   fill left cap (r − 1, H, r − 1, H), fill body (2r − 2, H, W − 4r + 2, H),
//   fill right cap (W − 2r + 1, H, r − 1, H).
struct ProgressBarSlices {
  wxRect trackLeft, trackBody, trackRight, fillLeft, fillBody, fillRight;
};

ProgressBarSlices progressBarSlices(int width, int height, int radius);

bool hasCurvedLook(int width, int height, int radius);

// The W × 2H image of both looks; invalid when a dimension is not positive.
wxImage renderProgressBarImage(int width, int height, int radius, const wxColour& background,
                               const wxColour& foreground, const wxColour& parentColour);
