// The destination groups of RTF that the reader skips.
#pragma once

// True for a destination word RTF defines for anything but body text: a group that begins with it
// is skipped whole. The words of body text ("field", "fldrslt", "upr", "listtext", "pntext") and of
// the results of objects and shapes ("result", "shprslt") are none of them.
bool isSkippedDestination(const char* word);
// True for the destinations of body text ("field", "fldrslt", "upr", "listtext", "pntext"): read
// also when "\*" comes before the word, as some writers put it before a field's result.
bool isTextDestination(const char* word);
