/*
 * Checks PMemStream, which keeps its bytes in fixed-size blocks and gains blocks as the position
 * advances. The tests use block sizes of 3 to 5 so that short texts cross block boundaries, then
 * move the position and read back through readAll. Writing, reading and seeking share one
 * position, so the order of the calls in a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tutils/PBufStream.h"
#include "tutils/PMemStream.h"

namespace {

// Reads from the current position and trims the result to what came back. A short read is a
// success, so asking for 100 drains the stream, and at the end the result is empty.
std::string readAll(PStream& s, uint32_t n) {
  std::string out(n, '\0');
  uint32_t got = 0;
  EXPECT_EQ(s.read(&out[0], n, &got), 0);
  out.resize(got);
  return out;
}

TEST(TUtilsMemStream, BlocksGrowWithThePosition) {
  PMemStream s(4);
  EXPECT_EQ(s.blockCount(), 0);
  uint32_t n = 0;
  EXPECT_EQ(s.write("", 0, &n), 0);
  EXPECT_EQ(s.blockCount(), 0);
  EXPECT_EQ(s.write("abcdefgh", 8, &n), 0);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(s.blockCount(), 3);  // the write ended on a boundary: the third block is there, empty
  EXPECT_EQ(s.size(), 8);
  EXPECT_EQ(s.seek(8), 0);
  EXPECT_TRUE(s.atEnd());
  EXPECT_EQ(s.seek(9), -1);
  EXPECT_EQ(s.seek(-1), -1);
  EXPECT_EQ(s.seek(2), 0);
  EXPECT_EQ(readAll(s, 100), "cdefgh");
  EXPECT_EQ(readAll(s, 100), "");

  // Overwriting in the middle and past the end.
  EXPECT_EQ(s.seek(6), 0);
  // Starts at 6 of 8 bytes: "XY" replaces "gh" and "ZW" extends the stream to 10.
  EXPECT_EQ(s.write("XYZW", 4, &n), 0);
  EXPECT_EQ(s.size(), 10);
  EXPECT_EQ(s.seek(0), 0);
  EXPECT_EQ(readAll(s, 100), "abcdefXYZW");
  EXPECT_EQ(s.tell(), 10);
}

TEST(TUtilsMemStream, OpenTwiceFailsAndReopeningReadsFromTheStart) {
  PMemStream s(3);
  EXPECT_EQ(s.open(), 0);
  EXPECT_EQ(s.isOpen(), 1);
  EXPECT_EQ(s.open(), -1);
  s.writeText("hello world");
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(s.isOpen(), 0);
  EXPECT_EQ(s.open(), 0);
  EXPECT_EQ(s.tell(), 0);
  EXPECT_EQ(readAll(s, 5), "hello");
  EXPECT_EQ(s.truncate(), -1);
  EXPECT_EQ(s.flush(), 0);
}

TEST(TUtilsMemStream, SeekingFromTheEndAndByDistances) {
  PMemStream s(4);
  s.writeText("0123456789");
  EXPECT_EQ(s.seekFromEnd(3), 0);  // size - 3
  EXPECT_EQ(s.tell(), 7);
  EXPECT_EQ(readAll(s, 10), "789");
  EXPECT_EQ(s.seekFromEnd(0), 0);
  EXPECT_TRUE(s.atEnd());
  EXPECT_EQ(s.seekFromEnd(10), 0);
  EXPECT_EQ(s.tell(), 0);
  EXPECT_EQ(s.seekFromEnd(11), -1);
  EXPECT_EQ(s.seekFromEnd(-1), -1);
  // The two refused seeks left the position at 0, so +4 and -2 land on 2.
  EXPECT_EQ(s.seekBy(4), 0);
  EXPECT_EQ(s.seekBy(-2), 0);
  EXPECT_EQ(readAll(s, 3), "234");
  EXPECT_EQ(s.seekBy(-6), -1);
  // The position is 5 here, so adding INT64_MAX would overflow a signed 64-bit sum.
  EXPECT_EQ(s.seekBy(INT64_MAX), -1);
  EXPECT_EQ(s.seekBy(INT64_MIN), -1);
}

TEST(TUtilsMemStream, ResetAndWriteTo) {
  PMemStream s(5);
  std::string text(23, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i);
  s.writeText(text.c_str());
  char out[64] = {};
  PBufStream target;
  target.attach(out, sizeof out);
  EXPECT_EQ(s.writeTo(&target), 0);
  EXPECT_EQ(std::string(out), text);

  int blocks = s.blockCount();
  EXPECT_EQ(s.reset(false), 0);
  EXPECT_EQ(s.size(), 0);
  EXPECT_EQ(s.tell(), 0);
  EXPECT_EQ(s.blockCount(), blocks);  // kept for reuse
  s.writeText("new");
  EXPECT_EQ(s.seek(0), 0);
  EXPECT_EQ(readAll(s, 10), "new");
  EXPECT_EQ(s.reset(true), 0);
  EXPECT_EQ(s.blockCount(), 0);
  EXPECT_EQ(s.writeTo(&target), 0);
  s.writeText("again");
  EXPECT_EQ(s.seek(0), 0);
  EXPECT_EQ(readAll(s, 10), "again");

  PMemStream fallback(0);
  EXPECT_EQ(fallback.blockSize(), kMemStreamDefaultBlock);
}

}  // namespace
