/*
 * Works out page rectangles in pixels: placeOnPage scales a script's box to the client area,
 * pictureOrigin aligns a picture inside such a box, and roomForText sizes a text whose width or
 * height was not given.
 */
#include "ui/gui/PageGeometry.h"

#include <algorithm>

#include "engine/DialogCodes.h"
#include "ui/gui/PageScale.h"

PageBox placeOnPage(int x, int y, int w, int h, int hAlign, int vAlign, const wxSize& clientSize) {
  PageBox box;
  box.x = hAlign == kAlignRight ? clientSize.GetWidth() - scaled(x) : scaled(x);
  box.y = vAlign == kAlignBottom ? clientSize.GetHeight() - scaled(y) : scaled(y);
  box.w = scaled(w);
  // A negative width is a margin from the right edge, so box.x must be set first: at scale 1,
  // client width 600, x 20 and w -20 give 560.
  if (w < 0) box.w += clientSize.GetWidth() - box.x;
  box.h = scaled(h);
  if (h < 0) box.h += clientSize.GetHeight() - box.y;
  return box;
}

wxPoint pictureOrigin(const PageBox& box, const wxSize& picture, int vAlign, int hAlign) {
  wxPoint origin(box.x, box.y);
  // A picture that fills the box in either direction loses both alignments.
  if (box.x < 0 || box.y < 0 || picture.GetWidth() >= box.w || picture.GetHeight() >= box.h) {
    return origin;
  }
  if (vAlign == kAlignCenter) {
    origin.y += (box.h - picture.GetHeight()) / 2;
  } else if (vAlign == kAlignBottom) {
    origin.y += box.h - picture.GetHeight() - 1;
  }
  if (hAlign == kAlignCenter) {
    origin.x += (box.w - picture.GetWidth()) / 2;
  } else if (hAlign == kAlignRight) {
    origin.x += box.w - picture.GetWidth() - 1;
  }
  return origin;
}

PageBox roomForText(PageBox box, bool widthGiven, bool heightGiven,
                    const std::vector<PageBox>& others, const wxSize& clientSize, int margin,
                    int gap) {
  // The width comes first because the overlap test below uses it.
  if (!widthGiven) box.w = std::max(1, clientSize.GetWidth() - margin - box.x);
  if (heightGiven) return box;
  int bottom = clientSize.GetHeight() - margin;
  for (const PageBox& other : others) {
    const int otherRight = other.x + std::max(1, other.w);
    if (other.y <= box.y || other.x >= box.x + box.w || otherRight <= box.x) continue;
    // With bottom 390, a neighbour at y 300 and gap 5 lower it to 295.
    bottom = std::min(bottom, other.y - gap);
  }
  box.h = std::max(1, bottom - box.y);
  return box;
}
