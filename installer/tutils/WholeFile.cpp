#include "tutils/WholeFile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/FileHandle.h"
#include "plat/TextRead.h"
#include "tutils/FileOpen.h"

namespace {

// The pieces a text line is read in, as a buffer of fgets.
constexpr size_t kLineChunk = 8192;

}  // namespace

int readFile(const char* path, int* size, TUtils::RefBuffer<char>& buffer) {
  if (!path) return -1;
  plat::FileHandle file(TUtils::fopenUtf8(path, "rb"));
  if (!file) return -1;
  FILE* f = file.get();
  int result = -1;
  if (fseeko(f, 0, SEEK_END) == 0) {
    off_t end = ftello(f);
    if (end >= 0 && end <= INT_MAX && fseeko(f, 0, SEEK_SET) == 0) {
      int n = static_cast<int>(end);
      if (size) *size = n;
      TUtils::RefBuffer<char> fresh;
      fresh.allocate(n);
      if (n == 0 ||
          std::fread(fresh.data, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n)) {
        buffer.assign(fresh);
        result = 0;
      }
    }
  }
  return result;
}

int writeTextFile(const char* path, const char* text) {
  if (!path || !text) return -1;
  plat::FileHandle f(TUtils::fopenUtf8(path, "wt"));
  if (!f) return -1;
  size_t n = std::strlen(text) + 1;
  bool ok = std::fwrite(text, 1, n, f.get()) == n;
  if (!f.close()) ok = false;
  return ok ? 0 : -1;
}

int readTextLines(const char* path, PArray<TUtils::CharString>& lines) {
  if (!path) return -1;
  // The file is read in binary, each line as text mode gives it, and cut into the pieces that
  // fgets takes from a text-mode stream: at most kLineChunk - 1 characters, the last one with the
  // line's LF.
  plat::FileHandle file(TUtils::fopenUtf8(path, "rb"));
  if (!file) return -1;
  std::string line;
  bool ended = false;
  bool lineEnded = true;  // the previous piece ended its line
  while (plat::readTextLine(file.get(), line, &ended)) {
    if (ended) line += '\n';
    for (size_t at = 0; at < line.size(); at += kLineChunk - 1) {
      std::string piece = line.substr(at, kLineChunk - 1);
      char* chunk = piece.data();
      const size_t cut = std::strcspn(chunk, "\r\n");
      const bool hasEnd = chunk[cut] != '\0';
      chunk[cut] = '\0';
      if (!lineEnded && lines.count() > 0) {
        lines.at(lines.count() - 1).appendText(chunk);
      } else {
        lines.append(TUtils::CharString(chunk));
      }
      lineEnded = hasEnd;
    }
  }
  return lines.count();
}

int writeTextLines(const char* path, const PArray<TUtils::CharString>& lines, bool append) {
  if (!path || lines.count() < 1) return -1;
  plat::FileHandle file(TUtils::fopenUtf8(path, append ? "at" : "wt"));
  if (!file) return -1;
  FILE* f = file.get();
  int written = 0;
  for (int i = 0; i < lines.count(); ++i) {
    const char* t = lines.at(i).text();
    // Each line is handed to the file before it counts: a line left in the stream's buffer has
    // not been written, and its write fails only later, when nobody looks.
    if (std::fprintf(f, "%s\n", t ? t : "") < 0 || std::fflush(f) != 0) break;
    ++written;
  }
  return written;
}
