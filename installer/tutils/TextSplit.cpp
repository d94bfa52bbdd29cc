/*
 * Cuts texts into new strings by separators, brackets or markers. splitText and splitTextCounted
 * share one loop that hands each stretch to a callback, so they agree on where pieces begin and on
 * how many there are; splitAtChars skips whole runs of separators instead. copyTextBetween and
 * textBetween share one span search and differ in how they deliver the span and report that there
 * is none.
 */
#include "tutils/TextSplit.h"

#include <cstring>

namespace TUtils {

namespace {

// Calls add(start, length) for every stretch between separators; returns the number of stretches.
template <typename Add>
int forEachPiece(const char* text, char separator, Add add) {
  int pieces = 0;
  const char* start = text;
  for (const char* p = text;; ++p) {
    // The terminator closes a piece just as a separator does, so the last stretch is delivered
    // too: "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
    if (*p == separator || *p == '\0') {
      add(start, static_cast<int>(p - start));
      ++pieces;
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return pieces;
}

CharString piece(const char* start, int length) {
  // Zero length is handled apart, because the pointer and length form would give the null holder,
  // as splitAtChar uses it.
  return length > 0 ? CharString(start, length) : CharString("");
}

// The span after the first open byte (the text's start without one) and before the last close byte
// (the text's end without one); false when it ends before it starts.
bool spanBetween(const char* text, char open, char close, const char** start, const char** end) {
  const char* first = open ? std::strchr(text, open) : nullptr;
  const char* last = close ? std::strrchr(text, close) : nullptr;
  *start = first ? first + 1 : text;
  *end = last ? last : text + std::strlen(text);
  // Taking the first open and the last close byte spans nested pairs: "f(a(b)c)" gives "a(b)c". In
  // "a)b(c" the start is 4 and the end 1, so there is no span.
  return *end >= *start;
}

}  // namespace

int splitText(const char* text, char separator, PArray<CharString>& out) {
  if (!text || !*text) return 0;
  out.resize(0);
  if (separator == '\0') {
    out.append(CharString(text));
    return 1;
  }
  return forEachPiece(text, separator,
                      [&](const char* start, int length) { out.append(piece(start, length)); });
}

int splitTextCounted(const char* text, char separator, PArray<StringIntPair>& out) {
  if (!text || !*text) return 0;
  out.resize(0);
  if (separator == '\0') {
    out.append(StringIntPair(text, static_cast<int>(std::strlen(text))));
    return 1;
  }
  return forEachPiece(text, separator, [&](const char* start, int length) {
    out.append(StringIntPair(piece(start, length), length));
  });
}

int splitAtChars(const char* text, const char* separators, PArray<CharString>& out) {
  if (!text || !*text || !separators || !*separators) return 0;
  out.resize(0);
  int pieces = 0;
  const char* p = text;
  while (*p) {
    std::size_t skip = std::strspn(p, separators);
    p += skip;
    std::size_t run = std::strcspn(p, separators);
    // The run is empty when separators end the text, and nothing is added then. A text of
    // separators alone thus empties out and returns 0.
    if (run > 0) {
      out.append(CharString(p, static_cast<int>(run)));
      ++pieces;
    }
    p += run;
  }
  return pieces;
}

StringPair splitAtChar(const char* text, char c) {
  StringPair result;
  if (!text || !*text || c == '\0') return result;
  const char* at = std::strchr(text, c);
  if (!at) {
    result.first = CharString(text);
    return result;
  }
  result.first = CharString(text, static_cast<int>(at - text));  // null when nothing comes before
  result.second = CharString(at + 1);
  return result;
}

bool copyTextBetween(const char* text, char open, char close, char* buffer, int size) {
  if (!text || !buffer || size <= 0) return false;
  const char* start = nullptr;
  const char* end = nullptr;
  if (!spanBetween(text, open, close, &start, &end)) return false;
  int n = static_cast<int>(end - start);
  // A cut is not reported: with size 4 the span "abcde" is stored as "abc" and the result is still
  // true.
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, start, static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return true;
}

CharString textBetween(const char* text, char open, char close) {
  const char* start = nullptr;
  const char* end = nullptr;
  // An empty span and a missing one look the same here; copyTextBetween tells them apart by its
  // result.
  if (!text || !spanBetween(text, open, close, &start, &end) || end == start) return CharString("");
  return CharString(start, static_cast<int>(end - start));
}

CharString textBetweenMarkers(const char* text, const char* startMarker, const char* endMarker) {
  if (!text) return CharString();
  const char* start = text;
  if (startMarker) {
    const char* at = std::strstr(text, startMarker);
    if (!at) return CharString();
    start = at + std::strlen(startMarker);
  }
  if (!endMarker) return CharString(start);
  // The search begins behind the start marker, so both markers may be the same text: "%a%" with
  // "%" twice gives "a".
  const char* end = std::strstr(start, endMarker);
  if (!end || end == start) return CharString();
  return CharString(start, static_cast<int>(end - start));
}

}  // namespace TUtils
