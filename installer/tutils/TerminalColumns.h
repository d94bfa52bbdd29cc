// Columns that text takes on a terminal, as the C library's wcwidth counts them: East Asian wide
// and full-width characters two, combining marks and other zero-width characters none, control
// characters none, every other character one. The table is our own, so the count is the same
// whatever the locale of the machine.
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
