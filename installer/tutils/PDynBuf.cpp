/*
 * Growth copies the bytes into a new block and frees the old one, so pointers taken from data are
 * stale after any append that had to grow.
 */
#include "tutils/PDynBuf.h"

#include <cstring>

namespace {

// Slack added to every growth of the buffer.
const int kDynBufSlack = 2048;

}  // namespace

PDynBuf::~PDynBuf() { delete[] data; }

int PDynBuf::append(const char* bytes, int n) {
  if (n <= 0) return length;
  if (capacity < length + n) {
    // Appending 100 bytes to an empty buffer allocates 0 + 100 + 2048 = 2148 bytes.
    int grown = capacity + n + kDynBufSlack;
    char* fresh = new char[grown];
    if (data && capacity > 0) std::memcpy(fresh, data, static_cast<size_t>(capacity));
    delete[] data;
    data = fresh;
    capacity = grown;
  }
  std::memcpy(data + length, bytes, static_cast<size_t>(n));
  length += n;
  return length;
}
