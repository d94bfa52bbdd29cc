// Small readers of the install script's dialog elements, shared by the dialog parsers: attributes
// (names ignore ASCII case, as PXML compares them), decimal numbers read as strtol reads them, tag
// names and children in document order, and the alignment words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/DialogCodes.h"
#include "engine/ScriptWords.h"
#include "tutils/AsciiChars.h"
#include "tutils/PList.h"
#include "tutils/PXML.h"
#include "tutils/TextSplit.h"

namespace dialogscript {

// The lists of a dialog that Installer::readDialogElements fills from its element's children.
enum ElementList : unsigned {
  kListFields = 1u << 0,
  kListControls = 1u << 1,
  kListButtons = 1u << 2,
  kListTriggers = 1u << 3,
  kListAll = kListFields | kListControls | kListButtons | kListTriggers,
};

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

// The children of an element in document order, followed along the document's chain of children
// without making a list: dialogs are read child list by child list.
class ChildRange {
 public:
  class Iterator {
   public:
    Iterator(const PXML* script, int child) : script_(script), child_(child) {}
    int operator*() const { return child_; }
    Iterator& operator++() {
      child_ = script_->nextSibling(child_);
      return *this;
    }
    bool operator!=(const Iterator& other) const { return child_ != other.child_; }

   private:
    const PXML* script_;
    int child_;
  };

  ChildRange(const PXML& script, int parent)
      : script_(&script), first_(script.firstChild(parent)) {}
  Iterator begin() const { return Iterator(script_, first_); }
  Iterator end() const { return Iterator(script_, -1); }
  // The number of children.
  int size() const {
    int n = 0;
    for (int child = first_; child >= 0; child = script_->nextSibling(child)) ++n;
    return n;
  }

 private:
  const PXML* script_;
  int first_;
};

inline ChildRange childrenOf(const PXML& script, int parent) { return ChildRange(script, parent); }

// A fixed list of names (attribute names, tags; at most 32), indexed by their first letter with
// ASCII case folded, so that a name is compared only with those that start as it does.
template <size_t N>
class NameIndex {
  static_assert(N >= 1 && N <= 32, "a name's place is a bit of a 32-bit mask");

 public:
  explicit NameIndex(const char* const (&names)[N]) : names_(names) {
    for (size_t i = 0; i < N; ++i) byFirst_[letter(names[i][0])] |= uint32_t{1} << i;
  }

  // The place of the name equal to `name` ignoring ASCII case; N when none is.
  size_t find(const char* name) const {
    for (uint32_t places = byFirst_[letter(name[0])]; places != 0; places &= places - 1) {
      const size_t i = static_cast<size_t>(__builtin_ctz(places));
      if (TUtils::equalsIgnoreCase(name, names_[i])) return i;
    }
    return N;
  }

 private:
  static unsigned char letter(char c) { return static_cast<unsigned char>(TUtils::asciiLower(c)); }

  const char* const* names_;
  uint32_t byFirst_[256] = {};
};

// The values of a fixed list of attribute names on one element, found in one pass over its pairs:
// names compare ignoring ASCII case and of two pairs with one name the later wins, as
// PXML::getAttribute finds them. A value is null when the element has no such pair.
template <size_t N>
class AttributeValues {
 public:
  AttributeValues(const PXML& script, int element, const NameIndex<N>& names) {
    for (const char*& value : values_) value = nullptr;
    const PXMLAttributes* list = script.elementAt(element).attributes;
    if (!list) return;
    for (const PXMLAttribute& pair : list->pairs) {
      const size_t i = names.find(pair.name);
      if (i < N) values_[i] = pair.value;
    }
  }
  // The value of the name at `index` of the list.
  const char* operator[](size_t index) const { return values_[index]; }

 private:
  const char* values_[N];
};

// A decimal value as a 32-bit strtol reads it (see intAttribute); `absent` for null.
inline int intValue(const char* value, int absent) { return value ? readScriptInt(value) : absent; }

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
