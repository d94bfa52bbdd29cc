#include "tutils/TextReplace.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "plat/debug_output.h"
#include "plat/env.h"
#include "tutils/TextBuilder.h"

namespace TUtils {

namespace {

int textLength(const CharString& s) { return s.text() ? s.length() : 0; }

}  // namespace

CharString replaceAll(const char* text, const PArray<StringPair>& pairs) {
  if (!text) return CharString();
  const int pairCount = pairs.count();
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
    for (int i = 0; i < pairCount; ++i) {
      const char* key = pairs.at(i).first.text();
      int keyLength = lengths.at(i).first;
      if (keyLength > 0 && key[0] == *p && std::strncmp(p, key, static_cast<std::size_t>(keyLength)) == 0) {
        hit = i;
        break;
      }
    }
    if (hit < 0) {
      ++p;
      continue;
    }
    TextMatch& m = matches.appendSlot();
    m.position = p;
    m.keyIndex = hit;
    p += lengths.at(hit).first;
  }
  if (matches.count() == 0) return CharString(text);

  int64_t blockSize = static_cast<int64_t>(std::strlen(text)) + 1;
  for (const TextMatch& m : matches) blockSize += lengths.at(m.keyIndex).second - lengths.at(m.keyIndex).first;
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
  std::string out;
  const char* cursor = t;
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

bool expandEnvironmentReferences(CharString& text, CharString* warning) {
  std::map<std::string, int> expansions;
  auto stop = [&](const std::string& why) {
    std::string line = "WARNING: " + why;
    plat::outputDebugString(line + "\n");
    if (warning) *warning = CharString(line.c_str());
    return false;
  };
  const char* s = nullptr;
  const char* e = nullptr;
  while (findInnermostReference(text.text(), &s, &e)) {
    std::string reference(s, static_cast<std::size_t>(e - s + 1));
    std::string name(s + 2, static_cast<std::size_t>(e - s - 2));
    int& count = expansions[reference];
    if (count >= kMaxReferenceRepeats) {
      return stop("Environment reference \"" + reference + "\" expands into itself; left unexpanded");
    }
    ++count;
    std::string value = plat::getEnv(name).value_or(std::string());

    // Size of the text after this step.
    std::size_t occurrences = 0;
    for (const char* p = std::strstr(text.text(), reference.c_str()); p;
         p = std::strstr(p + reference.size(), reference.c_str())) {
      ++occurrences;
    }
    long long grown = static_cast<long long>(text.length()) +
                      static_cast<long long>(occurrences) *
                          (static_cast<long long>(value.size()) - static_cast<long long>(reference.size()));
    if (grown > kMaxExpandedLength) {
      return stop("Expanding environment reference \"" + reference + "\" would exceed " +
                  std::to_string(kMaxExpandedLength) + " bytes; left unexpanded");
    }
    replaceOccurrences(text, CharString(reference.c_str()), CharString(value.c_str()));
  }
  return true;
}

int replaceInBuffer(char* text, int size, const char* find, const char* replacement) {
  if (!text || size < 1 || !find || !*find) return 0;
  if (!replacement) replacement = "";
  const std::size_t limit = static_cast<std::size_t>(size - 1);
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
