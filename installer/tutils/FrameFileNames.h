// File names of numbered frames: "#" marks replaced by the frame number, the number inserted before
// the extension, or placeholders ("%d" and its kin, "<frame>") expanded.
//
// Every copy into a caller's buffer of `size` bytes stops at size - 1 characters and is terminated.
#pragma once

#include <cstdint>

#include "tutils/CharString.h"

namespace TUtils {

// Widest field of a placeholder; wider ones are cut to it.
const int kFrameFieldMax = 12;
// Most digits of a frame number made for "#" marks.
const int kFrameDigitsMax = 31;

// The file name of one frame. digits < 1: the pattern without its "#" characters. Otherwise the
// frame zero-padded to `digits` (at most kFrameDigitsMax) replaces every "#"; a pattern without "#"
// gets the number before its extension (insertBeforeExtension with the dot flag). A null pattern
// gives the empty text; a null buffer nothing.
void frameFileName(const char* pattern, int digits, int frame, char* buffer, int size, bool dot);

// The name with the text inserted before its extension (the last "." after the first character
// that comes after every slash and backslash); with `dot` a "." goes before the text unless the
// part before it ends with one ("shot.png" and "0042": "shot.0042.png", without dot
// "shot0042.png"). A name without an extension gets the text at its end.
void insertBeforeExtension(const char* name, const char* text, char* buffer, int size, bool dot);

// Copies the source with every occurrence of `search` replaced (with `dot`, a "." goes before a
// replacement that does not start the text and does not follow a "."). True when something was
// replaced or the output was cut; an empty search copies the source and gives false.
bool replaceInName(char* buffer, int size, const char* source, const char* search,
                   const char* replacement, bool dot);

// The pattern with every placeholder replaced by the frame: "%" with an optional "0", an optional
// width (at most kFrameFieldMax) and d, i or u (either case); "<frame" with the same "0" and width
// and ">". "%%" stays as it is. A null pattern gives the empty text.
CharString expandFramePattern(const char* pattern, int frame);

// The pattern with each "%" placeholder (digits, then d, i or u in either case) turned into the
// "<frame" form with the same digits ("img_%04d.png": "img_<frame04>.png"); other "%" texts stay.
// A null or empty pattern gives the null text.
CharString toFramePattern(const char* pattern);

// Writes a number into a field of exactly `width` characters (1 to kFrameFieldMax; wider is cut to
// it), right-aligned, filled on the left with "0" (zero) or blanks; digits that do not fit are
// dropped from the left. A negative number's sign takes the first position when zero-filled and
// stands right before the digits otherwise; when the digits fill the field the sign replaces the
// leftmost digit. Width < 1: the plain number. The buffer needs width + 1 bytes (12 without a
// width). Returns the length written.
int formatSignedField(int value, char* buffer, int width, bool zero);
int formatUnsignedField(uint32_t value, char* buffer, int width, bool zero);

}  // namespace TUtils
