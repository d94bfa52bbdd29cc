/*
 * Holds text in a counted buffer that copies share until one holder changes it. Assigning,
 * appending and resizing go through reserve, which leaves the holder with a buffer of its own and
 * room for the new length, and then write the bytes. Since reserve may move or free the old block,
 * the assign and append methods that take a raw pointer first check with pointsInto whether it
 * lies in their own buffer, and work from a temporary copy if it does. A buffer starts in
 * newBuffer with a count of 1 and ends in release, when its last holder lets go.
 */
#include "tutils/CharString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "tutils/BoundedText.h"

namespace TUtils {

namespace {

// True when p points into the block of `text` (its bytes and its NUL).
bool pointsInto(const char* p, const char* text) {
  if (!p || !text) return false;
  // Compared as integers, because ordering pointers into unrelated blocks with < or > has no
  // specified result.
  auto a = reinterpret_cast<std::uintptr_t>(p);
  auto b = reinterpret_cast<std::uintptr_t>(text);
  return a >= b && a <= b + std::strlen(text);
}

}  // namespace

// --- CharStringBuf -------------------------------------------------------------------------------

char* CharStringBuf::resize(int size) {
  if (size <= 0) {
    std::free(data);
    data = nullptr;
    return nullptr;
  }
  void* p = std::realloc(data, static_cast<std::size_t>(size));
  // A failed realloc leaves the old block valid, so data is overwritten only after this check and
  // the buffer still owns its text when the exception leaves.
  if (!p) throw std::bad_alloc();
  data = static_cast<char*>(p);
  return data;
}

void CharStringBuf::destroy() { delete this; }

CharStringBuf::~CharStringBuf() {
  std::free(data);
  data = nullptr;
  refCount = 0;
}

// --- CharString ----------------------------------------------------------------------------------

CharStringBuf* CharString::newBuffer(int size) {
  // The new count of 1 belongs to the caller. calloc zeroes the block, so a fresh buffer already
  // reads as the empty text before anything is copied in.
  auto* b = new CharStringBuf();
  b->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(size), 1));
  if (!b->data) {
    b->destroy();
    throw std::bad_alloc();
  }
  return b;
}

CharString::CharString(const char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text);
  buf_ = newBuffer(static_cast<int>(n + 1));
  std::memcpy(buf_->data, text, n + 1);
}

CharString::CharString(const char* text, int n) {
  if (!text || n <= 0) return;
  int len = boundedLength(text, n);
  buf_ = newBuffer(len + 1);
  std::memcpy(buf_->data, text, static_cast<std::size_t>(len));
  buf_->data[len] = '\0';
}

CharString::CharString(const CharString& other) : buf_(other.buf_) {
  if (buf_) ++buf_->refCount;
}

// Takes over the other's share, so the count stays the same and the source becomes a null holder.
CharString::CharString(CharString&& other) noexcept : buf_(other.buf_) { other.buf_ = nullptr; }

CharString::~CharString() { release(); }

CharString& CharString::operator=(CharString&& other) noexcept {
  if (this != &other) {
    release();
    buf_ = other.buf_;
    other.buf_ = nullptr;
  }
  return *this;
}

void CharString::release() {
  if (!buf_) return;
  // The holder is made null before the count drops, so it never points at a destroyed buffer. The
  // count is tested as it was before the decrement: 1 means this was the last holder.
  CharStringBuf* b = buf_;
  buf_ = nullptr;
  if (b->refCount-- == 1) b->destroy();
}

CharString CharString::spaces(unsigned n) {
  CharString s;
  if (n == 0) return s;
  s.reserve(static_cast<int>(n), false);
  std::memset(s.buf_->data, ' ', n);
  s.buf_->data[n] = '\0';
  return s;
}

CharString CharString::concat(const CharString& a, const CharString& b) {
  // Starts by sharing a's buffer; the append then finds a count of at least 2, and reserve moves r
  // to a fresh buffer while a's text stays untouched.
  CharString r(a);
  r.appendString(b);
  return r;
}

CharString CharString::joined(const char* s1, const char* s2) {
  CharString r(s1);
  r.appendText(s2);
  return r;
}

CharString CharString::joined3(const char* s1, const char* s2, const char* s3) {
  CharString r(s1);
  r.appendText(s2);
  r.appendText(s3);
  return r;
}

CharString& CharString::reserve(int n, bool keep) {
  if (n < 0) n = 0;
  if (!buf_) {
    buf_ = newBuffer(n + 1);
    return *this;
  }
  if (buf_->refCount >= 2) {
    // Other holders still read the old block, so it is left as it is and only this holder's share
    // is given up, after the text has been copied out.
    CharStringBuf* fresh = newBuffer(n + 1);
    if (keep && buf_->data) copyBounded(fresh->data, buf_->data, n + 1);
    release();
    buf_ = fresh;
    return *this;
  }
  buf_->resize(n + 1);
  // A block owned alone keeps its bytes; when it shrank below the old text, the cut text still
  // needs its terminator.
  buf_->data[n] = '\0';
  return *this;
}

CharString& CharString::assign(const char* text) {
  if (!text) {
    release();
    return *this;
  }
  if (buf_ && text == buf_->data) return *this;
  // The recursion ends after one step, because the temporary copy lies outside this buffer.
  if (buf_ && pointsInto(text, buf_->data)) {
    std::string copy(text);
    return assign(copy.c_str());
  }
  std::size_t n = std::strlen(text);
  reserve(static_cast<int>(n), false);
  std::memcpy(buf_->data, text, n + 1);
  return *this;
}

CharString& CharString::assignChars(const char* text, int n) {
  if (!text || n <= 0) {
    release();
    return *this;
  }
  if (buf_ && pointsInto(text, buf_->data)) {
    std::string copy(text, static_cast<std::size_t>(boundedLength(text, n)));
    return assignChars(copy.c_str(), n);
  }
  int len = boundedLength(text, n);
  // Room is made for n characters, not just len: "ab" with n = 5 gives a block of 6 bytes holding
  // a text of length 2.
  reserve(n, false);
  std::memcpy(buf_->data, text, static_cast<std::size_t>(len));
  buf_->data[len] = '\0';
  return *this;
}

CharString& CharString::assignString(const CharString& other) {
  if (buf_ == other.buf_) return *this;
  CharStringBuf* b = other.buf_;
  // The new share is counted before the old one is released, so the buffer being taken over is
  // held throughout.
  if (b) ++b->refCount;
  release();
  buf_ = b;
  return *this;
}

CharString& CharString::appendText(const char* text) {
  if (!text) return *this;
  if (!buf_) return assign(text);
  if (pointsInto(text, buf_->data)) {
    std::string copy(text);
    return appendText(copy.c_str());
  }
  int oldLen = length();
  int addLen = static_cast<int>(std::strlen(text));
  int n = oldLen + addLen;
  reserve(n, true);
  // The end is measured again in the block that reserve left. Appending "cd" to "ab" gives n = 4,
  // a block of 5 bytes and end = 2, so 3 bytes remain for "cd" and its NUL.
  int end = boundedLength(buf_->data, n + 1);
  copyBounded(buf_->data + end, text, n + 1 - end);
  return *this;
}

CharString& CharString::appendString(const CharString& other) {
  if (!other.buf_ || !other.buf_->data) return *this;
  // Holding a share of the other's buffer keeps its text alive while this buffer is replaced.
  CharString keep(other);
  return appendText(keep.text());
}

CharString& CharString::appendChars(const char* text, int n) {
  if (!text) return *this;
  if (n < 0) n = 0;
  if (!buf_) {
    if (n > 0) *this = CharString(text, n);
    return *this;
  }
  if (pointsInto(text, buf_->data)) {
    std::string copy(text, static_cast<std::size_t>(boundedLength(text, n)));
    return appendChars(copy.c_str(), n);
  }
  // Counts n in full even if the text is shorter: "xy" with n = 5 after "ab" gives total = 7, yet
  // only 2 bytes are copied and the NUL goes to index 4.
  int total = length() + n;
  reserve(total, true);
  int end = boundedLength(buf_->data, total + 1);
  int add = boundedLength(text, n);
  if (add > total - end) add = total - end;
  std::memcpy(buf_->data + end, text, static_cast<std::size_t>(add));
  buf_->data[end + add] = '\0';
  return *this;
}

void CharString::resize(int n, char fill) {
  if (n <= 0) {
    release();
    return;
  }
  int oldLen = length();
  // An unchanged length returns before reserve, so a shared buffer stays shared here.
  if (buf_ && n == oldLen) return;
  reserve(n, true);
  if (n > oldLen) {
    // With fill 0 the new bytes are zeroed: the visible text stays as it was.
    std::memset(buf_->data + oldLen, fill, static_cast<std::size_t>(n - oldLen));
  }
  buf_->data[n] = '\0';
}

void CharString::detach() {
  if (!buf_ || buf_->refCount < 2) return;
  const char* old = buf_->data ? buf_->data : "";
  int len = static_cast<int>(std::strlen(old));
  // The private copy is sized to the text alone, so spare room behind the NUL of a shared buffer
  // is not carried over. Call reserve before writing a longer text through data().
  CharStringBuf* fresh = newBuffer(len + 1);
  copyBounded(fresh->data, old, len + 1);
  release();
  buf_ = fresh;
}

char* CharString::data() {
  if (!buf_) return nullptr;
  detach();
  return buf_->data;
}

int CharString::length() const {
  if (!buf_ || !buf_->data) return 0;
  return static_cast<int>(std::strlen(buf_->data));
}

bool CharString::equals(const char* text) const {
  bool hasData = buf_ && buf_->data;
  if (!text) return !hasData;
  // A null holder differs even from "", which only a buffer holding the empty text equals.
  if (!hasData) return false;
  return std::strcmp(buf_->data, text) == 0;
}

CharString refStringFromBuffer(const char* text, int length) {
  CharString s;
  if (!text || length <= 0) return s;
  // Room for `length` characters even when the text is shorter: callers write into the buffer.
  s.reserve(length, false);
  int n = boundedLength(text, length);
  // The buffer was just made and has one holder, so data() does not detach and the full room of
  // length + 1 bytes remains.
  char* d = s.data();
  std::memcpy(d, text, static_cast<std::size_t>(n));
  d[n] = '\0';
  return s;
}

}  // namespace TUtils
