/*
 * Sets and shares record texts through CharString's own assign calls, member by member, so a
 * record keeps no ownership logic itself.
 */
#include "tutils/StringRecords.h"

namespace TUtils {

void StringPair::initEmpty() {
  first.assign(nullptr);
  second.assign(nullptr);
}

StringPair& StringPair::assign(const StringPair& other) {
  if (this == &other) return *this;
  first.assignString(other.first);
  second.assignString(other.second);
  return *this;
}

StringIntPair& StringIntPair::assign(const StringIntPair& other) {
  text.assignString(other.text);
  value = other.value;
  return *this;
}

}  // namespace TUtils
