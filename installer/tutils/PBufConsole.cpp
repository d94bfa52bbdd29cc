/*
 * Keeps the newest log writes as variable-length entries in a fixed byte ring that iterators can
 * step through both ways. A write goes through append, which drops entries at the old end until
 * the new one fits in one piece at end_. Entries run from first_ to end_ or, once wrapped, from
 * first_ to wrapEnd_ and then from 0 to end_.
 */
#include "tutils/PBufConsole.h"

#include <cstring>
#include <mutex>

namespace {
// Header bytes of an entry: the tag -1 in three 7-bit groups, each with its top bit set.
const int kHeaderBytes = 3;
}  // namespace

PBufConsole::PBufConsole(int size)
    : buffer_(static_cast<size_t>(size > 0 ? size : 0), '\0'), size_(size > 0 ? size : 0) {
  lock_.initPlain();
}

PBufConsole::~PBufConsole() { lock_.destroy(); }

void PBufConsole::write(const char* text, int length) { append(text, length); }

void PBufConsole::dropOldest() {
  first_ += kHeaderBytes;
  while (first_ < size_ && buffer_[static_cast<size_t>(first_)] != '\0') ++first_;
  ++first_;
  // The dropped entry was the last one before the wrap, so the oldest is now at 0 and the data is
  // one run again.
  if (first_ == wrapEnd_) {
    wrapEnd_ = 0;
    first_ = 0;
  }
  if (first_ == end_) {
    wrapEnd_ = 0;
    end_ = 0;
    first_ = 0;
  }
  --count_;
}

void PBufConsole::store(const char* text, int n) {
  char* p = buffer_.data() + end_;
  p[0] = p[1] = p[2] = static_cast<char>(0xFF);
  for (int i = 0; i < n; ++i) {
    char c = text[i];
    // Read as signed, bytes from 0x80 are negative and become spaces too, so no text byte can look
    // like a header byte or the terminator.
    p[kHeaderBytes + i] = static_cast<signed char>(c) < 31 ? ' ' : c;
  }
  p[kHeaderBytes + n] = '\0';
  end_ += n + kHeaderBytes + 1;
  ++count_;
}

int PBufConsole::append(const char* text, int length) {
  char local[kBufConsoleEntryMax + 1];
  int limit = length > kBufConsoleEntryMax - 1 ? kBufConsoleEntryMax : (length < 0 ? 0 : length);
  int n = 0;
  if (text)
    while (n < limit && text[n] != '\0') {
      local[n] = text[n];
      ++n;
    }
  local[n] = '\0';
  int need = n + kHeaderBytes + 1;
  std::lock_guard<TUtils::CriticalSection> guard(lock_);
  // An entry this large would not fit even in an empty ring, and the loop below would never end.
  if (need >= size_) return 0;
  for (;;) {
    // Strict comparisons keep end_ from landing on first_ while entries exist, since equal offsets
    // mean an empty ring.
    if (first_ <= end_ && end_ + need < size_) break;
    if (first_ > end_ && end_ + need < first_) break;
    // Entries are not split: with size 100, end_ 95 and first_ 20, a need of 10 goes to offset 0
    // and wrapEnd_ becomes 95.
    if (first_ <= end_ && need < first_) {
      wrapEnd_ = end_;
      end_ = 0;
      break;
    }
    dropOldest();
  }
  store(local, n);
  return 1;
}

int PBufConsole::first(PConsoleIterator& it) {
  std::lock_guard<TUtils::CriticalSection> guard(lock_);
  it.position = first_;
  it.index = 0;
  it.owner = this;
  return it.position;
}

int PBufConsole::last(PConsoleIterator& it) {
  std::lock_guard<TUtils::CriticalSection> guard(lock_);
  it.position = end_;
  it.index = count_;
  it.owner = this;
  return it.position;
}

void PBufConsole::endIteration(PConsoleIterator&) {}

const char* PBufConsole::next(PConsoleIterator& it) {
  std::lock_guard<TUtils::CriticalSection> guard(lock_);
  if (it.position == end_ || it.position < 0 || it.position + kHeaderBytes >= size_) return nullptr;
  const char* text = buffer_.data() + it.position + kHeaderBytes;
  int pos = it.position + kHeaderBytes;
  while (pos < size_ && buffer_[static_cast<size_t>(pos)] != '\0') ++pos;
  ++pos;
  if (pos == wrapEnd_) pos = 0;
  it.position = pos;
  ++it.index;
  return text;
}

const char* PBufConsole::previous(PConsoleIterator& it) {
  std::lock_guard<TUtils::CriticalSection> guard(lock_);
  if (it.position == first_ || it.position < 0 || it.position > size_) return nullptr;
  if (it.position == 0) it.position = wrapEnd_;
  // The byte before the position is the previous entry's terminator, so the scan starts one
  // further back. With entries at 0 to 6 and 7 to 12, position 13 starts at 11, meets the zero at
  // 6 and gives 7.
  int pos = it.position - 2;
  while (pos > 0 && buffer_[static_cast<size_t>(pos)] != '\0') --pos;
  it.position = (pos >= 0 && buffer_[static_cast<size_t>(pos)] == '\0') ? pos + 1 : 0;
  --it.index;
  return buffer_.data() + it.position + kHeaderBytes;
}

bool PBufConsole::isFirst(const PConsoleIterator& it) {
  std::lock_guard<TUtils::CriticalSection> guard(lock_);
  return it.position == first_;
}

bool PBufConsole::isLast(const PConsoleIterator& it) {
  std::lock_guard<TUtils::CriticalSection> guard(lock_);
  return it.position == end_;
}

int PBufConsole::entryCount() const {
  std::lock_guard<TUtils::CriticalSection> guard(lock_);
  return count_;
}
