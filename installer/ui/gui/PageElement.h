// The front end's copy of one static element of a page (a ControlSpec of the dialog model) with
// its window.
#pragma once

#include <wx/bitmap.h>

#include "engine/DialogCodes.h"
#include "engine/FixedText.h"

class wxWindow;

struct PageElement {
  wxBitmap bitmap;  // the picture of an Image or SlideShow element (invalid for other kinds)
  int id = 0;       // window id: 300... main dialog, 350... sub-dialog
  int type = 0;     // ControlKind
  int x = 0;        // position and size in pixels on the panel
  int y = 0;
  int w = 0;
  int h = 0;
  wxWindow* window = nullptr;  // null until made (pictures: when first shown; some kinds: never)
  NameText name;
  ConditionText condition;  // empty: always shown
  int hAlign = kAlignNone;
  int vAlign = kAlignNone;

  bool isPicture() const { return type == kControlImage || type == kControlSlideShow; }
};
