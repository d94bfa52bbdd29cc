/*
 * Serves line and key reads from one process-wide byte buffer, which fill tops up from descriptor
 * 0 while polling a wake-up pipe as well. Both kinds of read use up buffered bytes first and call
 * fill only when none are left, so a wake-up is noticed only then. The buffer and the end-of-input
 * flag have no lock, so reads and discards belong on one thread; the wake-up functions touch only
 * the pipe.
 */
#include "plat/ConsoleInput.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace plat {

namespace {

// The wake-up pipe: written by any thread, read (drained) by the reading thread.
int g_wake[2] = {-1, -1};
std::once_flag g_wakeOnce;

void openWakePipe() {
  std::call_once(g_wakeOnce, [] {
    // Non-blocking at both ends, so drainWake stops at an empty pipe and a waking thread never
    // waits on a full one. Without a pipe, reads still work but cannot be woken.
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
      g_wake[0] = -1;
      g_wake[1] = -1;
    }
  });
}

void drainWake() {
  char bytes[64];
  while (g_wake[0] >= 0 && ::read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

// Bytes read from descriptor 0 and not consumed yet.
std::string g_pending;
// Index of the next unread byte; taking a byte moves it and erases nothing, and fill resets it
// once the buffer is used up.
size_t g_pendingStart = 0;
bool g_ended = false;

// The terminal settings a ConsoleNoEcho replaced; restored by its destructor or at exit.
std::mutex g_terminalMutex;
bool g_terminalChanged = false;
struct termios g_savedTerminal;

void restoreTerminal() {
  std::lock_guard<std::mutex> lock(g_terminalMutex);
  if (!g_terminalChanged) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
  g_terminalChanged = false;
}

enum class Fill { kMore, kWoken, kEnded };

// Waits until standard input has bytes (appended to the buffer), input ends or a wake-up asks to
// stop.
Fill fill(const ConsoleWakeHandler& onWake) {
  if (g_ended) return Fill::kEnded;
  openWakePipe();
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    const nfds_t count = g_wake[0] >= 0 ? 2 : 1;
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      g_ended = true;
      return Fill::kEnded;
    }
    if (count == 2 && (fds[1].revents & POLLIN)) {
      // Drained before onWake runs, so a wake-up sent during the call stays in the pipe for the
      // next poll. Input that is ready too stays unread if the read stops here.
      drainWake();
      if (onWake && onWake()) return Fill::kWoken;
    }
    // Hang-ups and errors also go to read, whose result decides whether input has ended.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      char bytes[4096];
      const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (got > 0) {
        if (g_pendingStart == g_pending.size()) {
          g_pending.clear();
          g_pendingStart = 0;
        }
        g_pending.append(bytes, static_cast<size_t>(got));
        return Fill::kMore;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      g_ended = true;
      return Fill::kEnded;
    }
  }
}

bool havePending() { return g_pendingStart < g_pending.size(); }

char takeByte() { return g_pending[g_pendingStart++]; }

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

ConsoleRead readConsoleLine(std::string& line, size_t maxBytes, const ConsoleWakeHandler& onWake) {
  line.clear();
  bool any = false;
  bool cut = false;
  for (;;) {
    while (havePending()) {
      const char c = takeByte();
      any = true;
      if (c == '\n') {
        // In a cut line the last kept byte is not the one before the line feed, so a carriage
        // return there is text and stays.
        if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
        return ConsoleRead::kDone;
      }
      if (cut) continue;
      if (line.size() < maxBytes) {
        line += c;
        continue;
      }
      // The line is full: a character cut in two goes whole.
      if (isContinuation(c)) {
        while (!line.empty() && isContinuation(line.back())) line.pop_back();
        // Drops the lead byte too: with maxBytes 4, "abc" and a two-byte character leave "abc".
        if (!line.empty() && (static_cast<unsigned char>(line.back()) & 0x80)) line.pop_back();
      }
      cut = true;
    }
    switch (fill(onWake)) {
      case Fill::kMore:
        break;
      case Fill::kWoken:
        return ConsoleRead::kWoken;
      case Fill::kEnded:
        return any ? ConsoleRead::kDone : ConsoleRead::kEndOfInput;
    }
  }
}

ConsoleNoEcho::ConsoleNoEcho() {
  if (!::isatty(STDIN_FILENO)) return;
  std::lock_guard<std::mutex> lock(g_terminalMutex);
  if (g_terminalChanged) return;
  struct termios current;
  if (::tcgetattr(STDIN_FILENO, &current) != 0) return;
  g_savedTerminal = current;
  static std::once_flag registered;
  // Registered before the terminal changes, so a normal exit restores it even if no destructor
  // runs.
  std::call_once(registered, [] { std::atexit(restoreTerminal); });
  current.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
  // With these two values a read returns as soon as one byte is there, with no timer.
  current.c_cc[VMIN] = 1;
  current.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &current) == 0) g_terminalChanged = true;
}

ConsoleNoEcho::~ConsoleNoEcho() { restoreTerminal(); }

ConsoleRead readConsoleKey(int* key, const ConsoleWakeHandler& onWake) {
  for (;;) {
    if (havePending()) {
      const unsigned char c = static_cast<unsigned char>(takeByte());
      *key = c == 127 ? 8 : c;
      return ConsoleRead::kDone;
    }
    switch (fill(onWake)) {
      case Fill::kMore:
        break;
      case Fill::kWoken:
        return ConsoleRead::kWoken;
      case Fill::kEnded:
        return ConsoleRead::kEndOfInput;
    }
  }
}

void discardPendingConsoleInput() {
  g_pending.clear();
  g_pendingStart = 0;
  g_ended = false;
}

bool discardTypedAhead() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  // Unlike discardPendingConsoleInput, this keeps an end of input already seen.
  g_pending.clear();
  g_pendingStart = 0;
  return true;
}

void wakeConsoleInput() {
  openWakePipe();
  if (g_wake[1] < 0) return;
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing is lost.
  [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
}

bool waitConsoleWake(int timeoutMs) {
  openWakePipe();
  if (g_wake[0] < 0) return false;
  pollfd fd = {g_wake[0], POLLIN, 0};
  for (;;) {
    const int r = ::poll(&fd, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    // Empties the pipe, so several wake-ups sent before this point count as one.
    drainWake();
    return true;
  }
}

}  // namespace plat
