/*
 * Decodes Base64 four letters at a time into a local string, which replaces the caller's bytes
 * only once the whole text has passed, so a failed call leaves them as they were.
 */
#include "KestoBase64.h"

namespace kesto {

namespace {

int letterValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool decodeBase64(std::string_view text, std::string& bytes) {
  if (text.size() % 4 != 0) return false;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int values[4];
    int filler = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        values[k] = 0;
        ++filler;
        continue;
      }
      if (filler > 0) return false;  // a letter after the filler
      values[k] = letterValue(c);
      if (values[k] < 0) return false;
    }
    // "TWE=" gives 19, 22, 4 and 0, so the group's bytes are 0x4D, 0x61 and 0; the one filler
    // drops the last.
    unsigned group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
    out += static_cast<char>((group >> 16) & 0xFF);
    if (filler < 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (filler < 1) out += static_cast<char>(group & 0xFF);
  }
  bytes = std::move(out);
  return true;
}

}  // namespace kesto
