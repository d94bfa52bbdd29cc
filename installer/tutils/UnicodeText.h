// Short-lived holder through which a UTF-8 text is handed to a UTF-16 interface, or a UTF-16 text
// taken back. It borrows the form it is made from (which must outlive it) and converts to the other
// form lazily, at most once, keeping the conversion until it is destroyed.
#pragma once

#include <memory>

#include "tutils/CharString.h"
#include "tutils/Utf8Convert.h"

namespace TUtils {

class UnicodeText {
 public:
  UnicodeText() = default;
  // Borrows a UTF-8 text (null allowed).
  explicit UnicodeText(const char* utf8);
  // Borrows a UTF-16 text (null allowed).
  explicit UnicodeText(const char16_t* wide);
  // Borrows the text of a CharString, which must outlive the object.
  explicit UnicodeText(const CharString& text);
  // Uses the same borrowed forms; owned conversions are duplicated.
  UnicodeText(const UnicodeText& other);
  // Takes over the other's forms; the other is left without text.
  UnicodeText(UnicodeText&& other) noexcept;
  UnicodeText& operator=(const UnicodeText& other) { return assign(other); }
  UnicodeText& operator=(UnicodeText&& other) noexcept;
  ~UnicodeText() = default;

  static UnicodeText fromUtf8(const char* utf8) { return UnicodeText(utf8); }
  static UnicodeText fromWide(const char16_t* wide) { return UnicodeText(wide); }
  static UnicodeText fromCharString(const CharString& text) { return UnicodeText(text); }

  UnicodeText& assign(const UnicodeText& other);

  // The UTF-16 form, converted from the UTF-8 form on first use; null when there is no text.
  const char16_t* wide() const;
  // The UTF-8 form, converted from the UTF-16 form on first use; null when there is no text.
  const char* utf8() const;
  // Bytes of the UTF-8 form with terminator (computed without converting); 0 without text.
  int utf8Size() const;
  // Units of the UTF-16 form with terminator (computed without converting); 0 without text.
  int wideSize() const;
  // Copies the UTF-8 form as strncpy does (at most size bytes, the rest of the buffer filled with
  // NULs, no terminator when the text has size bytes or more), or converts the UTF-16 form into the
  // buffer with wideToUtf8. Writes nothing when there is no text.
  void copyUtf8(char* buffer, int size) const;
  // The same for UTF-16 (as wcsncpy, or utf8ToWide).
  void copyWide(char16_t* buffer, int size) const;
  // The UTF-8 form as a new CharString; the null holder when there is no text.
  CharString toCharString() const;

 private:
  mutable const char* utf8_ = nullptr;
  mutable std::unique_ptr<char[]> ownedUtf8_;
  mutable int utf8Size_ = 0;
  mutable const char16_t* wide_ = nullptr;
  mutable std::unique_ptr<char16_t[]> ownedWide_;
  mutable int wideSize_ = 0;
};

}  // namespace TUtils
