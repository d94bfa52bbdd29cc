#include "tutils/StringList.h"

#include <cstring>
#include <string>

namespace TUtils {

namespace {

char* copyOf(const char* text, size_t n) {
  char* out = new char[n + 1];
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
  return out;
}

char* copyOf(const char* text) { return text ? copyOf(text, std::strlen(text)) : copyOf("", 0); }

// Bytes taken from the stream at a time.
const int kLineChunk = 4096;

}  // namespace

StringList::StringList() : lines_(100) {}

StringList::~StringList() { clear(); }

void StringList::clear() {
  for (char* line : lines_) delete[] line;
  lines_.clear();
}

const char* StringList::append(const char* text) {
  char* copy = copyOf(text);
  lines_.appendSlot() = copy;
  return copy;
}

const char* StringList::insertAt(int index, const char* text) {
  int n = lines_.count();
  if (index < 0 || index > n) return nullptr;
  char* copy = copyOf(text);
  lines_.resize(n + 1);
  for (int i = n; i > index; --i) lines_.at(i) = lines_.at(i - 1);
  lines_.at(index) = copy;
  return copy;
}

const char* StringList::replaceAt(int index, const char* text) {
  if (index < 0 || index >= lines_.count()) return nullptr;
  char* copy = copyOf(text);
  delete[] lines_.at(index);
  lines_.at(index) = copy;
  return copy;
}

void StringList::removeAt(int index) {
  int n = lines_.count();
  if (index < 0 || index >= n) return;
  delete[] lines_.at(index);
  for (int i = index; i < n - 1; ++i) lines_.at(i) = lines_.at(i + 1);
  lines_.at(n - 1) = nullptr;
  lines_.resize(n - 1);
}

bool StringList::readLines(FILE* stream) {
  clear();
  if (!stream) return true;
  // Lines come from the line ends alone: the stream is read in blocks and split at each LF, so no
  // line is ever split and a NUL byte never joins two lines. An entry is a C text, so a line
  // holding a NUL keeps only what stands before it.
  std::string line;
  bool pending = false;
  char chunk[kLineChunk];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
    const char* p = chunk;
    const char* end = chunk + n;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = lf ? lf : end;
      line.append(p, static_cast<size_t>(stop - p));
      pending = true;
      if (!lf) break;
      append(line.c_str());
      line.clear();
      pending = false;
      p = lf + 1;
    }
  }
  if (pending) append(line.c_str());
  return !std::ferror(stream);
}

bool StringList::printLines(FILE* stream) const {
  if (!stream) return false;
  for (const char* line : lines_) {
    if (std::fprintf(stream, "%s\n", line) < 0) return false;
  }
  return true;
}

}  // namespace TUtils
