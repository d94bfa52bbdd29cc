// A text field of fixed byte capacity, as the engine's records hold them.
//
// FixedText<Size> stands for a buffer of Size bytes: it holds at most Size - 1 bytes of text (the
// last byte being the NUL). Every store cuts a longer text on a character boundary (TextCut.h); a
// null text stores the empty text. The capacity is part of the records' behaviour: copies between
// fields of different sizes cut again.
#pragma once

#include <string>

#include "engine/TextCut.h"
#include "tutils/PathText.h"

template <int Size>
class FixedText {
  static_assert(Size >= 1, "a fixed text holds at least its NUL");

 public:
  static constexpr int kSize = Size;
  static constexpr int kMaxLength = Size - 1;

  FixedText() = default;
  // NOLINTNEXTLINE: records are filled from C texts; the text is made once, at its cut length
  FixedText(const char* text)
      : text_(text ? text : "", text ? static_cast<size_t>(cutLength(text, kMaxLength)) : 0) {}
  template <int Other>
  FixedText(const FixedText<Other>& other) {  // NOLINT: copies between capacities cut
    assign(other.c_str());
  }

  FixedText& operator=(const char* text) {
    assign(text);
    return *this;
  }
  FixedText& operator=(const std::string& text) {
    text_.assign(
        text, 0,
        static_cast<size_t>(cutLength(text.c_str(), static_cast<int>(text.size()), kMaxLength)));
    return *this;
  }
  template <int Other>
  FixedText& operator=(const FixedText<Other>& other) {
    assign(other.c_str());
    return *this;
  }

  // Stores in place: the field's own storage is reused when the text fits it.
  void assign(const char* text) {
    if (!text) {
      text_.clear();
      return;
    }
    text_.assign(text, static_cast<size_t>(cutLength(text, kMaxLength)));
  }
  void clear() { text_.clear(); }

  const char* c_str() const { return text_.c_str(); }
  operator const char*() const { return text_.c_str(); }  // NOLINT: passed on as a C text
  const std::string& str() const { return text_; }
  int length() const { return static_cast<int>(text_.size()); }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

// The capacities the engine's records use.
using NameText = FixedText<200>;                      // names and labels: 199 bytes
using ConditionText = FixedText<512>;                 // conditions and most dialog texts: 511 bytes
using LongText = FixedText<1024>;                     // variable names, trigger texts: 1023 bytes
using PathText = FixedText<TUtils::kPathBufferSize>;  // paths, variable values, report lines
