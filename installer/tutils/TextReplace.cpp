/*
 * Rewrites texts by finding keys, escapes and "${name}" references. replaceAll first records its
 * matches, then uses them to size and fill one block. expandEnvironmentReferences runs in passes:
 * findInnermostReference picks a reference, its occurrences are replaced, and the new text is
 * searched again. Beside the text it keeps an origin for each byte, by which a looping value is
 * recognised. replaceInBuffer works on a string copy, unescapeChars directly in the buffer.
 */
#include "tutils/TextReplace.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plat/DebugOutput.h"
#include "plat/Env.h"
#include "tutils/TextBuilder.h"

namespace TUtils {

namespace {

int textLength(const CharString& s) { return s.text() ? s.length() : 0; }

}  // namespace

CharString replaceAll(const char* text, const PArray<StringPair>& pairs) {
  if (!text) return CharString();
  const int pairCount = pairs.count();
  // Runs parallel to pairs: entry i holds the lengths of pair i, so the scan need not measure keys
  // again at each position.
  PArray<IntPair> lengths(100);
  for (int i = 0; i < pairCount; ++i) {
    IntPair& l = lengths.appendSlot();
    l.first = textLength(pairs.at(i).first);
    l.second = textLength(pairs.at(i).second);
  }
  // One pass: at each position the first pair (in list order) whose key matches wins, and the scan
  // goes on behind that key.
  PArray<TextMatch> matches(100);
  for (const char* p = text; *p;) {
    int hit = -1;
    // List order decides, not key length: with the keys "a" and "ab" in that order, "abc" matches
    // "a" and the second key gets no chance there.
    for (int i = 0; i < pairCount; ++i) {
      const char* key = pairs.at(i).first.text();
      int keyLength = lengths.at(i).first;
      // A null key has length 0 here, so the length test must come before key[0] is read. strncmp
      // stops at the text's terminator when the key is longer than what is left.
      if (keyLength > 0 && key[0] == *p &&
          std::strncmp(p, key, static_cast<std::size_t>(keyLength)) == 0) {
        hit = i;
        break;
      }
    }
    if (hit < 0) {
      ++p;
      continue;
    }
    TextMatch& m = matches.appendSlot();
    // The match points into text, which must therefore stay unchanged until the output has been
    // put together.
    m.position = p;
    m.keyIndex = hit;
    p += lengths.at(hit).first;
  }
  if (matches.count() == 0) return CharString(text);

  // Exact size including the terminator, summed in 64 bits. Replacing X by "YY" in "aXbX" gives 4
  // + 1 + 1 + 1 = 7, enough for "aYYbYY" and its NUL.
  int64_t blockSize = static_cast<int64_t>(std::strlen(text)) + 1;
  for (const TextMatch& m : matches)
    blockSize += lengths.at(m.keyIndex).second - lengths.at(m.keyIndex).first;
  TextBuilder out(blockSize, 0.0f);
  const char* cursor = text;
  for (const TextMatch& m : matches) {
    out.appendChars(cursor, static_cast<int>(m.position - cursor));
    out.appendString(pairs.at(m.keyIndex).second);
    cursor = m.position + lengths.at(m.keyIndex).first;
  }
  out.appendText(cursor);
  // Every key replaced by an empty value still leaves a text, not the null holder.
  return out.text() ? out.toCharString() : CharString("");
}

void replaceOccurrences(CharString& text, const CharString& find, const CharString& replacement) {
  const char* t = text.text();
  const char* f = find.text();
  if (!t || !f || !*f) return;
  const char* at = std::strstr(t, f);
  if (!at) return;
  const std::size_t findLength = std::strlen(f);
  const char* r = replacement.text() ? replacement.text() : "";
  // Built apart from text, because t, and also f or r when the same object is passed twice, point
  // into storage that assign may replace.
  std::string out;
  const char* cursor = t;
  // Searching from behind the last match keeps matches from overlapping: "aa" replaced by "b"
  // turns "aaa" into "ba".
  for (; at; at = std::strstr(cursor, f)) {
    out.append(cursor, static_cast<std::size_t>(at - cursor));
    out.append(r);
    cursor = at + findLength;
  }
  out.append(cursor);
  text.assign(out.c_str());
}

bool findInnermostReference(const char* text, const char** start, const char** end) {
  if (!text) return false;
  const char* first = std::strstr(text, "${");
  if (!first) return false;
  const char* close = std::strchr(first + 2, '}');
  if (!close) return false;
  const char* s = first;
  // Starts two bytes before the brace, the last place where a whole "${" fits. In "${a${b}}" the
  // first "}" is at 6, the walk goes from 4 to 3, and "${b}" is found.
  for (const char* p = close - 2; p > first; --p) {
    if (p[0] == '$' && p[1] == '{') {
      s = p;
      break;
    }
  }
  if (start) *start = s;
  if (end) *end = close;
  return true;
}

namespace {

// One expansion of a reference: the reference text and the expansion its "${" came from (-1: the
// text given to expandEnvironmentReferences).
struct Expansion {
  std::string reference;
  int parent;
};

// How often `reference` was expanded on the way that led to the expansion `node`.
int expansionsOnPath(const std::vector<Expansion>& expansions, int node,
                     const std::string& reference) {
  int n = 0;
  // A parent is recorded before its children and so has a smaller index; the walk must therefore
  // reach -1.
  for (; node >= 0; node = expansions[static_cast<std::size_t>(node)].parent) {
    if (expansions[static_cast<std::size_t>(node)].reference == reference) ++n;
  }
  return n;
}

}  // namespace

bool expandEnvironmentReferences(CharString& text, CharString* warning) {
  if (!text.text()) return true;
  std::string work(text.text());
  // For every byte of `work`, the expansion it was written by (-1 for bytes of the original text),
  // so that a reference expanded again inside its own expansion is told from one that many values
  // share.
  std::vector<int> origin(work.size(), -1);
  std::vector<Expansion> expansions;
  const std::size_t sizeLimit = std::max(static_cast<std::size_t>(kMaxExpandedLength), work.size());
  bool changed = false;
  // Keeps the passes already completed: text receives work as it stood before the pass that was
  // refused.
  auto stop = [&](const std::string& why) {
    if (changed) text.assign(work.c_str());
    std::string line = "WARNING: " + why;
    plat::outputDebugString(line + "\n");
    if (warning) *warning = CharString(line.c_str());
    return false;
  };
  const char* s = nullptr;
  const char* e = nullptr;
  while (findInnermostReference(work.c_str(), &s, &e)) {
    const std::size_t referenceLength = static_cast<std::size_t>(e - s + 1);
    // Copies are taken because s and e point into work, whose contents are swapped out at the end
    // of the pass.
    const std::string reference(s, referenceLength);
    const std::string name(s + 2, referenceLength - 3);

    // Every occurrence, left to right, the search going on after each one.
    std::vector<std::size_t> positions;
    for (std::size_t at = work.find(reference); at != std::string::npos;
         at = work.find(reference, at + referenceLength)) {
      positions.push_back(at);
    }
    for (std::size_t at : positions) {
      // Checked for every occurrence before anything is built. If A is "x${A}", expanding "${A}"
      // succeeds 32 times and is then refused, leaving 32 x and "${A}", provided the size limit is
      // not met first.
      if (expansionsOnPath(expansions, origin[at], reference) >= kMaxReferenceRepeats) {
        return stop("Environment reference \"" + reference +
                    "\" expands into itself; left unexpanded");
      }
    }
    const std::string value = plat::getEnv(name).value_or(std::string());
    // Subtracting first cannot go below zero, since the occurrences lie inside work without
    // overlapping. With A = "yz", "x${A}${A}" gives 9 - 8 + 4 = 5 bytes.
    const std::size_t grown =
        work.size() - positions.size() * referenceLength + positions.size() * value.size();
    if (grown > sizeLimit) {
      return stop("Expanding environment reference \"" + reference + "\" would exceed " +
                  std::to_string(sizeLimit) + " bytes; left unexpanded");
    }

    std::string next;
    std::vector<int> nextOrigin;
    next.reserve(grown);
    nextOrigin.reserve(grown);
    std::size_t cursor = 0;
    for (std::size_t at : positions) {
      // Every append to next is paired with an insert of equal length into nextOrigin; if the two
      // fell out of step, origin[at] would name the wrong expansion.
      next.append(work, cursor, at - cursor);
      nextOrigin.insert(nextOrigin.end(), origin.begin() + static_cast<std::ptrdiff_t>(cursor),
                        origin.begin() + static_cast<std::ptrdiff_t>(at));
      const int node = static_cast<int>(expansions.size());
      // Each occurrence gets its own node, whose parent is the origin of its "$". That keeps
      // siblings apart: two values holding the same reference do not add to each other's count.
      expansions.push_back(Expansion{reference, origin[at]});
      next += value;
      nextOrigin.insert(nextOrigin.end(), value.size(), node);
      cursor = at + referenceLength;
    }
    next.append(work, cursor, std::string::npos);
    nextOrigin.insert(nextOrigin.end(), origin.begin() + static_cast<std::ptrdiff_t>(cursor),
                      origin.end());
    work.swap(next);
    origin.swap(nextOrigin);
    changed = true;
  }
  if (changed) text.assign(work.c_str());
  return true;
}

int replaceInBuffer(char* text, int size, const char* find, const char* replacement) {
  if (!text || size < 1 || !find || !*find) return 0;
  if (!replacement) replacement = "";
  const std::size_t limit = static_cast<std::size_t>(size - 1);
  // Bounded by size, so a buffer without a terminator is not read past its end; its last byte is
  // then given up for the NUL.
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(size) && text[length]) ++length;
  std::string s(text, length);
  if (s.size() > limit) s.resize(limit);
  const std::size_t findLength = std::strlen(find);
  const std::size_t replacementLength = std::strlen(replacement);
  int count = 0;
  for (std::size_t pos = s.find(find); pos != std::string::npos; pos = s.find(find, pos)) {
    s.replace(pos, findLength, replacement);
    ++count;
    // Cutting after each replacement means a later match pushed past the end is neither replaced
    // nor counted. With size 5, replacing "-" by "+++" in "a-b" leaves "a+++" and returns 1.
    if (s.size() > limit) s.resize(limit);
    pos += replacementLength;
    if (pos >= s.size()) break;
  }
  std::memcpy(text, s.data(), s.size());
  text[s.size()] = '\0';
  return count;
}

CharString escapeChar(const char* text, char c, char escape) {
  if (!text) return CharString("");
  if (c == '\0' || !std::strchr(text, c)) return CharString(text);
  std::string out;
  for (const char* p = text; *p; ++p) {
    // Only c receives the escape; escape bytes already in the text are copied as they are, unless
    // c is the escape itself.
    if (*p == c) out.push_back(escape);
    out.push_back(*p);
  }
  return CharString(out.c_str());
}

int unescapeChars(char* text, char escape, const char* set) {
  if (!text || !set) return -1;
  int removed = 0;
  char* w = text;
  const char* r = text;
  while (*r) {
    // strchr would accept the terminator as a member of the set, and stepping by two would then
    // pass the text's end; the NUL test prevents this, so a trailing escape stays.
    if (*r == escape && r[1] != '\0' && std::strchr(set, r[1])) {
      // The escape goes, the byte after it stays; a doubled escape thus becomes one.
      *w++ = r[1];
      r += 2;
      ++removed;
    } else {
      *w++ = *r++;
    }
  }
  *w = '\0';
  return removed;
}

}  // namespace TUtils
