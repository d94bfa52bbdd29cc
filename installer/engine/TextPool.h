// Texts of many small records kept together: the file table of a script of tens of thousands of
// files would otherwise hold a block of its own for each of its texts, and a record of the size of
// several strings.
//
// A PooledText is a NUL-terminated text that lives in a TextPool (or the empty text, which needs
// none); it is copied as a pointer and stays valid while its pool lives. A pool only grows: its
// texts never move.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PooledText {
 public:
  PooledText() = default;

  const char* c_str() const { return text_; }
  operator const char*() const { return text_; }  // NOLINT: passed on as a C text
  std::string str() const { return text_; }
  std::string_view view() const { return text_; }
  int length() const { return static_cast<int>(view().size()); }
  bool empty() const { return *text_ == '\0'; }

 private:
  friend class TextPool;
  explicit PooledText(const char* text) : text_(text) {}

  const char* text_ = "";
};

class TextPool {
 public:
  TextPool() = default;
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;

  // A copy of the text cut to at most maxBytes bytes on a character boundary (as the records'
  // fixed fields cut it); a null or empty text is the empty text.
  PooledText store(const char* text, int maxBytes);
  PooledText store(std::string_view text, int maxBytes);
  // The text's last `length` bytes, which are a text of the pool themselves (length at most the
  // text's own).
  static PooledText tail(PooledText text, int length);

 private:
  static constexpr size_t kBlockBytes = size_t(64) << 10;

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;      // bytes used of the last block
  size_t capacity_ = 0;  // bytes of the last block
};
