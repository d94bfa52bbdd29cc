/*
 * Independent helpers that format, search, match and rewrite short texts. Those that fill a target
 * without a size rely on the caller for room, while tokenMask works on split copies and leaves its
 * inputs alone.
 */
#include "tutils/SmallText.h"

#include <clocale>
#include <cstring>

#include "tutils/AsciiChars.h"
#include "tutils/BoundedText.h"
#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/TextSplit.h"

namespace TUtils {

// The parts are hexadecimal: 0x01100A gives "1.10.0a".
int versionText(unsigned version, char* buffer, int size) {
  return formatText(buffer, size, "%x.%02x.%02x", (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                    version & 0xFF);
}

void toLowerInPlace(char* text) {
  if (!text) return;
  for (; *text; ++text) *text = asciiLower(*text);
}

const char* findSequence(const char* text, const char* const* texts, int count) {
  if (!text || !texts || count <= 0) return nullptr;
  const char* from = text;
  const char* found = nullptr;
  for (int i = 0; i < count; ++i) {
    if (!texts[i]) return nullptr;
    found = std::strstr(from, texts[i]);
    if (!found) return nullptr;
    // Continuing behind the match keeps matches from overlapping: "ab" then "ba" is not found in
    // "aba".
    from = found + std::strlen(texts[i]);
  }
  return found;
}

int tokenMask(const char* list, const char* reference, char separator) {
  if (!list || !*list || !reference || !*reference || separator == '\0') return 0;
  PArray<CharString> listPieces(16);
  PArray<CharString> referencePieces(16);
  splitText(list, separator, listPieces);
  splitText(reference, separator, referencePieces);
  unsigned mask = 0;
  for (int i = 0; i < referencePieces.count(); ++i) {
    const CharString& r = referencePieces.at(i);
    if (r.isEmpty()) continue;
    for (int j = 0; j < listPieces.count(); ++j) {
      const CharString& l = listPieces.at(j);
      if (!l.isEmpty() && equalsIgnoreCase(l.text(), r.text())) {
        // Bits follow the reference's order, not the list's: list "c,b" with reference "a,b,C"
        // sets bits 1 and 2, giving 6. The modulo keeps the shift below 32, so piece 32 shares bit
        // 0 with piece 0.
        mask |= 1u << (i % 32);
        break;
      }
    }
  }
  return static_cast<int>(mask);
}

int sanitizeName(const char* source, char* target) {
  if (!target) return 0;
  int n = 0;
  if (source) {
    for (; source[n]; ++n) {
      char c = source[n];
      bool keep = isDigitChar(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      target[n] = keep ? c : '_';
    }
  }
  target[n] = '\0';
  return n;
}

int localiseDecimalPoint(const char* number, char* target) {
  if (!target) return 0;
  if (!number) {
    target[0] = '\0';
    return 0;
  }
  // Without a '.' or ',' head is the whole length and the number is copied unchanged.
  std::size_t head = std::strcspn(number, ".,");
  std::memcpy(target, number, head);
  std::size_t n = head;
  if (number[head] != '\0') {
    const char* point = std::localeconv()->decimal_point;
    if (!point || !*point) point = ".";
    std::size_t pointLength = std::strlen(point);
    std::memcpy(target + n, point, pointLength);
    // The locale's point may be several bytes long, so n advances by its length while the source
    // skips one character: "3,14" with "." gives 1 + 1 + 2 = 4.
    n += pointLength;
    const char* rest = number + head + 1;
    std::size_t restLength = std::strlen(rest);
    std::memcpy(target + n, rest, restLength);
    n += restLength;
  }
  target[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace TUtils
