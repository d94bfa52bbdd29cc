#include "engine/TextPool.h"

#include <cstring>

#include "engine/TextCut.h"

PooledText TextPool::store(const char* text, int maxBytes) {
  return text ? store(std::string_view(text), maxBytes) : PooledText();
}

PooledText TextPool::store(std::string_view text, int maxBytes) {
  const size_t length = static_cast<size_t>(
      text.empty() ? 0 : cutLength(text.data(), static_cast<int>(text.size()), maxBytes));
  if (length == 0) return PooledText();
  if (capacity_ - used_ < length + 1) {
    // A text longer than a block gets a block of its own size; the rest of the last block is
    // left.
    const size_t bytes = length + 1 > kBlockBytes ? length + 1 : kBlockBytes;
    blocks_.emplace_back(new char[bytes]);
    used_ = 0;
    capacity_ = bytes;
  }
  char* place = blocks_.back().get() + used_;
  std::memcpy(place, text.data(), length);
  place[length] = '\0';
  used_ += length + 1;
  return PooledText(place);
}

PooledText TextPool::tail(PooledText text, int length) {
  const int own = text.length();
  return PooledText(text.c_str() + (length < own ? own - length : 0));
}
