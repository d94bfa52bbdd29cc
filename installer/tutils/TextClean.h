// Cleaning texts in place, in the caller's writable NUL-terminated buffer.
#pragma once

namespace TUtils {

// Removes the first n occurrences of c (all when n is negative). Returns the number removed, -1 for
// a null text.
int removeChar(char* text, char c, int n);
// Removes leading and trailing white space (space, tab, LF, VT, FF, CR). Returns the bytes removed,
// 0 for a null text.
int trimSpaces(char* text);
// Walks the text (direction 0 forwards, 1 backwards) keeping every byte it reads, except that after
// a kept byte equal to c the bytes of `set` that follow it in walking direction are dropped (set
// null: c alone). With c = 0: after a kept byte whose next byte is the same, the following bytes
// equal to it or in the set are dropped (runs of equal bytes shrink to one). The result starts at
// the buffer's start. Returns the bytes dropped, -1 for a null or empty text.
int squeezeChars(char* text, char c, const char* set, int direction);

}  // namespace TUtils
