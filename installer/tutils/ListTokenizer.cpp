/*
 * Walks a borrowed list with a cursor, copying one item at a time into a reused string, so each
 * returned pointer is overwritten by the next item.
 */
#include "tutils/ListTokenizer.h"

#include "tutils/BoundedText.h"

namespace TUtils {

int ListTokenizer::start(const char* list) {
  text_ = list;
  cursor_ = 0;
  length_ = boundedLength(list, kMaxLength);
  return length_;
}

const char* ListTokenizer::first(const char* list) {
  start(list);
  return next();
}

const char* ListTokenizer::next() {
  if (!text_) return nullptr;
  while (cursor_ < length_) {
    int end = cursor_;
    while (end < length_ && text_[end] != ';') ++end;
    int itemLength = end - cursor_;
    int itemStart = cursor_;
    // Steps past the separator before the empty test, so "a;;b" gives "a" and "b" and the loop
    // always advances.
    cursor_ = end < length_ ? end + 1 : length_;
    if (itemLength == 0) continue;
    if (itemLength > kMaxItem) itemLength = kMaxItem;
    token_.assign(text_ + itemStart, static_cast<std::size_t>(itemLength));
    return token_.c_str();
  }
  return nullptr;
}

}  // namespace TUtils
