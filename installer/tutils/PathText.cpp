/*
 * Works on path texts alone, without asking the file system. normalisePath is the common first
 * step: it turns separators into backslashes, and resolveDots then removes the "." and ".."
 * components. The functions that split, join or compare paths rely on that form and search for
 * backslashes only. The absolute and full path tests and stripExtension take raw text, so they
 * check for both separators.
 */
#include "tutils/PathText.h"

#include <cstring>
#include <string>
#include <vector>

#include "tutils/AsciiChars.h"

namespace TUtils {

namespace {

bool isSep(char c) { return c == '/' || c == '\\'; }

CharString fromStd(const std::string& s) { return CharString(s.c_str()); }

}  // namespace

CharString normalisePath(const char* path) {
  if (!path || !*path) return CharString("");
  std::string out;
  const char* p = path;
  if (isSep(p[0]) && isSep(p[1])) {
    out = "\\\\";
    p += 2;
  }
  while (*p) {
    if (isSep(*p)) {
      while (isSep(*p)) ++p;
      out += '\\';
    } else {
      out += *p++;
    }
  }
  CharString result = fromStd(out);
  resolveDots(result);
  return result;
}

// Splits the text at backslashes, rebuilds the component list without the dots and joins it again.
// "C:\a\..\b" becomes "C:\b", while "..\a" stays as it is, since nothing before the ".." can be
// removed.
void resolveDots(CharString& path) {
  if (path.isEmpty()) return;
  std::string s(path.text());
  std::string prefix;
  size_t pinned = 0;    // leading components that ".." never removes
  bool rooted = false;  // a ".." that finds nothing to remove is dropped
  size_t pos = 0;
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    prefix = "\\\\";
    pos = 2;
    // Server and share form the root, so "\\srv\share\.." ends as "\\srv\share\".
    pinned = 2;
    rooted = true;
  } else if (s[0] == '\\') {
    prefix = "\\";
    pos = 1;
    rooted = true;
  } else if (s.size() >= 2 && s[1] == ':') {
    size_t end = s.find('\\');
    // Only "C:" alone or before a backslash counts as a root; in "C:a\b" the first component is
    // not pinned.
    if (end == 2 || end == std::string::npos) {
      pinned = 1;
      rooted = true;
    }
  }
  std::vector<std::string> comps;
  for (size_t i = pos;;) {
    size_t end = s.find('\\', i);
    if (end == std::string::npos) {
      comps.push_back(s.substr(i));
      break;
    }
    comps.push_back(s.substr(i, end - i));
    i = end + 1;
  }
  // A final backslash leaves an empty last component. It is taken off here and remembered, so that
  // "a\b\" gets its backslash back at the end.
  bool trailing = comps.size() > 1 && comps.back().empty() && !s.empty() && s.back() == '\\';
  if (trailing) comps.pop_back();

  std::vector<std::string> out;
  bool dropped = false;  // something after the root was removed
  for (size_t i = 0; i < comps.size(); ++i) {
    const std::string& c = comps[i];
    if (i < pinned) {
      out.push_back(c);
      continue;
    }
    if (c == ".") {
      dropped = true;
      continue;
    }
    if (c == "..") {
      // A ".." that was kept cannot be cancelled by the next one, so "..\.." keeps both.
      if (out.size() > pinned && out.back() != "..") {
        out.pop_back();
        dropped = true;
      } else if (rooted) {
        dropped = true;
      } else {
        out.push_back(c);
      }
      continue;
    }
    out.push_back(c);
  }

  std::string result = prefix;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) result += '\\';
    result += out[i];
  }
  if (out.empty() && prefix.empty()) {
    // Everything cancelled out, as in "a\..".
    result = ".";
  } else if (out.size() == pinned && pinned > 0 && (trailing || dropped)) {
    result += '\\';  // the root itself ("C:\", "\\server\share\")
  } else if (trailing && !out.empty()) {
    result += '\\';
  }
  path.assign(result.c_str());
}

CharString parentPath(const char* path) {
  CharString n = normalisePath(path);
  const char* t = n.text();
  const char* last = t ? std::strrchr(t, '\\') : nullptr;
  if (!last) return CharString();
  // The only backslash leads the path, so the parent of "\a" is an empty text; a path without a
  // backslash gives a default-constructed string instead.
  if (last == t) return CharString("");
  return CharString(t, static_cast<int>(last - t));
}

CharString fileNameOf(const char* path) {
  CharString n = normalisePath(path);
  int i = lastSeparatorIndex(n);
  // A path that ends in a backslash has nothing behind it, so "a\b\" gives an empty name.
  if (i == 0) return n;
  return CharString(n.text() + i);
}

int lastSeparatorIndex(const CharString& path) {
  const char* t = path.text();
  if (!t) return 0;
  const char* last = std::strrchr(t, '\\');
  // One past the backslash, so a match gives at least 1 and 0 can stand for none: "a\b" gives 2.
  return last ? static_cast<int>(last - t) + 1 : 0;
}

CharString fileExtension(const char* path) {
  // Looking in the file name alone keeps the dot of a directory out: "a.b\c" has no extension.
  CharString name = fileNameOf(path);
  const char* t = name.text();
  const char* dot = t ? std::strrchr(t, '.') : nullptr;
  if (!dot) return CharString();
  return CharString(dot + 1);
}

CharString joinPath(const char* base, const char* name) {
  bool haveBase = base && *base;
  bool haveName = name && *name;
  if (!haveBase) return normalisePath(name);
  if (!haveName) return normalisePath(base);
  CharString n = normalisePath(name);
  // An absolute name replaces the base altogether.
  if (isAbsolutePath(n.text())) return n;
  CharString joined = normalisePath(base);
  // A base that is not empty normalises to at least one character, so the index is never negative.
  if (joined.text()[joined.length() - 1] != '\\') joined.appendText("\\");
  joined.appendString(n);
  // Joining can bring a leading ".." of the name behind the base: "C:\a" with "..\b" becomes
  // "C:\b".
  resolveDots(joined);
  return joined;
}

bool samePath(const char* a, const char* b) {
  // Null equals only null, not an empty text.
  if (!a || !b) return a == b;
  if (!*a || !*b) return !*a && !*b;
  CharString na = normalisePath(a);
  CharString nb = normalisePath(b);
  return equalsIgnoreCase(na.text(), nb.text());
}

bool isAbsolutePath(const char* path) {
  if (!path || !path[0] || !path[1]) return false;
  if (path[0] == '\\' && path[1] == '\\') return true;
  if (path[0] == '/' && path[1] == '/') return true;
  // Two characters decide, so "C:x" counts as absolute here although isFullPath refuses it for
  // want of a separator.
  return path[1] == ':';
}

bool isRelativePath(const char* path) { return !isAbsolutePath(path); }

bool isFullPath(const char* path) {
  if (!path || !path[0] || !path[1] || !path[2]) return false;
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const char first = path[0];
  const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  if (letter && path[1] == ':') return separator(path[2]);
  // Exactly two separators must lead, in either form, with another character after them.
  return separator(path[0]) && separator(path[1]) && !separator(path[2]);
}

}  // namespace TUtils

char pathSeparator() { return '\\'; }

int stripExtension(char* path) {
  if (!path) return 0;
  // Searches from the end and stops at the first separator, so "dir.d\file" is left alone. "a.b.c"
  // becomes "a.b", while ".profile" and "a.." stay whole.
  for (int i = static_cast<int>(std::strlen(path)) - 1; i >= 0; --i) {
    char c = path[i];
    if (c == '/' || c == '\\') return 0;
    if (c == '.') {
      // The last dot decides: it must follow a name character.
      if (i < 1) return 0;
      char before = path[i - 1];
      if (before == '/' || before == '\\' || before == '.') return 0;
      path[i] = '\0';
      return 1;
    }
  }
  return 0;
}
