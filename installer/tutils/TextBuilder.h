// Growable text buffer in which longer texts and messages are assembled.
//
// The storage grows in blocks of the owner's block size (at least 16 bytes), optionally faster by a
// grow factor (above 1, at most 1024): an append of k bytes that would not fit with its NUL grows
// the capacity to the smallest multiple of the block size above length + k, or, when larger, to
// factor x old capacity rounded up to a block. The storage, once there, always holds the text and a
// NUL at position length.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "tutils/CharString.h"
#include "tutils/FormatAttr.h"

namespace TUtils {

class TextBuilder {
 public:
  // No storage; block size at least 16; factor kept when above 1 (at most 1024), else 0.
  explicit TextBuilder(int64_t blockSize = 1024, float growFactor = 0.0f);
  // As above; a non-empty text then gets storage of whole blocks holding a copy.
  TextBuilder(const char* text, int64_t blockSize, float growFactor = 0.0f);
  TextBuilder(const CharString& text, int64_t blockSize, float growFactor = 0.0f);
  // Same block size and factor; a copy of the other's bytes (NULs included) when it has storage.
  TextBuilder(const TextBuilder& other);
  TextBuilder(TextBuilder&& other) noexcept;
  ~TextBuilder();

  TextBuilder& operator=(const TextBuilder& other) { return assign(other); }
  TextBuilder& operator=(TextBuilder&& other) noexcept;
  // Frees the own storage; takes the other's block size, factor and bytes when it has storage.
  TextBuilder& assign(const TextBuilder& other);

  int64_t setBlockSize(int64_t n);
  int64_t blockSize() const { return blockSize_; }
  void setGrowFactor(float factor);
  float growFactor() const { return growFactor_; }

  // The text; null while the builder has no storage.
  const char* text() const { return data_; }
  int64_t length() const { return length_; }
  int64_t capacity() const { return capacity_; }

  // Empties the text; a builder without storage first gets exactly one block.
  TextBuilder& clear();
  // n >= 0 cuts the text to n bytes (a longer n leaves the length); n < 0 removes -n bytes from the
  // end (all when -n is not less than the length). An n beyond the capacity first grows the
  // storage.
  TextBuilder& setLength(int64_t n);
  // The text up to its first NUL as a new CharString; the null holder when there is no storage.
  CharString toCharString() const;

  // Calls a manipulator with the builder and returns its result.
  template <typename F>
  auto apply(F f) -> decltype(f(*this)) {
    return f(*this);
  }

  // Appends; each returns the builder and leaves a NUL behind the text. Null or empty inputs do
  // nothing.
  TextBuilder& appendText(const char* text);
  TextBuilder& appendChars(const char* text, int n);
  TextBuilder& appendString(const CharString& text);
  TextBuilder& appendChar(char c);
  TextBuilder& appendRepeated(char c, unsigned n);
  // The other's length bytes exactly; appending a builder to itself doubles its text.
  TextBuilder& appendBuilder(const TextBuilder& other);
  TextBuilder& appendFormat(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  TextBuilder& appendFormatV(const char* format, va_list args);
  // Numbers as intToText writes them (radix 2..16; a sign only in radix 10; another radix appends
  // nothing).
  TextBuilder& appendInt(int value, int radix = 10);
  TextBuilder& appendUInt(unsigned value, int radix = 10);
  TextBuilder& appendInt64(int64_t value, int radix = 10);
  TextBuilder& appendUInt64(uint64_t value, int radix = 10);

 private:
  // Makes room for k more bytes by the growth rule.
  void growFor(int64_t k);
  // A new capacity of n bytes (a multiple of the block size), raised to factor x the old capacity
  // (rounded up to a block) when a grow factor is set and that is larger.
  int64_t withGrowFactor(int64_t n) const;
  void reallocate(int64_t capacity);
  void appendBytes(const char* bytes, int64_t n);
  template <std::size_t Size, typename V>
  void appendNumber(V value, int radix, char* (*convert)(V, char*, int, int));
  void copyStorageFrom(const TextBuilder& other);
  void freeStorage();

  int64_t blockSize_ = 16;
  float growFactor_ = 0.0f;
  int64_t capacity_ = 0;
  int64_t length_ = 0;
  char* data_ = nullptr;
};

}  // namespace TUtils
