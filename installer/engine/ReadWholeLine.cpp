#include "engine/ReadWholeLine.h"

namespace {

// Bytes of a line gathered before they join the line's text.
constexpr size_t kLineChunk = 256;

}  // namespace

bool readWholeLine(FILE* file, std::string* line) {
  line->clear();
  // One lock for the whole line (the action log of a large product has a line for each file).
  ::flockfile(file);
  char chunk[kLineChunk];
  size_t used = 0;
  bool any = false;
  for (int c; (c = getc_unlocked(file)) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (used == sizeof chunk) {
      line->append(chunk, used);
      used = 0;
    }
    chunk[used++] = static_cast<char>(c);
  }
  ::funlockfile(file);
  line->append(chunk, used);
  return any;
}
