// Reference-counted, copy-on-write narrow text (UTF-8 bytes) and its shared buffer.
//
// A CharString is one pointer to a CharStringBuf. The null holder (no buffer) is a state of its own
// and differs from the empty text "". Copies share one buffer until one of them changes it.
// Reference counts are plain integers: a text and every holder sharing its buffer belong to one
// thread at a time.
#pragma once

namespace TUtils {

// The shared buffer of a CharString: a heap block holding a NUL-terminated text, and the number of
// holders that share it. The size of the block is not stored; the text's length is found by its
// NUL.
struct CharStringBuf {
  char* data = nullptr;
  int refCount = 1;

  CharStringBuf() = default;
  CharStringBuf(const CharStringBuf&) = delete;
  CharStringBuf& operator=(const CharStringBuf&) = delete;

  // Size 0 frees the data (data becomes null); otherwise the block is reallocated to exactly `size`
  // bytes, keeping the old bytes that fit. Returns the new data pointer.
  virtual char* resize(int size);
  // Deletes the buffer object.
  virtual void destroy();

 protected:
  virtual ~CharStringBuf();
};

class CharString {
 public:
  // The null holder.
  CharString() = default;
  // Null text gives the null holder; otherwise a private copy of the text.
  CharString(const char* text);  // NOLINT: implicit on purpose, texts are passed as C strings
  // At most n characters of the text (fewer when its NUL comes first); null text or n <= 0: null.
  CharString(const char* text, int n);
  // Shares the other's buffer.
  CharString(const CharString& other);
  CharString(CharString&& other) noexcept;
  ~CharString();

  CharString& operator=(const CharString& other) {
    assignString(other);
    return *this;
  }
  CharString& operator=(CharString&& other) noexcept;
  CharString& operator=(const char* text) {
    assign(text);
    return *this;
  }

  // A text of n blanks; n = 0 gives the null holder.
  static CharString spaces(unsigned n);
  // A new holder sharing a, with b appended (a itself never changes); b null: the result shares a.
  static CharString concat(const CharString& a, const CharString& b);
  // A holder built from s1, then s2 appended; two null texts give the null holder.
  static CharString joined(const char* s1, const char* s2);
  // The three texts joined, in the same way.
  static CharString joined3(const char* s1, const char* s2, const char* s3);

  // Null text releases the buffer; the holder's own data pointer does nothing; otherwise a copy
  // (also of a text inside this holder's own buffer).
  CharString& assign(const char* text);
  // At most n characters of the text; null text or n = 0 makes the holder null.
  CharString& assignChars(const char* text, int n);
  // Shares the other's buffer (nothing when both already share one, or both are null).
  CharString& assignString(const CharString& other);

  // Appends a text; a null text does nothing, "" on a null holder gives the empty text.
  CharString& appendText(const char* text);
  // Appends the other's text (this holder itself included); a null other does nothing.
  CharString& appendString(const CharString& other);
  // Appends at most n characters; a null text does nothing; n = 0 on a null holder keeps it null.
  CharString& appendChars(const char* text, int n);

  // Copy-on-write step: afterwards the holder owns a buffer of exactly n + 1 bytes. With keep, the
  // old text is kept (cut to n characters); a buffer owned alone is resized in place whatever keep
  // says.
  CharString& reserve(int n, bool keep);
  // n <= 0 makes the holder null; a longer n is filled with `fill` (fill 0: the visible text does
  // not change and the new bytes are the caller's to write); a shorter n truncates.
  void resize(int n, char fill);
  // Gives the holder a private copy when its buffer is shared.
  void detach();

  // Writable data after a detach; null for a null holder.
  char* data();
  // Read-only text, possibly shared; null for a null holder.
  const char* text() const { return buf_ ? buf_->data : nullptr; }
  // Bytes before the NUL; 0 for a null holder.
  int length() const;
  bool isNull() const { return buf_ == nullptr; }
  bool isEmpty() const { return buf_ == nullptr || buf_->data == nullptr || buf_->data[0] == '\0'; }
  // Byte-wise equality; a null text equals only a null holder.
  bool equals(const char* text) const;

  // Number of holders sharing the buffer (0 for a null holder).
  int shareCount() const { return buf_ ? buf_->refCount : 0; }

 private:
  void release();
  static CharStringBuf* newBuffer(int size);

  CharStringBuf* buf_ = nullptr;
};

// A holder of at most `length` characters of the text whose buffer has room for `length` characters
// (and the NUL) even when the text is shorter, for the caller to write into through data(); a null
// text or a length of 0 or less gives the null holder.
CharString refStringFromBuffer(const char* text, int length);

}  // namespace TUtils

using TUtils::refStringFromBuffer;
