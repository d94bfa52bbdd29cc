/*
 * Assembles text in a single heap array that is replaced by a larger one as it fills. An append
 * measures its input, has growFor make room, then writes the bytes, advances the length and
 * restores the NUL. Growth frees the old array, so a pointer from text() does not outlive it, and
 * input that lies inside the builder's own storage needs care before growing. Capacity, length and
 * pointer describe the array together and are reset together when it is freed or moved away.
 */
#include "tutils/TextBuilder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tutils/BoundedText.h"
#include "tutils/NumberText.h"

namespace TUtils {

namespace {

const int64_t kMinBlockSize = 16;
const float kMaxGrowFactor = 1024.0f;

// Rounds up for n of 0 or more: with block 16, 16 stays 16 and 17 becomes 32.
int64_t roundUpToBlock(int64_t n, int64_t block) { return block * ((n + block - 1) / block); }

}  // namespace

TextBuilder::TextBuilder(int64_t blockSize, float growFactor) {
  setBlockSize(blockSize);
  setGrowFactor(growFactor);
}

TextBuilder::TextBuilder(const char* text, int64_t blockSize, float growFactor)
    : TextBuilder(blockSize, growFactor) {
  if (!text || !*text) return;
  int64_t n = static_cast<int64_t>(std::strlen(text));
  // Adding a whole block before dividing leaves room for the NUL: with block 16, 15 characters
  // take 16 bytes and 16 characters take 32.
  reallocate(blockSize_ * ((n + blockSize_) / blockSize_));
  std::memcpy(data_, text, static_cast<std::size_t>(n));
  length_ = n;
  data_[length_] = '\0';
}

TextBuilder::TextBuilder(const CharString& text, int64_t blockSize, float growFactor)
    : TextBuilder(text.text(), blockSize, growFactor) {}

TextBuilder::TextBuilder(const TextBuilder& other)
    : blockSize_(other.blockSize_), growFactor_(other.growFactor_) {
  copyStorageFrom(other);
}

TextBuilder::TextBuilder(TextBuilder&& other) noexcept
    : blockSize_(other.blockSize_),
      growFactor_(other.growFactor_),
      capacity_(other.capacity_),
      length_(other.length_),
      data_(other.data_) {
  // The source is left without storage, so its destructor frees nothing and it can be filled
  // again.
  other.data_ = nullptr;
  other.capacity_ = 0;
  other.length_ = 0;
}

TextBuilder::~TextBuilder() { freeStorage(); }

TextBuilder& TextBuilder::operator=(TextBuilder&& other) noexcept {
  // A move onto itself would otherwise free the bytes it is about to take.
  if (this == &other) return *this;
  freeStorage();
  blockSize_ = other.blockSize_;
  growFactor_ = other.growFactor_;
  capacity_ = other.capacity_;
  length_ = other.length_;
  data_ = other.data_;
  other.data_ = nullptr;
  other.capacity_ = 0;
  other.length_ = 0;
  return *this;
}

TextBuilder& TextBuilder::assign(const TextBuilder& other) {
  if (this == &other) return *this;
  freeStorage();
  // From a source without storage nothing is taken: this builder loses its text but keeps its own
  // block size and factor.
  if (other.data_) {
    blockSize_ = other.blockSize_;
    growFactor_ = other.growFactor_;
    copyStorageFrom(other);
  }
  return *this;
}

void TextBuilder::copyStorageFrom(const TextBuilder& other) {
  if (!other.data_) return;
  // Sized by the other's capacity, not its length, so the copy has at least the same room to
  // spare. The rounding matters when the block size was changed after that storage was made.
  reallocate(roundUpToBlock(other.capacity_, blockSize_));
  std::memcpy(data_, other.data_, static_cast<std::size_t>(other.length_));
  length_ = other.length_;
  data_[length_] = '\0';
}

void TextBuilder::freeStorage() {
  delete[] data_;
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

// Storage already there keeps its capacity; the new size counts from the next growth on.
int64_t TextBuilder::setBlockSize(int64_t n) {
  blockSize_ = n > kMinBlockSize ? n : kMinBlockSize;
  return blockSize_;
}

void TextBuilder::setGrowFactor(float factor) {
  growFactor_ = factor > 1.0f ? (factor < kMaxGrowFactor ? factor : kMaxGrowFactor) : 0.0f;
}

// The capacity must exceed length_, since the text and its NUL are written without a check. The
// members change only after the allocation, so a throwing new leaves the builder as it was.
void TextBuilder::reallocate(int64_t capacity) {
  char* fresh = new char[static_cast<std::size_t>(capacity)];
  if (data_) std::memcpy(fresh, data_, static_cast<std::size_t>(length_));
  fresh[length_] = '\0';
  delete[] data_;
  data_ = fresh;
  capacity_ = capacity;
}

// With block 16, factor 1.5 and capacity 64, g is 96: a request for 80 gets 96, one for 112 stays
// 112. Without storage the old capacity is 0 and the factor has no effect.
int64_t TextBuilder::withGrowFactor(int64_t n) const {
  if (growFactor_ > 1.0f) {
    auto g =
        static_cast<int64_t>(static_cast<double>(growFactor_) * static_cast<double>(capacity_));
    if (g > n) return roundUpToBlock(g, blockSize_);
  }
  return n;
}

void TextBuilder::growFor(int64_t k) {
  // The strict comparison keeps a byte for the NUL: at length 10 and capacity 16, 5 more bytes
  // fit, while 6 grow the storage to 32 with block 16 and no factor.
  if (data_ && length_ + k < capacity_) return;
  const int64_t b = blockSize_;
  reallocate(withGrowFactor(b * ((length_ + k + b) / b)));
}

// The caller must have made room with growFor, and bytes must not overlap the free space behind
// the text, as memcpy allows no overlap.
void TextBuilder::appendBytes(const char* bytes, int64_t n) {
  std::memcpy(data_ + length_, bytes, static_cast<std::size_t>(n));
  length_ += n;
  data_[length_] = '\0';
}

TextBuilder& TextBuilder::clear() {
  // One byte less than a block yields exactly one block: 16 * ((0 + 15 + 16) / 16) is 16.
  if (!data_) growFor(blockSize_ - 1);
  length_ = 0;
  data_[0] = '\0';
  return *this;
}

TextBuilder& TextBuilder::setLength(int64_t n) {
  // No byte is added for a NUL behind n, because the length is never raised here.
  if (n > capacity_ || (n > 0 && !data_)) {
    reallocate(withGrowFactor(roundUpToBlock(n, blockSize_)));
  }
  if (!data_) return *this;
  if (n >= 0) {
    if (n < length_) length_ = n;
  } else {
    // At length 10, -3 leaves 7 bytes and -10 leaves none.
    length_ = -n < length_ ? length_ + n : 0;
  }
  data_[length_] = '\0';
  return *this;
}

CharString TextBuilder::toCharString() const { return data_ ? CharString(data_) : CharString(); }

TextBuilder& TextBuilder::appendText(const char* text) {
  if (!text || !*text) return *this;
  if (data_ && text >= data_ && text < data_ + capacity_) {
    std::string copy(text);  // a text inside the storage would move with the growth
    return appendText(copy.c_str());
  }
  int64_t n = static_cast<int64_t>(std::strlen(text));
  growFor(n);
  appendBytes(text, n);
  return *this;
}

TextBuilder& TextBuilder::appendChars(const char* text, int n) {
  if (!text || !*text || n <= 0) return *this;
  int len = boundedLength(text, n);
  if (data_ && text >= data_ && text < data_ + capacity_) {
    std::string copy(text, static_cast<std::size_t>(len));
    return appendChars(copy.c_str(), n);
  }
  // Room is made for n although len bytes are copied, so a large n enlarges the storage even for a
  // short text.
  growFor(n);
  appendBytes(text, len);
  return *this;
}

TextBuilder& TextBuilder::appendString(const CharString& text) { return appendText(text.text()); }

TextBuilder& TextBuilder::appendChar(char c) {
  // A NUL in the middle would hide whatever is appended later from readers of text().
  if (c == '\0') return *this;
  growFor(1);
  appendBytes(&c, 1);
  return *this;
}

TextBuilder& TextBuilder::appendRepeated(char c, unsigned n) {
  if (c == '\0' || n == 0) return *this;
  growFor(n);
  std::memset(data_ + length_, c, n);
  length_ += n;
  data_[length_] = '\0';
  return *this;
}

TextBuilder& TextBuilder::appendBuilder(const TextBuilder& other) {
  if (!other.data_ || other.length_ == 0) return *this;
  int64_t k = other.length_;
  growFor(k);
  // After the growth, a builder appended to itself reads its own (moved) storage.
  appendBytes(&other == this ? data_ : other.data_, k);
  return *this;
}

TextBuilder& TextBuilder::appendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  appendFormatV(format, args);
  va_end(args);
  return *this;
}

TextBuilder& TextBuilder::appendFormatV(const char* format, va_list args) {
  if (!format || !*format) return *this;
  va_list measure;
  // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the real pass.
  // After that the caller can only end args.
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n < 0) return *this;
  // Formatted aside first: an argument may point into the storage that the growth replaces.
  std::vector<char> text(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  growFor(n);
  appendBytes(text.data(), n);
  return *this;
}

// The number as the conversion writes it into a buffer of Size bytes; growth is reckoned for the
// whole buffer, as the conversion may fill it.
template <std::size_t Size, typename V>
void TextBuilder::appendNumber(V value, int radix, char* (*convert)(V, char*, int, int)) {
  char buf[Size];
  convert(value, buf, radix, static_cast<int>(Size));
  // An empty builder with block 16 thus gets 48 bytes for appendInt(5): 16 * ((0 + 34 + 16) / 16).
  growFor(static_cast<int64_t>(Size));
  appendBytes(buf, static_cast<int64_t>(std::strlen(buf)));
}

TextBuilder& TextBuilder::appendInt(int value, int radix) {
  appendNumber<34>(value, radix, intToText);
  return *this;
}

TextBuilder& TextBuilder::appendUInt(unsigned value, int radix) {
  // Radix 2 is the longest case: 32 digits and the NUL make 33 bytes.
  appendNumber<33>(value, radix, uintToText);
  return *this;
}

TextBuilder& TextBuilder::appendInt64(int64_t value, int radix) {
  appendNumber<66>(value, radix, intToText64);
  return *this;
}

TextBuilder& TextBuilder::appendUInt64(uint64_t value, int radix) {
  appendNumber<65>(value, radix, uintToText64);
  return *this;
}

}  // namespace TUtils
