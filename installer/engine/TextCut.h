// Cutting texts to byte capacities without splitting a UTF-8 character.
//
// Texts are UTF-8 bytes. Wherever the engine keeps a text in a field or buffer of fixed capacity, a
// longer text is cut; the cut falls on the previous character boundary, so a multi-byte character
// is either kept whole or dropped whole. Bytes that do not form a valid sequence count as
// characters of their own. ASCII texts are cut exactly at the capacity.
#pragma once

#include <string>

// Length of the longest prefix of the first `length` bytes of text that fits into maxBytes bytes
// and ends on a character boundary; 0 for a null text or maxBytes <= 0.
int cutLength(const char* text, int length, int maxBytes);
// The same for a NUL-terminated text.
int cutLength(const char* text, int maxBytes);

// Copies src into dst, a buffer of `size` bytes, cut to size - 1 bytes on a character boundary, and
// terminates it. A null src gives the empty text. Returns the bytes copied; size < 1 writes
// nothing.
int copyCut(char* dst, const char* src, int size);
// Appends src to the NUL-terminated text in dst (a buffer of `size` bytes) in the same way. Returns
// the bytes appended.
int appendCut(char* dst, const char* src, int size);

// The text (null: empty) cut to at most maxBytes bytes on a character boundary.
std::string cutText(const char* text, int maxBytes);
std::string cutText(const std::string& text, int maxBytes);
