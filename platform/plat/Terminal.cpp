/*
 * Asks the system about the standard output and error descriptors afresh at each call, keeping no
 * state.
 */
#include "plat/Terminal.h"

#include "plat/HostIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat {

namespace {

bool sizeOf(int descriptor, int* columns, int* rows) {
  struct winsize ws;
  std::memset(&ws, 0, sizeof ws);
  // On failure the caller's values stay untouched; a terminal with no size set still succeeds,
  // giving 0 and 0.
  if (!::isatty(descriptor) || ::ioctl(descriptor, TIOCGWINSZ, &ws) != 0) return false;
  if (columns) *columns = ws.ws_col;
  if (rows) *rows = ws.ws_row;
  return true;
}

}  // namespace

bool terminalSize(int* columns, int* rows) { return sizeOf(STDOUT_FILENO, columns, rows); }

bool stderrTerminalSize(int* columns, int* rows) { return sizeOf(STDERR_FILENO, columns, rows); }

bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

// Reading the descriptor's flags fails only when it is closed, so a file or pipe counts as open
// too.
bool stdoutIsOpen() { return ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

// Bypasses stdio: text still buffered in stdout comes out after these bytes unless flushed first.
bool writeStdout(const char* data, size_t size) { return writeAll(STDOUT_FILENO, data, size); }

}  // namespace plat
