// Frame-range texts: ranges separated by ";", each a single frame N, a range N-M, or a stepped
// range N-M,S (each number an optional sign and decimal digits), turned into a list of frames.
#pragma once

#include "tutils/ErrorChain.h"
#include "tutils/PArray.h"

namespace TUtils {

// Longest single range, in characters.
const int kFrameRangeMax = 511;

// The frames collected by the parser, each at most once, in the order they were first added. The
// caller creates the list (with the growth step it wants) and owns it.
struct FrameList {
  PArray<int> frames;
  int maxFrame = 0;  // the largest frame added so far (meaningful while frames is not empty)
};

// Adds the frames of every range of the text in turn. An empty text, or one whose ranges all parse,
// gives the empty chain; the first failing range's error is returned at once (frames added before
// it stay). An empty range (as in "1;;2") fails with "No frame number specified"; a range longer
// than kFrameRangeMax characters with "Error in frame range".
ErrorChain parseFrameRanges(const char* text, FrameList& list);

// Adds the frames of one range. Errors (code -1, no tag): "No frame number specified", "Error in
// frame range", and, naming the range, a zero step between different ends or a step whose sign
// does not match the direction from N to M. Characters after a complete range are ignored.
ErrorChain parseFrameRange(const char* range, FrameList& list);

}  // namespace TUtils
