// Tidying path texts in place, in the caller's buffer.
#pragma once

namespace TUtils {

// Trims white space, turns "/" into "\", reduces runs of "\" after the first character to one and
// removes white space directly before a "\". Returns the number of characters changed or removed
// (0: already clean); a null or empty buffer gives 0.
int cleanPath(char* path);
// Drops every separator ("/" or "\") that another separator follows: a run keeps its last
// character.
void collapseDoubleSeparators(char* path);
// Every "/" and "\" becomes the separator (0: "\"), then runs of it after the first character
// shrink to one. Returns the number of characters changed or removed.
int unifySeparators(char* path, char separator);
// Cuts trailing "/" and "\" but keeps the first character. A buffer with no NUL within size is left
// alone and size is returned; otherwise the new length.
int stripTrailingSeparators(char* buffer, int size);
// Appends a name with one "\" between (none after a trailing separator, none into an empty buffer);
// one separator at the start of the name is skipped. Copies stop at size - 1 characters; a buffer
// with no NUL within size is left alone.
void appendPathComponent(char* buffer, const char* name, int size);
// Adds a "\" unless the text is empty, already ends with a separator or has no NUL within size.
void appendSeparator(char* buffer, int size);

}  // namespace TUtils
