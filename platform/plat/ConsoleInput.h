// Standard input as a console: whole-line reads, key reads without echo, and a wake-up that stops
// a read from another thread.
//
// Every read waits on standard input and on a wake-up descriptor together (never by closing
// standard input: its descriptor stays open and is never reused). wakeConsoleInput, safe from any
// thread, makes a waiting read call its onWake function on the reading thread; when that returns
// true the read ends with kWoken, otherwise it goes on waiting. A wake-up that comes while no read
// waits is seen by the next read.
//
// Bytes are read from descriptor 0 into one buffer of this process, so that bytes that arrive
// together with a line (a pasted block, a file on standard input) wait for the next read instead of
// being lost; nothing else may read descriptor 0.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace plat {

enum class ConsoleRead {
  kDone,        // a line or a key was read
  kWoken,       // onWake asked the read to stop
  kEndOfInput,  // standard input has ended (or cannot be read any more)
};

using ConsoleWakeHandler = std::function<bool()>;

// Reads one line: line gets its first maxBytes bytes (cut back to the start of a UTF-8 character
// that would not fit whole), the rest of the line up to its line feed is read and dropped, and
// neither the line feed nor a carriage return before it is kept. A last line without a line feed
// counts when input ends after it.
ConsoleRead readConsoleLine(std::string& line, size_t maxBytes, const ConsoleWakeHandler& onWake);

// While it lives, a terminal on standard input neither echoes nor waits for whole lines (its
// signal keys still work); the destructor, and the program's exit, restore the terminal as it was.
// Without a terminal on standard input it changes nothing.
class ConsoleNoEcho {
 public:
  ConsoleNoEcho();
  ~ConsoleNoEcho();
  ConsoleNoEcho(const ConsoleNoEcho&) = delete;
  ConsoleNoEcho& operator=(const ConsoleNoEcho&) = delete;
};

// Reads one key press (one byte) without echo when a ConsoleNoEcho lives, plainly otherwise. The
// terminal's erase key (127) comes as 8.
ConsoleRead readConsoleKey(int* key, const ConsoleWakeHandler& onWake);

// Drops the bytes that have already arrived on standard input and not been read, and forgets an
// end of input seen (a later read looks again).
void discardPendingConsoleInput();

// On a terminal (standard input and output both are one): drops what was typed and not read yet,
// in the terminal and in this process's buffer, so that keys pressed before a question was shown
// do not answer it. Without a terminal (input from a file or a pipe, or output to one) it drops
// nothing: that input was written for the questions in their order. True on a terminal.
bool discardTypedAhead();

// Makes a waiting (or the next) console read call its onWake function. Safe from any thread.
void wakeConsoleInput();

// Waits up to timeoutMs for a wake-up; true when one came (it is then consumed).
bool waitConsoleWake(int timeoutMs);

}  // namespace plat
