// Columns that text takes on a terminal: East Asian wide and full-width characters and emoji
// shown as emoji (Emoji_Presentation) two; nonspacing and enclosing marks, format characters and
// the conjoining Hangul vowels and final consonants none; control characters none; every other
// character one. The table (TerminalColumnsTable.cpp) is generated from the Unicode data files by
// scripts/gen-terminal-columns.py, so the count is the same whatever the locale of the machine; it
// agrees with the C library's wcwidth of Debian 12 but where its test lists why not.
#pragma once

#include <cstddef>

namespace TUtils {

// Columns of one Unicode character (0, 1 or 2).
int terminalColumns(unsigned codePoint);
// Columns of the first `length` bytes of UTF-8 text: the sum over its characters; a byte that
// starts no valid UTF-8 character takes one column (a terminal shows it as one replacement sign).
// A TAB counts as a control character here (none); callers that lay out tabs count them themselves.
long utf8TerminalColumns(const char* text, size_t length);

}  // namespace TUtils
