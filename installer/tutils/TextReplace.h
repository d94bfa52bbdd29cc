// Replacing, escaping and environment references.
#pragma once

#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/StringRecords.h"

namespace TUtils {

// A match of a replacement key: where it starts in the searched text and which pair it belongs to.
struct TextMatch {
  const char* position = nullptr;
  int keyIndex = 0;
};

// Two ints; for replaceAll the key length and the value length of one pair.
struct IntPair {
  int first = 0;
  int second = 0;
};

// Replaces every occurrence of each pair's first text (key) by its second text (value) in one pass
// over the text: at each position the pairs are tried in list order, the first matching key wins
// and the scan goes on after it, so matches never overlap. Empty or null keys never match; a null
// value is empty. A null text gives the null holder.
CharString replaceAll(const char* text, const PArray<StringPair>& pairs);

// Replaces every occurrence of find, left to right, the search going on after each occurrence in
// the old text. Nothing happens for a null text or an empty find.
void replaceOccurrences(CharString& text, const CharString& find, const CharString& replacement);

// Upper bounds of expandEnvironmentReferences.
const int kMaxExpandedLength = 64 * 1024;
const int kMaxReferenceRepeats = 32;

// Replaces references "${name}" by the value of the environment variable (the empty text when it is
// not set), innermost references first, until none is left. A value that contains references is
// expanded in a later pass. The expansion stops, leaving the rest of the text as it stands, when
// the text would grow beyond kMaxExpandedLength bytes (or beyond its own length, when it was longer
// to begin with) or a reference is about to be expanded inside kMaxReferenceRepeats expansions of
// itself (a value that refers to itself, directly or through others); the result is then false, and
// a "WARNING: " line saying why goes to the debugger output and, when given, to `warning`. A
// reference that many values share is no loop: it is expanded in each of them.
bool expandEnvironmentReferences(CharString& text, CharString* warning = nullptr);

// The innermost reference: start = the first "${" of the text moved forward to the last "${" before
// the first "}" that follows it; end = that "}". True when both exist.
bool findInnermostReference(const char* text, const char** start, const char** end);

// In place within a buffer of `size` bytes: every occurrence of find is replaced, the rest of the
// text moving to make room or close the gap; text that would pass the buffer's last byte is cut
// there. The search goes on after each written replacement. Returns the number of replacements.
int replaceInBuffer(char* text, int size, const char* find, const char* replacement);

// A copy of the text with `escape` put before every c; a null text gives the empty text.
CharString escapeChar(const char* text, char c, char escape);

// In place: removes every escape byte followed by a byte of the set (a doubled escape in the set
// becomes one). Returns the number of removals, -1 for a null text or set.
int unescapeChars(char* text, char escape, const char* set);

}  // namespace TUtils

using TUtils::IntPair;
using TUtils::TextMatch;
