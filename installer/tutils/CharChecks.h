// Byte-set tests and UTF-8 sequence lengths.
#pragma once

namespace TUtils {

// With the byte sets of a and b: mode 0, some byte occurs in both; mode 1, every byte of b occurs
// in a; mode 2, no byte occurs in both; other modes false. When either text is null or empty: true
// for mode 2, false otherwise.
bool charSetTest(const char* a, const char* b, int mode);
// True when c is one of the first n bytes of the set, or when c is 0.
bool charInSet(char c, const char* set, int n);
// Length (1 to 4) of the UTF-8 sequence at the start of the text when its continuation bytes are
// all there; 0 for a null or empty text, a continuation byte as lead, a lead of five or more bytes,
// or a short or broken sequence. Overlong forms are not rejected.
int utf8SequenceLength(const char* text);

}  // namespace TUtils
