/*
 * Presents several streams as one by mapping a single chain position onto them in list order.
 * Where a stream starts is not stored: read and size ask the streams for their sizes on each call,
 * so a stream that changes size shifts those after it. Seeking only moves the chain's position,
 * and read seeks the stream itself just before using it.
 */
#include "tutils/PChainStream.h"

namespace {

// A null stream or a negative size counts as empty.
int64_t sizeOf(PStream* s) {
  int64_t n = s ? s->size() : 0;
  return n > 0 ? n : 0;
}

}  // namespace

int PChainStream::addStream(PStream* stream) {
  streams_.append(stream);
  return 0;
}

int PChainStream::open() {
  position_ = 0;
  for (int i = streams_.count() - 1; i >= 0; --i) {
    int rc = streams_.at(i) ? streams_.at(i)->open() : 0;
    if (rc != 0) return rc;
  }
  // Counted only once every stream has opened without an error.
  ++openCount_;
  return 0;
}

int PChainStream::close() {
  for (int i = streams_.count() - 1; i >= 0; --i) {
    int rc = streams_.at(i) ? streams_.at(i)->close() : 0;
    if (rc != 0) return rc;
  }
  --openCount_;
  return 0;
}

int PChainStream::write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return 0;
}

int PChainStream::writeText(const char*) { return 0; }

int PChainStream::read(void* buffer, uint32_t count, uint32_t* got) {
  if (got) *got = 0;
  if (position_ < 0 || count == 0) return 0;
  char* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  int64_t start = 0;  // where the current stream begins in the chain
  for (int i = 0; i < streams_.count() && done < count; ++i) {
    PStream* s = streams_.at(i);
    int64_t n = sizeOf(s);
    // Null and empty streams are always passed over here, because the position is never below
    // start; s is therefore not null further down.
    if (position_ >= start + n) {
      start += n;
      continue;
    }
    // With sizes 10 and 5, position 8 and count 6, the first stream gives 2 bytes from its offset
    // 8 and the second 4 from its offset 0.
    int rc = s->seek(position_ - start);
    if (rc != 0) return rc;
    uint32_t want = count - done;
    if (static_cast<int64_t>(want) > start + n - position_)
      want = static_cast<uint32_t>(start + n - position_);
    uint32_t g = 0;
    rc = s->read(out + done, want, &g);
    if (rc != 0) return rc;
    done += g;
    position_ += g;
    if (got) *got = done;
    if (g < want) break;  // the stream ended before its size said
    start += n;
  }
  return 0;
}

int PChainStream::seek(int64_t position) {
  position_ = position;
  return 0;
}

int PChainStream::seekBy(int64_t distance) {
  int64_t p;
  // An overflowing sum is held at the end of the range it was heading for.
  if (__builtin_add_overflow(position_, distance, &p)) p = distance < 0 ? 0 : INT64_MAX;
  position_ = p < 0 ? 0 : p;
  return 0;
}

int PChainStream::seekFromEnd(int64_t distance) {
  int64_t total = size();
  if (distance < 0 || distance > total) return -1;
  position_ = total - distance - 1;
  return 0;
}

int64_t PChainStream::size() {
  int64_t total = 0;
  for (int i = 0; i < streams_.count(); ++i) total += sizeOf(streams_.at(i));
  return total;
}
