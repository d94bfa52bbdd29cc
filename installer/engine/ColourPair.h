// A pair of colours (background, then foreground), each kColourNone when not set.
#pragma once

#include "engine/DialogCodes.h"

struct ColourPair {
  int background = kColourNone;
  int foreground = kColourNone;
};
