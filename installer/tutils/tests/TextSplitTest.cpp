/*
 * Checks how the TUtils splitting functions treat empty pieces, missing separators and null input.
 * Most results are turned into one string by show and joinPieces, so a single comparison covers
 * the order, number and content of the pieces. Some tests put an entry into the output list first,
 * because whether a call replaces or keeps the old content is part of the behaviour they fix.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tutils/TextSplit.h"

using TUtils::CharString;

namespace {

// Keeps null apart from empty: a null string gives "<null>", an empty one "[]". The null test
// comes first because a std::string must not be built from a null pointer.
std::string show(const CharString& s) {
  return s.isNull() ? "<null>" : "[" + std::string(s.text()) + "]";
}

std::string joinPieces(const PArray<CharString>& a) {
  std::string out;
  for (const CharString& s : a) out += show(s);
  return out;
}

TEST(TUtilsTextSplit, SplitText) {
  struct Case {
    const char* text;
    int count;
    const char* pieces;
  };
  const Case cases[] = {
      {"a,b", 2, "[a][b]"}, {"a,,b", 3, "[a][][b]"}, {",a", 2, "[][a]"},
      {"a,", 2, "[a][]"},   {",", 2, "[][]"},        {"abc", 1, "[abc]"},
  };
  for (const Case& c : cases) {
    PArray<CharString> out(100);
    // This entry must be gone after the call: "a,b" has to give "[a][b]", not "[old][a][b]".
    out.append(CharString("old"));
    EXPECT_EQ(TUtils::splitText(c.text, ',', out), c.count) << c.text;
    EXPECT_EQ(joinPieces(out), c.pieces) << c.text;
  }
  PArray<CharString> untouched(100);
  untouched.append(CharString("keep"));
  // Empty or null text yields no pieces and leaves the list as it was, whereas "," yields two
  // empty pieces.
  EXPECT_EQ(TUtils::splitText("", ',', untouched), 0);
  EXPECT_EQ(TUtils::splitText(nullptr, ',', untouched), 0);
  EXPECT_EQ(joinPieces(untouched), "[keep]");
}

TEST(TUtilsTextSplit, SplitTextCounted) {
  PArray<StringIntPair> out(100);
  EXPECT_EQ(TUtils::splitTextCounted("ab;;cde", ';', out), 3);
  EXPECT_STREQ(out.at(0).text.text(), "ab");
  // The value is the length of the piece: 2 for "ab", 0 for the empty middle piece, 3 for "cde".
  EXPECT_EQ(out.at(0).value, 2);
  EXPECT_STREQ(out.at(1).text.text(), "");
  EXPECT_EQ(out.at(1).value, 0);
  EXPECT_EQ(out.at(2).value, 3);
}

TEST(TUtilsTextSplit, SplitAtChars) {
  PArray<CharString> out(100);
  EXPECT_EQ(TUtils::splitAtChars(";a;;b;", ";", out), 2);
  EXPECT_EQ(joinPieces(out), "[a][b]");
  EXPECT_EQ(TUtils::splitAtChars("x y\tz", " \t", out), 3);
  EXPECT_EQ(joinPieces(out), "[x][y][z]");
  // Text made only of separators still clears the list, which held x, y and z. With no separators
  // given, as below, the list is kept.
  EXPECT_EQ(TUtils::splitAtChars(";;;", ";", out), 0);
  EXPECT_EQ(out.count(), 0);
  out.append(CharString("keep"));
  EXPECT_EQ(TUtils::splitAtChars("abc", "", out), 0);
  EXPECT_EQ(TUtils::splitAtChars("abc", nullptr, out), 0);
  EXPECT_EQ(joinPieces(out), "[keep]");
}

TEST(TUtilsTextSplit, SplitAtChar) {
  struct Case {
    const char* text;
    char c;
    const char* first;
    const char* second;
  };
  // Only the first separator splits, so "a:b:c" gives "a" and "b:c". An empty first half becomes
  // null, but an empty second half stays an empty string, which tells "k:" from "kv".
  const Case cases[] = {
      {"k:v", ':', "[k]", "[v]"},         {":v", ':', "<null>", "[v]"},
      {"k:", ':', "[k]", "[]"},           {"kv", ':', "[kv]", "<null>"},
      {"a:b:c", ':', "[a]", "[b:c]"},     {"", ':', "<null>", "<null>"},
      {nullptr, ':', "<null>", "<null>"}, {"abc", '\0', "<null>", "<null>"},
  };
  for (const Case& c : cases) {
    StringPair p = TUtils::splitAtChar(c.text, c.c);
    EXPECT_EQ(show(p.first), c.first) << (c.text ? c.text : "null");
    EXPECT_EQ(show(p.second), c.second) << (c.text ? c.text : "null");
  }
}

TEST(TUtilsTextSplit, TextBetween) {
  char buf[16];
  // The text runs from the first opening to the last closing character, so inner brackets stay.
  EXPECT_TRUE(TUtils::copyTextBetween("f(a(b)c)", '(', ')', buf, sizeof buf));
  EXPECT_STREQ(buf, "a(b)c");
  EXPECT_TRUE(TUtils::copyTextBetween("x|ab|cd|y", '|', '|', buf, sizeof buf));
  EXPECT_STREQ(buf, "ab|cd");
  EXPECT_TRUE(TUtils::copyTextBetween("no brackets", '(', ')', buf, sizeof buf));
  EXPECT_STREQ(buf, "no brackets");
  // Four bytes hold three characters and the terminator; cutting the text short still counts as
  // success.
  EXPECT_TRUE(TUtils::copyTextBetween("(abcdef)", '(', ')', buf, 4));
  EXPECT_STREQ(buf, "abc");
  std::strcpy(buf, "unchanged");
  EXPECT_FALSE(TUtils::copyTextBetween("a)b(c", '(', ')', buf, sizeof buf));
  EXPECT_STREQ(buf, "unchanged");
  EXPECT_FALSE(TUtils::copyTextBetween(nullptr, '(', ')', buf, sizeof buf));
  EXPECT_FALSE(TUtils::copyTextBetween("x", '(', ')', buf, 0));

  EXPECT_EQ(show(TUtils::textBetween("f(a(b)c)", '(', ')')), "[a(b)c]");
  EXPECT_EQ(show(TUtils::textBetween("a)b(c", '(', ')')), "[]");
  EXPECT_EQ(show(TUtils::textBetween(nullptr, '(', ')')), "[]");
  EXPECT_EQ(show(TUtils::textBetween("()", '(', ')')), "[]");
}

TEST(TUtilsTextSplit, TextBetweenMarkers) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    const char* expected;
  };
  // A null start marker means from the beginning, a null end marker up to the end. With both
  // markers given, nothing between them yields null, not an empty string.
  const Case cases[] = {
      {"<b>bold</b>", "<b>", "</b>", "[bold]"},      {"<b>bold</b>", nullptr, "</b>", "[<b>bold]"},
      {"<b>bold</b>", "<b>", nullptr, "[bold</b>]"}, {"<b>", "<b>", nullptr, "[]"},
      {"<b></b>", "<b>", "</b>", "<null>"},          {"<b>bold", "<b>", "</b>", "<null>"},
      {"bold</b>", "<b>", "</b>", "<null>"},         {nullptr, "<b>", "</b>", "<null>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(TUtils::textBetweenMarkers(c.text, c.start, c.end)), c.expected)
        << (c.text ? c.text : "null");
  }
}

}  // namespace
