// Path texts: normalising, dot components, parent, file name, extension, joining and comparing.
// Both "/" and "\" are separators on input; results are written with "\".
#pragma once

#include "tutils/CharString.h"

namespace TUtils {

// Bytes of a path buffer: at most 1559 characters and a NUL.
constexpr int kPathBufferSize = 1560;

// An empty text for a null or empty path. Two leading separators (any mix) become "\\"; every other
// run of separators becomes one "\"; then resolveDots.
CharString normalisePath(const char* path);
// Resolves "." and ".." components of a "\"-separated path in place (making the text its own).
// "." components go. ".." removes the component before it; at a root ("C:", "\", or the server and
// share of "\\server\share") it is dropped; at the start of a relative path, or after another such
// "..", it stays. Empty components (doubled separators) and a trailing separator are kept. A
// relative path that resolves to nothing becomes ".", a drive path that loses every component
// keeps its root ("C:\a\.." gives "C:\").
void resolveDots(CharString& path);
// The normalised path cut at its last "\" (the "\" removed); null when it has none.
CharString parentPath(const char* path);
// The text after the last "\" of the normalised path (all of it when there is none).
CharString fileNameOf(const char* path);
// Position after the last "\" of the text, 0 when there is none (slashes are not looked at).
int lastSeparatorIndex(const CharString& path);
// The text after the last "." of fileNameOf(path); null when there is none.
CharString fileExtension(const char* path);
// Normalises both; an absolute name replaces the base, otherwise base "\" name with dots resolved
// (no "\" is added after a base that ends with one; a name that begins with "\" keeps it, so
// "C:\a" and "\b" give "C:\a\\b").
// An empty or null base gives the normalised name, an empty or null name the normalised base.
CharString joinPath(const char* base, const char* name);
// Normalised texts equal when A-Z and a-z count as the same; one empty: true when both are; a null
// argument: true when both are null.
bool samePath(const char* a, const char* b);
// At least two characters beginning "\\" or "//", or a colon as second character.
bool isAbsolutePath(const char* path);
bool isRelativePath(const char* path);
// A path that names one place whatever the current drive and folder: a drive letter, ":" and a
// separator ("C:\a"), or two separators and a name (a network path, "\\server\share"). "C:",
// "C:a", "\a", "a" and "..\a" are not; nor is a null or empty path.
bool isFullPath(const char* path);

}  // namespace TUtils

// The path separator written by the library: the backslash.
char pathSeparator();
// Scanning back from the end: a separator ends the search with 0; the first "." at position 1 or
// more whose preceding character is none of "/", "\" and "." becomes the end of the text, 1.
// Only the last "." is looked at: "a..b" and ".profile" stay as they are.
int stripExtension(char* path);
