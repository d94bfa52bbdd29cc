// Splitting and cutting texts. Bytes are compared, never characters.
#pragma once

#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/StringRecords.h"

namespace TUtils {

// One piece per stretch between separators; empty stretches give "" (a trailing separator adds a
// final empty piece). The array is emptied first. A null or empty text returns 0 and leaves out
// untouched.
int splitText(const char* text, char separator, PArray<CharString>& out);
// As splitText, each piece stored with its length.
int splitTextCounted(const char* text, char separator, PArray<StringIntPair>& out);
// Each maximal run of bytes not in the separator set; empty runs are skipped. A null or empty text
// or set returns 0 and leaves out untouched.
int splitAtChars(const char* text, const char* separators, PArray<CharString>& out);
// The texts before and after the first c: before is null when empty, after is "" when empty.
// Without c: (a copy of the text, null). A null or empty text or c = 0: both null.
StringPair splitAtChar(const char* text, char c);
// The span after the first open byte (the text's start without one) and before the last close byte
// (the text's end without one), cut to size - 1 bytes and terminated. False when the span ends
// before it starts, or for a null text or buffer or a size of 0.
bool copyTextBetween(const char* text, char open, char close, char* buffer, int size);
// The same span as a new text; the empty text when there is none.
CharString textBetween(const char* text, char open, char close);
// The part after the first start marker (from the start when the marker is null) up to the first
// end marker after it; null when a marker does not occur or nothing lies between. A null end marker
// takes the whole rest ("" when empty). A null text gives the null holder.
CharString textBetweenMarkers(const char* text, const char* startMarker, const char* endMarker);

}  // namespace TUtils
