/*
 * Reads and edits INI files as lists of lines. Each operation loads the whole file, classifies
 * line by line and tracks the current section from the headers. Readers stop at the first match;
 * writeIniValue changes the list in memory and then writes all of it out through FileReplacement.
 * Section and key names are compared without regard to ASCII case, and blanks around them count as
 * part of the name.
 */
#include "tutils/IniValue.h"

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <string>

#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/TextRead.h"
#include "tutils/BoundedText.h"
#include "tutils/FileOpen.h"
#include "tutils/FileReplacement.h"
#include "tutils/StringList.h"

namespace TUtils {

namespace {

// The kind of one INI line and its parts.
struct IniLine {
  enum Kind { kOther, kComment, kHeader, kKey } kind = kOther;
  std::string name;             // the section of a header, the key of a key line
  // Points into the classified line, so it is valid only as long as that text is.
  const char* value = nullptr;  // of a key line: the text after the first '='
};

// The first character decides before any '=' is looked for: "[a=b" without a "]" is kOther, not a
// key. The first '=' splits a key line, so "a=b=c" has the key "a" and the value "b=c".
IniLine classify(const char* line) {
  IniLine out;
  if (line[0] == ';') {
    out.kind = IniLine::kComment;
  } else if (line[0] == '[') {
    if (const char* close = std::strchr(line, ']')) {
      out.kind = IniLine::kHeader;
      out.name.assign(line + 1, static_cast<size_t>(close - line - 1));
    }
  } else if (const char* eq = std::strchr(line, '=')) {
    out.kind = IniLine::kKey;
    out.name.assign(line, static_cast<size_t>(eq - line));
    out.value = eq + 1;
  }
  return out;
}

bool sameIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string keyLine(const char* key, const char* value) { return std::string(key) + "=" + value; }

// Reads the file's lines as text mode gives them, each without its line end. False when it exists
// but cannot be read; a missing file gives no lines.
bool readFileLines(const char* path, StringList& lines, bool missingIsEmpty) {
  lines.clear();
  plat::FileHandle f(fopenUtf8(path, "rb"));
  if (!f) {
    // Fetched right after the failed open, before another call can replace it. Only a missing file
    // or folder can pass as empty; a refused access stays a failure.
    unsigned err = plat::lastError();
    return missingIsEmpty &&
           (err == plat::ERROR_FILE_NOT_FOUND || err == plat::ERROR_PATH_NOT_FOUND);
  }
  std::string line;
  while (plat::readTextLine(f.get(), line)) lines.append(line.c_str());
  // The loop ends alike at the end of the file and on a read error; this tells them apart.
  return !std::ferror(f.get());
}

}  // namespace

// Has three uses: a null section collects the names of all sections, a null key the key names of
// one section, and with both given the first matching value is fetched. The default applies only
// to the last use. A file that cannot be read returns 0 before the buffer is touched.
int readIniValue(const char* path, const char* section, const char* key, const char* defaultValue,
                 char* buffer, int size) {
  if (!path || !buffer || size < 1) return 0;
  StringList lines;
  if (!readFileLines(path, lines, false)) return 0;
  int written = 0;
  bool found = false;
  std::string current;
  for (int i = 0; i < lines.count() && !found; ++i) {
    IniLine line = classify(lines.at(i));
    if (line.kind == IniLine::kHeader) {
      current = line.name;
      if (!section) written += copyBounded(buffer + written, current.c_str(), size - written - 1);
    } else if (line.kind == IniLine::kKey && section && sameIgnoringCase(current, section)) {
      if (key) {
        if (sameIgnoringCase(line.name, key)) {
          written += copyBounded(buffer + written, line.value, size - written - 1);
          found = true;
        }
      } else {
        written += copyBounded(buffer + written, line.name.c_str(), size - written - 1);
      }
    }
  }
  if (section && key && !found && defaultValue)
    written += copyBounded(buffer + written, defaultValue, size - written - 1);
  buffer[written] = '\0';
  return written;
}

// Gives the raw text after the '=', blanks and quotes included. A null value pointer just tests
// for presence. Keys before the first header belong to the section with the empty name.
bool findIniValue(const char* path, const char* section, const char* key, std::string* value) {
  if (value) value->clear();
  if (!path || !section || !key) return false;
  StringList lines;
  if (!readFileLines(path, lines, false)) return false;
  std::string current;
  for (int i = 0; i < lines.count(); ++i) {
    IniLine line = classify(lines.at(i));
    if (line.kind == IniLine::kHeader) {
      current = line.name;
    } else if (line.kind == IniLine::kKey && sameIgnoringCase(current, section) &&
               sameIgnoringCase(line.name, key)) {
      if (value) value->assign(line.value);
      return true;
    }
  }
  return false;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimBlanks(const std::string& text, bool leading) {
  size_t from = 0, to = text.size();
  if (leading) {
    while (from < to && isBlank(text[from])) ++from;
  }
  while (to > from && isBlank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

}  // namespace

// Refines findIniValue by trimming blanks and removing one pair of quotes. The result tells
// whether the key exists, so a present but empty value gives true and the default is not used.
bool getPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                             std::string* value, const char* path) {
  std::string raw;
  const bool present = findIniValue(path, section, key, &raw);
  if (!value) return present;
  if (!present) {
    *value = trimBlanks(defaultValue ? defaultValue : "", false);
    return false;
  }
  *value = trimBlanks(raw, true);
  // Trimming came first, so blanks inside the quotes survive. The length test keeps a lone quote
  // from being taken as both ends of a pair.
  if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') &&
      value->back() == value->front()) {
    *value = value->substr(1, value->size() - 2);
  }
  return true;
}

// Sets a key, removes it when value is null, or removes the section when key is null. A missing
// file counts as empty, so setting a key can create it. With beforeKey, old lines of the key are
// removed and it is inserted anew in front of that key.
bool writeIniValue(const char* path, const char* section, const char* key, const char* value,
                   const char* beforeKey) {
  if (!path || !section) return false;
  StringList lines;
  if (!readFileLines(path, lines, true)) return false;

  std::string current, previous;
  // Index of the latest header or key line passed in the target section. A new key goes right
  // after it, ahead of trailing blank lines: for "[A]", "x=1", "", "[B]", the key y lands at index
  // 2.
  int insertAfter = 0;
  int beforeAt = -1;
  bool done = false;
  for (int i = 0; i < lines.count() && !done;) {
    IniLine line = classify(lines.at(i));
    if (line.kind == IniLine::kHeader) {
      // The old name must be saved first: a header is also the point where the section before it
      // ends.
      previous = current;
      current = line.name;
      if (!key) {
        if (sameIgnoringCase(current, section)) {
          lines.removeAt(i);  // the next line moved into its place
          continue;
        }
        insertAfter = i;
      } else if (!sameIgnoringCase(previous, section) || !value) {
        insertAfter = i;
      } else {
        // The target section ended without the key: add it at its end, or before beforeKey.
        int at = (beforeKey && beforeAt >= 0) ? beforeAt : insertAfter + 1;
        if (at > i) at = i;
        lines.insertAt(at, keyLine(key, value).c_str());
        done = true;
        continue;
      }
      ++i;
      continue;
    }
    // Comments, blank lines and unrecognized lines pass through untouched, even when their section
    // is being removed.
    if (line.kind != IniLine::kKey || !sameIgnoringCase(current, section)) {
      ++i;
      continue;
    }
    if (!key) {
      lines.removeAt(i);
      continue;
    }
    if (beforeKey && sameIgnoringCase(line.name, beforeKey)) {
      // Only remembers the place; the insertion waits until the section ends, since the old line
      // of the key may still follow.
      beforeAt = insertAfter = i;
      ++i;
      continue;
    }
    if (!sameIgnoringCase(line.name, key)) {
      insertAfter = i;
      ++i;
      continue;
    }
    if (!value || beforeKey) {
      lines.removeAt(i);
      // Plain removal ends with the first match. With beforeKey the scan goes on and takes out
      // further matches in the section too.
      if (!beforeKey) done = true;
      continue;
    }
    lines.replaceAt(i, keyLine(key, value).c_str());
    done = true;
  }
  // The file ended first: either the target section is the last one, or it does not exist and its
  // header is appended before the key.
  if (!done && key && value) {
    if (!sameIgnoringCase(current, section))
      lines.append(("[" + std::string(section) + "]").c_str());
    if (beforeKey && beforeAt >= 0) {
      lines.insertAt(beforeAt, keyLine(key, value).c_str());
    } else {
      lines.append(keyLine(key, value).c_str());
    }
  }

  FileReplacement file;
  if (!file.open(path, "wt")) return false;
  if (!lines.printLines(file.stream())) {
    // The reason of the write stays the last error.
    const unsigned code = plat::winErrorFromErrno(errno);
    // The code is taken before discard and set after it, because the cleanup may change the last
    // error.
    file.discard();
    plat::setLastError(code);
    return false;
  }
  return file.commit() == FileReplacement::kCommitted;
}

}  // namespace TUtils
