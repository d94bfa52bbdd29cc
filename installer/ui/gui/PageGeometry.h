// Where the controls of a page go: script coordinates and sizes, multiplied by the page scale
// (truncated), placed on a client area of W × H pixels.
//
//   x = W − int(x × s) with the right anchor (HAlign 23), else int(x × s);
//   y = H − int(y × s) with the bottom anchor (VAlign 24), else int(y × s);
//   a negative width or height ends the control that many scaled units before the far edge:
//   w = int(w × s) + (W − x), h = int(h × s) + (H − y); others are int(w × s) and int(h × s).
// Elements and buttons follow the same rule. Centre (22) moves neither; it only places a picture
// inside its box (pictureOrigin).
#pragma once

#include <vector>

#include <wx/gdicmn.h>

struct PageBox {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The box of a script rectangle on a client area of clientSize, at the current page scale.
PageBox placeOnPage(int x, int y, int w, int h, int hAlign, int vAlign, const wxSize& clientSize);

// The origin of a picture inside its box: the box's top-left corner, moved only when the box's x
// and y are not negative and the picture is strictly narrower and strictly lower than the box:
// vertically by (box h − picture h) / 2 for centre (22) or box h − picture h − 1 for bottom (24);
// horizontally by (box w − picture w) / 2 for centre (22) or box w − picture w − 1 for right (23).
wxPoint pictureOrigin(const PageBox& box, const wxSize& picture, int vAlign, int hAlign);

// The box of a text control (a label, a text view, a list) that the script gave no width or no
// height (0), on a client area of clientSize: a missing width runs to the right edge less the
// margin; a missing height runs down to the top of the nearest of the others that starts below the
// box's top and shares its columns, less the gap, else to the bottom edge less the margin. A box of
// another's that has no width counts as one pixel wide. Sizes the script gave stay; a size made
// here is at least one pixel.
PageBox roomForText(PageBox box, bool widthGiven, bool heightGiven,
                    const std::vector<PageBox>& others, const wxSize& clientSize, int margin,
                    int gap);
