/*
 * Prints console text through stdio, fitted to the terminal's width. The print functions all end
 * in printHangingLaidOut, which finds the width, takes one process-wide lock, and then lays the
 * text out or passes it on unchanged. Each stream has a cursor of its own that lives on between
 * prints, and the lock covers both the cursor's move and the write, so the two stay in step.
 */
#include "tutils/TerminalPrint.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plat/Env.h"
#include "plat/Terminal.h"
#include "tutils/TerminalLayout.h"

namespace TUtils {

namespace {

// The columns assumed on a terminal that tells neither its size nor COLUMNS.
constexpr int kDefaultColumns = 80;
// A formatted text of up to this many bytes is made without an allocation of its own.
constexpr size_t kLocalFormatBytes = 1024;

std::mutex& cursorMutex() {
  static std::mutex mutex;
  return mutex;
}

// Call with cursorMutex held: the layout returned is shared by all threads and has no lock of its
// own.
TerminalLayout& cursor(ConsoleStream stream) {
  static TerminalLayout output;
  static TerminalLayout error;
  return stream == ConsoleStream::kError ? error : output;
}

// The positive number the text holds (digits alone), or 0.
int positiveNumber(const std::string& text) {
  // Six digits at most keep the value within 999999, so the sum below cannot overflow.
  if (text.empty() || text.size() > 6) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Whether each stream is a terminal: unknown (-1), no (0) or yes (1).
std::atomic<int> g_outputIsTerminal{-1};
std::atomic<int> g_errorIsTerminal{-1};

bool isTerminal(ConsoleStream stream) {
  const bool error = stream == ConsoleStream::kError;
  std::atomic<int>& known = error ? g_errorIsTerminal : g_outputIsTerminal;
  // Two threads may both find -1 and both ask the platform; that costs a second lookup and no
  // more. Relaxed order is enough, as no other data depends on the flag.
  int value = known.load(std::memory_order_relaxed);
  if (value < 0) {
    value = (error ? plat::stderrIsTerminal() : plat::stdoutIsTerminal()) ? 1 : 0;
    known.store(value, std::memory_order_relaxed);
  }
  return value == 1;
}

}  // namespace

int terminalLineColumns(ConsoleStream stream) {
  const bool error = stream == ConsoleStream::kError;
  if (!isTerminal(stream)) return 0;
  int columns = 0;
  const bool sized =
      error ? plat::stderrTerminalSize(&columns, nullptr) : plat::terminalSize(&columns, nullptr);
  // A reported width of zero counts as no size, and COLUMNS is tried next.
  if (sized && columns > 0) return columns;
  const std::optional<std::string> variable = plat::getEnv("COLUMNS");
  const int fromVariable = variable ? positiveNumber(*variable) : 0;
  return fromVariable > 0 ? fromVariable : kDefaultColumns;
}

void printHangingLaidOut(std::string_view text, int hangingIndent, ConsoleStream stream) {
  const int columns = terminalLineColumns(stream);
  const bool error = stream == ConsoleStream::kError;
  FILE* file = error ? stderr : stdout;
  std::lock_guard<std::mutex> lock(cursorMutex());
  if (error) std::fflush(stdout);
  if (columns > 0) {
    const std::string laidOut = cursor(stream).layOut(text, columns, hangingIndent);
    std::fwrite(laidOut.data(), 1, laidOut.size(), file);
  } else {
    // The cursor is followed here too, so that printedColumn is right for a pipe or a file.
    cursor(stream).follow(text);
    std::fwrite(text.data(), 1, text.size(), file);
  }
  if (error) std::fflush(stderr);
}

void printLaidOut(std::string_view text, ConsoleStream stream) {
  printHangingLaidOut(text, 0, stream);
}

long printedColumn(ConsoleStream stream) {
  std::lock_guard<std::mutex> lock(cursorMutex());
  return cursor(stream).column();
}

void printfLaidOut(const char* format, ...) {
  char local[kLocalFormatBytes];
  va_list args;
  va_start(args, format);
  va_list again;
  // vsnprintf uses up args, so a copy is kept for a second pass; each way out must end it.
  va_copy(again, args);
  const int n = std::vsnprintf(local, sizeof local, format ? format : "", args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // n leaves out the NUL: 1023 bytes fit the local buffer, 1024 need the vector of 1025.
  if (static_cast<size_t>(n) < sizeof local) {
    va_end(again);
    printLaidOut(std::string_view(local, static_cast<size_t>(n)));
    return;
  }
  std::vector<char> large(static_cast<size_t>(n) + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  printLaidOut(std::string_view(large.data(), static_cast<size_t>(n)));
}

void terminalStreamsChanged() {
  g_outputIsTerminal.store(-1, std::memory_order_relaxed);
  g_errorIsTerminal.store(-1, std::memory_order_relaxed);
}

void terminalLineEnded() {
  std::lock_guard<std::mutex> lock(cursorMutex());
  cursor(ConsoleStream::kOutput).lineEnded();
}

}  // namespace TUtils
