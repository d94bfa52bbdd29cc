// Console text printed to standard output laid out to the terminal's width (TerminalLayout): on a
// terminal, lines break at blanks and never inside a word; output that is no terminal (a pipe, a
// file) gets every byte as it stands, so that scripts and tests read the lines they expect.
//
// The cursor is followed across prints (one per process, as standard output is), so the pieces of
// a prompt are laid out as one line. Output written to standard output by other means is not
// followed. Threads: the prints are serialised; each print is written whole.
#pragma once

#include <string_view>

#include "tutils/FormatAttr.h"

namespace TUtils {

// The columns console text is laid out to: the terminal's own when standard output is a terminal
// that tells its size, else the COLUMNS variable of the environment when it holds a positive
// number, else 80; 0 when standard output is no terminal.
int terminalLineColumns();

// Prints the text to standard output through stdio (its order with other stdio output is kept),
// laid out to terminalLineColumns() on a terminal, unchanged otherwise (not flushed).
void printLaidOut(std::string_view text);
// Formats (any length), then prints like printLaidOut.
void printfLaidOut(const char* format, ...) TUTILS_PRINTF_FORMAT(1, 2);

// The cursor went to the start of a line without a print: the user's Enter ended an answer.
void terminalLineEnded();

}  // namespace TUtils
