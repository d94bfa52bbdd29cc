// Console text printed to standard output (or standard error) laid out to the terminal's width
// (TerminalLayout): on a terminal, lines break at blanks and never inside a word; output that is no
// terminal (a pipe, a file) gets every byte as it stands, so that scripts and tests read the lines
// they expect.
//
// The cursor is followed across prints (one for each stream of the process), so the pieces of a
// prompt are laid out as one line. Output written to the streams by other means is not followed.
// Threads: the prints are serialised; each print is written whole.
#pragma once

#include <string_view>

#include "tutils/FormatAttr.h"

namespace TUtils {

enum class ConsoleStream { kOutput, kError };

// The columns console text is laid out to: the terminal's own when the stream is a terminal that
// tells its size, else the COLUMNS variable of the environment when it holds a positive number,
// else 80; 0 when the stream is no terminal.
int terminalLineColumns(ConsoleStream stream = ConsoleStream::kOutput);

// Prints the text to standard output (or standard error) through stdio, laid out to
// terminalLineColumns() on a terminal, unchanged otherwise. Standard output is not flushed;
// standard error is, and standard output before it (the order of the two is kept).
void printLaidOut(std::string_view text, ConsoleStream stream = ConsoleStream::kOutput);
// Prints like printLaidOut; the lines the layout breaks (not those the text ends itself) go on
// under column `hangingIndent`, so that the continuation of an item stands under its text rather
// than under its number. The indent is used where it leaves at least half the line.
void printHangingLaidOut(std::string_view text, int hangingIndent,
                         ConsoleStream stream = ConsoleStream::kOutput);
// Formats (any length), then prints like printLaidOut.
void printfLaidOut(const char* format, ...) TUTILS_PRINTF_FORMAT(1, 2);

// The column the cursor of the stream stands in, as the prints followed it (0: at the start of a
// line).
long printedColumn(ConsoleStream stream = ConsoleStream::kOutput);

// The cursor of standard output went to the start of a line without a print: the user's Enter
// ended an answer.
void terminalLineEnded();

// Whether each stream is a terminal is looked up once (a print of thousands of lines, one for each
// file an uninstallation deletes, would otherwise ask the kernel for every line); the size of a
// terminal is read at every print, so that a resized window is followed. A program that points a
// stream elsewhere after its first print (a test's pseudo-terminal or file) calls this.
void terminalStreamsChanged();

}  // namespace TUtils
