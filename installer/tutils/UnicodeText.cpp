/*
 * Holds one text in UTF-8, UTF-16 or both, and makes the second form only when wide() or utf8()
 * asks for it. Each form has a pointer, which refers either to the caller's text or to the
 * object's own conversion, and a stored size that counts only for an owned one. Copying and moving
 * must therefore keep pointer, owner and size in step. The size and copy methods use whichever
 * form is present and leave the cache unchanged.
 */
#include "tutils/UnicodeText.h"

#include <cstring>
#include <string>
#include <utility>

namespace TUtils {

namespace {

int wideLength(const char16_t* s) {
  return static_cast<int>(std::char_traits<char16_t>::length(s));
}

}  // namespace

UnicodeText::UnicodeText(const char* utf8) : utf8_(utf8) {}

UnicodeText::UnicodeText(const char16_t* wide) : wide_(wide) {}

UnicodeText::UnicodeText(const CharString& text) : utf8_(text.text()) {}

UnicodeText::UnicodeText(const UnicodeText& other) { assign(other); }

UnicodeText::UnicodeText(UnicodeText&& other) noexcept { *this = std::move(other); }

UnicodeText& UnicodeText::operator=(UnicodeText&& other) noexcept {
  if (this == &other) return *this;
  // The form pointers may point into the owned conversions: they move together, and the other keeps
  // none of them.
  utf8_ = std::exchange(other.utf8_, nullptr);
  // Moving the owner hands over the same heap block, so the pointer taken above stays valid.
  ownedUtf8_ = std::move(other.ownedUtf8_);
  utf8Size_ = std::exchange(other.utf8Size_, 0);
  wide_ = std::exchange(other.wide_, nullptr);
  ownedWide_ = std::move(other.ownedWide_);
  wideSize_ = std::exchange(other.wideSize_, 0);
  return *this;
}

UnicodeText& UnicodeText::assign(const UnicodeText& other) {
  // Without this check the resets below would free the text about to be copied.
  if (this == &other) return *this;
  ownedUtf8_.reset();
  ownedWide_.reset();
  utf8Size_ = other.utf8Size_;
  wideSize_ = other.wideSize_;
  utf8_ = other.utf8_;
  wide_ = other.wide_;
  // The pointer copied above refers to the other's conversion here, so it is redirected to the
  // duplicate; otherwise it would dangle once the other is destroyed.
  if (other.ownedUtf8_) {
    ownedUtf8_.reset(new char[static_cast<std::size_t>(utf8Size_)]);
    std::memcpy(ownedUtf8_.get(), other.ownedUtf8_.get(), static_cast<std::size_t>(utf8Size_));
    utf8_ = ownedUtf8_.get();
  }
  if (other.ownedWide_) {
    ownedWide_.reset(new char16_t[static_cast<std::size_t>(wideSize_)]);
    std::memcpy(ownedWide_.get(), other.ownedWide_.get(),
                sizeof(char16_t) * static_cast<std::size_t>(wideSize_));
    wide_ = ownedWide_.get();
  }
  return *this;
}

// The first conversion call only counts, the second writes into n + 1 units so that the terminator
// fits. The cached members change although the method is const, so threads sharing an object need
// a lock of their own.
const char16_t* UnicodeText::wide() const {
  if (wide_ || !utf8_) return wide_;
  int n = utf8ToWide(utf8_, nullptr, 0);
  ownedWide_.reset(new char16_t[static_cast<std::size_t>(n) + 1]);
  utf8ToWide(utf8_, ownedWide_.get(), n + 1);
  wideSize_ = n + 1;
  wide_ = ownedWide_.get();
  return wide_;
}

const char* UnicodeText::utf8() const {
  if (utf8_ || !wide_) return utf8_;
  int n = wideToUtf8(wide_, nullptr, 0);
  ownedUtf8_.reset(new char[static_cast<std::size_t>(n) + 1]);
  wideToUtf8(wide_, ownedUtf8_.get(), n + 1);
  utf8Size_ = n + 1;
  utf8_ = ownedUtf8_.get();
  return utf8_;
}

int UnicodeText::utf8Size() const {
  // Stored sizes already include the terminator; the other branches add it, so "abc" gives 4.
  if (ownedUtf8_) return utf8Size_;
  if (utf8_) return static_cast<int>(std::strlen(utf8_)) + 1;
  if (wide_) return wideToUtf8(wide_, nullptr, 0) + 1;
  return 0;
}

int UnicodeText::wideSize() const {
  if (ownedWide_) return wideSize_;
  if (wide_) return wideLength(wide_) + 1;
  if (utf8_) return utf8ToWide(utf8_, nullptr, 0) + 1;
  return 0;
}

void UnicodeText::copyUtf8(char* buffer, int size) const {
  if (!buffer || size <= 0) return;
  if (utf8_) {
    std::strncpy(buffer, utf8_, static_cast<std::size_t>(size));
  } else if (wide_) {
    wideToUtf8(wide_, buffer, size);
  }
}

void UnicodeText::copyWide(char16_t* buffer, int size) const {
  if (!buffer || size <= 0) return;
  if (wide_) {
    // One index runs through both loops: "ab" into 4 units gives a, b, 0, 0, and into 2 units
    // gives no terminator.
    int i = 0;
    for (; i < size && wide_[i]; ++i) buffer[i] = wide_[i];
    for (; i < size; ++i) buffer[i] = 0;
  } else if (utf8_) {
    utf8ToWide(utf8_, buffer, size);
  }
}

CharString UnicodeText::toCharString() const {
  const char* t = utf8();
  return t ? CharString(t) : CharString();
}

}  // namespace TUtils
