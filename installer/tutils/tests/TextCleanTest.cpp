/*
 * Checks functions that clean text in place and small tests on bytes and byte sets. The cleaning
 * functions only drop bytes, so each table row copies its text into a std::string, lets the
 * function shorten it there and compares both the returned count and the remaining text. Rows for
 * null and empty input fix return values that differ between the functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "tutils/CharChecks.h"
#include "tutils/TextClean.h"

namespace {

TEST(TUtilsTextClean, RemoveChar) {
  struct Case {
    const char* text;
    char c;
    int n;
    int removed;
    const char* result;
  };
  // The count limits removals from the left: 2 takes the first two dashes, -1 takes all of them
  // and 0 none.
  const Case cases[] = {
      {"a-b-c-d", '-', 1, 1, "ab-c-d"}, {"a-b-c-d", '-', 2, 2, "abc-d"},
      {"a-b-c-d", '-', -1, 3, "abcd"},  {"a-b-c-d", '-', 0, 0, "a-b-c-d"},
      {"abc", 'x', -1, 0, "abc"},       {"---", '-', -1, 3, ""},
  };
  for (const Case& c : cases) {
    std::string buf(c.text);
    EXPECT_EQ(TUtils::removeChar(&buf[0], c.c, c.n), c.removed) << c.text << " n=" << c.n;
    // The function moves the closing NUL but the std::string keeps its old size, so the result is
    // read through c_str().
    EXPECT_STREQ(buf.c_str(), c.result) << c.text << " n=" << c.n;
  }
  EXPECT_EQ(TUtils::removeChar(nullptr, '-', 1), -1);
}

TEST(TUtilsTextClean, TrimSpaces) {
  struct Case {
    const char* text;
    int removed;
    const char* result;
  };
  // The count adds both ends: " \t a b \r\n" loses three bytes in front and three behind, and the
  // blank between the words stays.
  const Case cases[] = {
      {"   ", 3, ""}, {" \t a b \r\n", 6, "a b"}, {"ab", 0, "ab"}, {"\v\fx", 2, "x"}, {"", 0, ""}};
  for (const Case& c : cases) {
    std::string buf(c.text);
    EXPECT_EQ(TUtils::trimSpaces(&buf[0]), c.removed) << '"' << c.text << '"';
    EXPECT_STREQ(buf.c_str(), c.result);
  }
  EXPECT_EQ(TUtils::trimSpaces(nullptr), 0);
}

TEST(TUtilsTextClean, SqueezeChars) {
  struct Case {
    const char* text;
    char c;
    const char* set;
    int direction;
    int dropped;
    const char* result;
  };
  const Case cases[] = {
      {"a\\\\\\b", '\\', nullptr, 0, 2, "a\\b"},
      {"c:\\\\dir\\\\\\x", '\\', nullptr, 1, 3, "c:\\dir\\x"},
      {"a  \\ b \t\\c", '\\', " \t", 1, 4, "a\\ b\\c"},  // white space before each backslash
      {"a\\  b\\\tc", '\\', " \t", 0, 3, "a\\b\\c"},     // white space after each backslash
      {"aaabccd", '\0', nullptr, 0, 3, "abcd"},          // runs of equal bytes shrink to one
      {"xx  y", '\0', " ", 0, 3, "xy"},
      {"x y", '\0', " ", 0, 0, "x y"},
      {"abc", '\\', nullptr, 0, 0, "abc"},
  };
  for (const Case& c : cases) {
    std::string buf(c.text);
    EXPECT_EQ(TUtils::squeezeChars(&buf[0], c.c, c.set, c.direction), c.dropped) << c.text;
    EXPECT_STREQ(buf.c_str(), c.result) << c.text;
  }
  char empty[1] = "";
  // Empty text gives -1 just as null does, unlike trimSpaces, which returns 0 for both.
  EXPECT_EQ(TUtils::squeezeChars(empty, '\\', nullptr, 0), -1);
  EXPECT_EQ(TUtils::squeezeChars(nullptr, '\\', nullptr, 0), -1);
}

TEST(TUtilsCharChecks, CharSetTest) {
  struct Case {
    const char* a;
    const char* b;
    int mode;
    bool expected;
  };
  // Mode 0 asks whether the texts share a byte, mode 1 whether all of b occurs in a, mode 2
  // whether they share none. An empty b fails mode 1 and passes mode 2, a null a counts as having
  // no bytes, and mode 3 is false.
  const Case cases[] = {
      {"abc", "xc", 0, true},   {"abc", "xy", 0, false}, {"abc", "ca", 1, true},
      {"abc", "cx", 1, false},  {"abc", "xy", 2, true},  {"abc", "xb", 2, false},
      {"abc", "a", 3, false},   {"abc", "", 1, false},   {"abc", "", 2, true},
      {nullptr, "a", 0, false}, {nullptr, "a", 2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TUtils::charSetTest(c.a, c.b, c.mode), c.expected)
        << (c.a ? c.a : "null") << " / " << c.b << " mode " << c.mode;
  }
}

TEST(TUtilsCharChecks, CharInSet) {
  EXPECT_TRUE(TUtils::charInSet('b', "abc", 3));
  EXPECT_FALSE(TUtils::charInSet('c', "abc", 2));
  // A NUL is found even in a set of length 0.
  EXPECT_TRUE(TUtils::charInSet('\0', "abc", 0));
  const char padded[10] = "ab";  // the rest of the ten bytes are NULs
  EXPECT_FALSE(TUtils::charInSet('z', padded, 10));
  EXPECT_FALSE(TUtils::charInSet('a', nullptr, 3));
  // A NUL among the first n bytes is one of them, not the set's end.
  const char withNul[] = {'\0', 'c', 'a'};
  EXPECT_FALSE(TUtils::charInSet('c', withNul, 1));
  EXPECT_TRUE(TUtils::charInSet('c', withNul, 2));
  EXPECT_TRUE(TUtils::charInSet('a', withNul, 3));
}

TEST(TUtilsCharChecks, Utf8SequenceLength) {
  struct Case {
    const char* text;
    int length;
  };
  // The length comes from the lead byte and is given only if the continuation bytes follow: E2 82
  // is cut short and E2 41 AC has a wrong second byte, so both give 0. The value encoded is not
  // looked at, so the overlong form C0 AF counts as 2.
  const Case cases[] = {
      {"A", 1},
      {"\xC3\xA9", 2},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xE2\x82", 0},
      {"\x80", 0},
      {"\xF8\x88\x80\x80\x80", 0},
      {"\xC0\xAF", 2},
      {"\xE2\x41\xAC", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TUtils::utf8SequenceLength(c.text), c.length);
  EXPECT_EQ(TUtils::utf8SequenceLength(nullptr), 0);
}

}  // namespace
