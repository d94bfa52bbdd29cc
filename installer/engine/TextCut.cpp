#include "engine/TextCut.h"

#include <cstring>

#include "tutils/CharChecks.h"

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int cutLength(const char* text, int length, int maxBytes) {
  if (!text || maxBytes <= 0 || length <= 0) return 0;
  if (length <= maxBytes) return length;
  // The byte at maxBytes is the first one dropped. When it continues a sequence that starts within
  // the kept part and is whole in the text, the cut moves back to that sequence's start.
  if (!isContinuation(static_cast<unsigned char>(text[maxBytes]))) return maxBytes;
  for (int back = 1; back <= 3 && maxBytes - back >= 0; ++back) {
    int start = maxBytes - back;
    unsigned char c = static_cast<unsigned char>(text[start]);
    if (isContinuation(c)) continue;
    // A lead byte: utf8SequenceLength checks that the whole sequence is there; it reads no further
    // than the sequence's own length, which ends within the text's `length` bytes or at its NUL.
    int n = TUtils::utf8SequenceLength(text + start);
    if (n > back && start + n <= length) return start;
    break;
  }
  return maxBytes;
}

int cutLength(const char* text, int maxBytes) {
  if (!text || maxBytes <= 0) return 0;
  // Only maxBytes + 4 bytes can matter: the kept part and the rest of a sequence crossing the cut.
  const int length = static_cast<int>(::strnlen(text, static_cast<size_t>(maxBytes) + 4));
  return cutLength(text, length, maxBytes);
}

int copyCut(char* dst, const char* src, int size) {
  if (!dst || size < 1) return 0;
  int n = cutLength(src, size - 1);
  if (n > 0) std::memmove(dst, src, static_cast<size_t>(n));
  dst[n] = '\0';
  return n;
}

int appendCut(char* dst, const char* src, int size) {
  if (!dst || size < 1) return 0;
  int used = 0;
  while (used < size && dst[used] != '\0') ++used;
  if (used >= size) return 0;
  int n = cutLength(src, size - 1 - used);
  if (n > 0) std::memmove(dst + used, src, static_cast<size_t>(n));
  dst[used + n] = '\0';
  return n;
}

std::string cutText(const char* text, int maxBytes) {
  if (!text) return std::string();
  return std::string(text, static_cast<size_t>(cutLength(text, maxBytes)));
}

std::string cutText(const std::string& text, int maxBytes) {
  return text.substr(
      0, static_cast<size_t>(cutLength(text.c_str(), static_cast<int>(text.size()), maxBytes)));
}
