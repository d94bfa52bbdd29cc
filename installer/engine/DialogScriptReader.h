// Small readers of the install script's dialog elements, shared by the dialog parsers: attributes
// (names ignore ASCII case, as PXML compares them), decimal numbers read as strtol reads them, tag
// names and children in document order, and the alignment words.
#pragma once

#include <vector>

#include "engine/DialogCodes.h"
#include "engine/ScriptWords.h"
#include "tutils/AsciiChars.h"
#include "tutils/PList.h"
#include "tutils/PXML.h"
#include "tutils/TextSplit.h"

namespace dialogscript {

// The element's tag; null when it has none.
inline const char* tagOf(const PXML& script, int element) {
  const char* name = script.elementAt(element).name;
  return name && *name ? name : nullptr;
}

// True when the element's tag is the word, ASCII case ignored.
inline bool tagIs(const PXML& script, int element, const char* word) {
  const char* tag = tagOf(script, element);
  return tag && TUtils::equalsIgnoreCase(tag, word);
}

// The children of the element in document order. Each list is made with one allocation where it
// can: dialogs are read child list by child list, and growing small lists by a few slots at a
// time made several blocks for each.
inline std::vector<int> childrenOf(const PXML& script, int parent) {
  PList<int> list(32);
  script.getChildren(parent, list);
  return std::vector<int>(list.data(), list.data() + list.count());
}

// The first child whose tag is the word, ASCII case ignored; -1 when none.
inline int childNamed(const PXML& script, int parent, const char* word) {
  for (int child : childrenOf(script, parent)) {
    if (tagIs(script, child, word)) return child;
  }
  return -1;
}

// A decimal attribute as a 32-bit strtol reads it (0 for a text without digits, values beyond the
// 32-bit range saturated); `absent` when missing.
inline int intAttribute(const PXML& script, int element, const char* name, int absent) {
  const char* value = script.getAttribute(element, name);
  return value ? readScriptInt(value) : absent;
}

inline bool keywordIs(const char* value, const char* word) {
  return value && TUtils::equalsIgnoreCase(value, word);
}

// A word of a ';'-separated attribute and the bit it sets.
struct WordFlag {
  const char* word;
  unsigned flag;
};

// The bits of the words of a ';'-separated list (ASCII case ignored); other words add nothing.
template <size_t N>
unsigned wordFlags(const char* list, const WordFlag (&table)[N]) {
  unsigned flags = 0;
  if (!list) return flags;
  for (const char* word = list; *word;) {
    const char* end = word;
    while (*end && *end != ';') ++end;
    for (const WordFlag& entry : table) {
      if (TUtils::bytesEqualIgnoreCase(word, static_cast<int>(end - word), entry.word))
        flags |= entry.flag;
    }
    word = *end ? end + 1 : end;
  }
  return flags;
}

// HAlign: "left", "right" and, where allowed, "center"; 0 for anything else.
inline int horizontalAlignment(const char* value, bool centreAllowed) {
  if (keywordIs(value, "left")) return kAlignLeft;
  if (keywordIs(value, "right")) return kAlignRight;
  if (centreAllowed && keywordIs(value, "center")) return kAlignCenter;
  return kAlignNone;
}

// VAlign: "top", "bottom" and, where allowed, "center"; 0 for anything else.
inline int verticalAlignment(const char* value, bool centreAllowed) {
  if (keywordIs(value, "top")) return kAlignTop;
  if (keywordIs(value, "bottom")) return kAlignBottom;
  if (centreAllowed && keywordIs(value, "center")) return kAlignCenter;
  return kAlignNone;
}

}  // namespace dialogscript
