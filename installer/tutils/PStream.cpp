/*
 * Builds text, short-string and block-copy operations on the virtual read and write of a stream
 * kind. A short string is a 2-byte length followed by its bytes, so its writer and readers must
 * agree on that layout. Each operation starts at the stream's current position and moves it on,
 * also when it fails half way.
 */
#include "tutils/PStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

PStream::~PStream() = default;

int PStream::writeText(const char* text) {
  if (!text) return 0;
  uint32_t written = 0;
  return write(text, static_cast<uint32_t>(std::strlen(text)), &written);
}

int PStream::truncate() { return -1; }

int PStream::writeShortString(const void* bytes, uint32_t length, uint32_t* count) {
  if (count) *count = 0;
  // The payload is cut with the length, so that both agree: 65,537 becomes 1.
  uint16_t len16 = static_cast<uint16_t>(length);
  // Low byte first: 300 is written as 0x2C, 0x01.
  unsigned char head[2] = {static_cast<unsigned char>(len16 & 0xFF),
                           static_cast<unsigned char>(len16 >> 8)};
  uint32_t n = 0;
  int rc = write(head, 2, &n);
  if (rc != 0) return rc;
  if (n < 2) return -1;
  if (count) *count = 2;
  if (len16 == 0) return 0;
  uint32_t m = 0;
  rc = write(bytes, len16, &m);
  if (count) *count = m + 2;
  return rc;
}

namespace {

// Reads the 16-bit length: 0 and the length, an error as is, or -1 for fewer than 2 bytes.
int readLength(PStream& s, uint16_t* len) {
  unsigned char head[2] = {0, 0};
  uint32_t n = 0;
  int rc = s.read(head, 2, &n);
  if (rc != 0) return rc;
  if (n < 2) return -1;
  *len = static_cast<uint16_t>(head[0] | (head[1] << 8));
  return 0;
}

}  // namespace

int PStream::readShortString(void* buffer, uint16_t* length, uint32_t* count) {
  if (length) *length = 0;
  if (count) *count = 0;
  uint16_t len = 0;
  int rc = readLength(*this, &len);
  if (rc != 0) return rc;
  if (count) *count = 2;
  if (len == 0) return 0;
  uint32_t got = 0;
  rc = read(buffer, len, &got);
  if (count) *count = got + 2;
  // This is the stored length, even when fewer bytes came; count tells how many did.
  if (length) *length = len;
  return rc;
}

int PStream::readShortStringMax(void* buffer, uint16_t* bound, uint32_t* count) {
  if (count) *count = 0;
  uint16_t len = 0;
  int rc = readLength(*this, &len);
  if (rc != 0) return rc;
  if (count) *count = 2;
  if (len == 0) return 0;
  // A length equal to the bound is refused too, because the NUL needs a byte: a bound of 8 takes
  // at most 7 bytes.
  if (!bound || len >= *bound) return -1;
  uint32_t got = 0;
  rc = read(buffer, len, &got);
  static_cast<char*>(buffer)[len] = '\0';
  if (count) *count = got + 2;
  *bound = len;
  return rc;
}

int PStream::copyFrom(PStream* source, int64_t n, int64_t* read, int64_t* written, int block) {
  if (read) *read = 0;
  if (written) *written = 0;
  if (n < 1) return 0;
  if (!source) return -1;
  if (block < 1) block = kCopyBlockDefault;
  if (block > kCopyBlockMax) block = kCopyBlockMax;
  // A copy smaller than a block gets a buffer of just its size.
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(block, n)));
  int64_t remaining = n;
  for (;;) {
    uint32_t want =
        static_cast<uint32_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()), remaining));
    uint32_t got = 0;
    int rc = source->read(buffer.data(), want, &got);
    if (rc != 0) return rc;
    if (read) *read += got;
    if (got == 0) return 0;
    uint32_t put = 0;
    rc = this->write(buffer.data(), got, &put);
    if (written) *written += put;
    if (rc != 0) return rc;
    // A stream that takes less than it was given has lost the rest of the block.
    if (put < got) return -1;
    remaining -= put;
    // A short read counts as the end of the source. With 100,000 bytes and blocks of 32,768, three
    // full blocks are followed by one of 1,696.
    if (remaining <= 0 || got < want) return 0;
  }
}
