/*
 * Pins what the bounded text helpers return and which bytes they leave behind when the room is
 * ample, too small, one or zero. A buffer filled with '#' beforehand shows whether a call wrote to
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tutils/BoundedText.h"

namespace {

TEST(TUtilsBoundedText, CopyBounded) {
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  // The count returned includes the terminator: size 3 takes 'h', 'e' and the NUL.
  EXPECT_EQ(TUtils::copyBounded(buf, "hello", 3), 3);
  EXPECT_STREQ(buf, "he");
  EXPECT_EQ(TUtils::copyBounded(buf, "hello", 1), 1);
  EXPECT_STREQ(buf, "");
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(TUtils::copyBounded(buf, "hello", 0), 0);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(TUtils::copyBounded(buf, "hello", 8), 6);
  EXPECT_STREQ(buf, "hello");
}

TEST(TUtilsBoundedText, AppendBounded) {
  char buf[4] = {'a', 'b', 'c', '\0'};
  // Only the old terminator's place is left, so the one byte counted is the NUL.
  EXPECT_EQ(appendBounded(buf, "xyz", 4), 1);
  EXPECT_STREQ(buf, "abc");

  char full[4] = {'a', 'b', 'c', 'd'};
  // No terminator lies within the four bytes, so there is no end to append at and nothing changes.
  EXPECT_EQ(appendBounded(full, "xyz", 4), 0);
  EXPECT_EQ(std::string(full, 4), "abcd");

  char room[8] = "ab";
  EXPECT_EQ(appendBounded(room, "cdefgh", 8), 6);
  EXPECT_STREQ(room, "abcdefg");
}

TEST(TUtilsBoundedText, LengthsAndSearches) {
  EXPECT_EQ(boundedLength("hello", 3), 3);
  EXPECT_EQ(boundedLength("hello", 10), 5);
  EXPECT_EQ(boundedLength("hello", 0), 0);
  EXPECT_EQ(boundedLength("hello", -4), 0);

  const char* s = "a/b/c";
  EXPECT_EQ(findFirstChar(s, '/'), s + 1);
  EXPECT_EQ(findLastChar(s, '/'), s + 3);
  EXPECT_EQ(findFirstChar(s, 'x'), nullptr);
  EXPECT_EQ(findFirstChar(s, 0), s + 5);
  EXPECT_EQ(findLastChar(s, 0), s + 5);

  char overlap[] = "abcdef";
  // Source and destination overlap: a plain forward byte copy would give "ababaf".
  moveBytes(overlap + 2, overlap, 3);
  EXPECT_STREQ(overlap, "ababcf");
}

TEST(TUtilsBoundedText, FormatTextReportsCuts) {
  char buf[6];
  EXPECT_EQ(TUtils::formatText(buf, 6, "%s", "hello"), 5);
  EXPECT_STREQ(buf, "hello");
  // An exact fill: the text needs all six bytes, so its last character gives way to the terminator.
  EXPECT_EQ(TUtils::formatText(buf, 6, "%s!", "hello"), -1);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(TUtils::formatText(buf, 6, "%d", 123456789), -1);
  EXPECT_STREQ(buf, "12345");

  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(TUtils::formatText(buf, 0, "%s", "x"), 0);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(TUtils::formatText(buf, 1, "%s", "x"), -1);
  EXPECT_STREQ(buf, "");
  // Zero here means an empty text that fitted, yet size 0 returns it too.
  EXPECT_EQ(TUtils::formatText(buf, 1, "%s", ""), 0);
}

}  // namespace
