/*
 * Prints text with embedded colour sequences and reports the terminal's size. tutils_cprintf
 * formats into memory and passes the result to tutils_cprint, which either strips the sequences or
 * splits the text at them, writing each plain run before changing the colour. Output goes through
 * plat::writeStdout rather than the stdio buffer, so stdout is flushed first.
 */
#include "tutils/ConsoleOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat/Terminal.h"

namespace TUtils {

bool getConsoleSize(int* width, int* height) {
  int w = 0, h = 0;
  if (!plat::terminalSize(&w, &h)) return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

int getConsoleWidth() {
  int w = 0;
  return getConsoleSize(&w, nullptr) ? w : 0;
}

}  // namespace TUtils

namespace {

const char kEsc = 27;
const size_t kSequenceMax = 64;

struct ColourRow {
  const char* sequence;  // without the ESC
  const char* terminal;  // the terminal's code for the colour; null: back to the starting colour
};

// Console attributes 0x4, 0x2, 0x6, 0x3 (cyan, not blue), 0xB (bright cyan), 0x5.
const ColourRow kColours[] = {
    {"[0;31m", "\x1b[31m"}, {"[0;32m", "\x1b[32m"}, {"[0;33m", "\x1b[33m"}, {"[0;34m", "\x1b[36m"},
    {"[1;34m", "\x1b[96m"}, {"[0;35m", "\x1b[35m"}, {"[0m", nullptr},
};

const char kRestore[] = "\x1b[39m";

void emit(const std::string& text) {
  if (!text.empty()) plat::writeStdout(text.data(), text.size());
}

}  // namespace

void tutils_cprint(int colour, const char* text) {
  if (!text || !*text) return;
  if (!plat::stdoutIsOpen()) {
    std::puts("tutils_cprint: Invalid handle!");
    return;
  }
  std::fflush(stdout);  // keep the order of earlier buffered output
  std::string plain;
  if (!colour) {
    for (const char* p = text; *p; ++p) {
      if (*p == kEsc) {
        // Jumps to the closing 'm', which the loop then steps over. A sequence with no 'm' ends
        // the loop, and the rest of the text is dropped with it.
        const char* m = std::strchr(p, 'm');
        if (!m) break;
        p = m;
        continue;
      }
      plain += *p;
    }
    emit(plain);
    return;
  }
  bool terminal = plat::stdoutIsTerminal();
  bool coloured = false;
  std::string sequence;
  bool inSequence = false;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (c == kEsc) {
      inSequence = true;
      sequence += c;
    } else if (inSequence && c == 'm') {
      sequence += c;
      // The text collected so far belongs to the previous colour, so it must go out before the
      // switch.
      emit(plain);
      plain.clear();
      for (const ColourRow& row : kColours) {
        size_t n = std::strlen(row.sequence);
        // Position 1 skips the ESC, which the table rows leave out. A sequence matching no row is
        // swallowed and leaves the colour unchanged.
        if (sequence.size() > n && sequence.compare(1, n, row.sequence) == 0) {
          if (terminal) emit(row.terminal ? row.terminal : kRestore);
          coloured = row.terminal != nullptr;
          break;
        }
      }
      sequence.clear();
      inSequence = false;
    } else if (inSequence) {
      sequence += c;
    } else {
      plain += c;
    }
    // Reaching 64 bytes without an 'm' abandons the remaining text; what was collected before the
    // sequence is still written after the loop.
    if (sequence.size() >= kSequenceMax) {
      std::fflush(stdout);
      std::puts("tutils_cprint: Incorrect ESC length!");
      std::fflush(stdout);
      sequence.clear();
      break;
    }
  }
  emit(plain);
  if (terminal && coloured) emit(kRestore);
}

void tutils_cprintf(int colour, const char* format, ...) {
  char local[2048];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(local, sizeof local, format ? format : "", args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // n leaves out the NUL: 2047 characters still fit the local buffer, while 2048 take the second
  // pass into n + 1 bytes.
  if (n < static_cast<int>(sizeof local)) {
    va_end(again);
    tutils_cprint(colour, local);
    return;
  }
  std::vector<char> large(static_cast<size_t>(n) + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  tutils_cprint(colour, large.data());
}
