// A list of owned text lines: every entry is a separate NUL-terminated copy and is never absent
// (adding nothing stores the empty text).
#pragma once

#include <cstdio>

#include "tutils/PArray.h"

namespace TUtils {

class StringList {
 public:
  StringList();
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;
  ~StringList();

  // Frees every entry.
  void clear();
  int count() const { return lines_.count(); }
  // Entry i; the caller keeps 0 <= i < count.
  const char* at(int i) const { return lines_.at(i); }

  // Stores a copy at the end (null: the empty text) and returns it.
  const char* append(const char* text);
  // Stores a copy before entry `index` (count: at the end) and returns it; null for an index
  // outside 0..count.
  const char* insertAt(int index, const char* text);
  // Replaces entry `index` with a copy, freeing the old one; an index outside 0..count-1 is ignored
  // (null).
  const char* replaceAt(int index, const char* text);
  // Frees entry `index` and closes the gap; an index outside 0..count-1 is ignored.
  void removeAt(int index);

  // Replaces the content with the lines of the stream, each without its LF; lines of any length.
  // A null stream leaves the list empty. False when reading failed (the lines read so far stay).
  bool readLines(FILE* stream);
  // Writes each entry followed by "\n". False when a write failed.
  bool printLines(FILE* stream) const;

 private:
  PArray<char*> lines_;
};

}  // namespace TUtils
