// The Adler-32 of the stream writer's blocks equals zlib's, whatever the length, the alignment, the
// Adler-32 it continues from and however large the sums grow before they are reduced.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "PayloadTestSupport.h"
#include "actions/payload/FastAdler32.h"

namespace {

uint32_t zlibAdler(uint32_t adler, const unsigned char* bytes, size_t length) {
  return static_cast<uint32_t>(adler32(adler, bytes, static_cast<uInt>(length)));
}

TEST(ActionsFastAdler32, EqualsZlibsAdler32) {
  const std::vector<unsigned char> mixed = mixedBytes(1 << 20, 7);
  const std::vector<unsigned char> full(1 << 20, 0xff);
  struct Case {
    const char* name;
    const std::vector<unsigned char>* bytes;
    size_t offset;
    size_t length;
    uint32_t from;
  } cases[] = {
      {"nothing", &mixed, 0, 0, 1},
      {"fewer bytes than one vector", &mixed, 3, 31, 1},
      {"one vector and a tail", &mixed, 0, 33, 1},
      {"unaligned, across several runs between reductions", &mixed, 5, 20000, 1},
      {"a block of the stream", &mixed, 0, 262144, 1},
      {"continuing from another Adler-32", &mixed, 17, 100003, 0xfff0fff0},
      {"the largest bytes, where the sums grow fastest", &full, 0, full.size(), 1},
      {"the largest bytes from the largest Adler-32", &full, 1, 70001, 0xfff0fff0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned char* bytes = c.bytes->data() + c.offset;
    EXPECT_EQ(fastAdler32(c.from, bytes, c.length), zlibAdler(c.from, bytes, c.length));
  }
  // Every length up to a few runs, from every alignment of a vector.
  for (size_t length = 0; length < 12000; length += 37) {
    for (size_t offset = 0; offset < 32; offset += 7) {
      ASSERT_EQ(fastAdler32(1, mixed.data() + offset, length),
                zlibAdler(1, mixed.data() + offset, length))
          << length << " bytes at " << offset;
    }
  }
}

}  // namespace
