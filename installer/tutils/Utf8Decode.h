// Strict reading of one UTF-8 character.
//
// Unlike utf8SequenceLength (CharChecks.h), which only checks the shape of a sequence, this accepts
// only what UTF-8 allows: the shortest form of a value, no encoded surrogates (U+D800..U+DFFF) and
// no value above U+10FFFF. Readers of text of unknown encoding use it to tell UTF-8 from bytes of
// another code page.
#pragma once

#include <cstddef>

namespace TUtils {

// The length (1 to 4) of the valid UTF-8 character at the start of the first `length` bytes of
// text, its code point stored in *codePoint (when not null); 0 when no valid character starts there
// (null text, length 0, a continuation byte or a lead of five or more bytes, a sequence cut short
// or broken, a form longer than needed, an encoded surrogate, a value above U+10FFFF). A NUL byte
// is a character of its own (length 1). Nothing beyond `length` bytes is read.
int utf8Decode(const char* text, size_t length, unsigned* codePoint);

}  // namespace TUtils
