// Strict UTF-8 reading and the terminal columns of text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tutils/TerminalColumns.h"
#include "tutils/Utf8Decode.h"

namespace {

// The id becomes part of the test's name, so it must be unique and made of letters and digits.
struct DecodeCase {
  const char* id;
  std::string bytes;
  int length;          // 0: no valid character starts there
  unsigned codePoint;  // when length > 0
};

// GoogleTest finds this by argument-dependent lookup and prints the id instead of the raw bytes of
// the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.id; }

class TUtilsUtf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TUtilsUtf8Decode, ReadsOnlyWhatUtf8Allows) {
  const DecodeCase& c = GetParam();
  // Lies above 0x10FFFF, so no decoded character can be mistaken for the untouched value.
  unsigned codePoint = 0xFFFFFFFF;
  EXPECT_EQ(TUtils::utf8Decode(c.bytes.data(), c.bytes.size(), &codePoint), c.length);
  if (c.length > 0) {
    EXPECT_EQ(codePoint, c.codePoint);
  } else {
    EXPECT_EQ(codePoint, 0xFFFFFFFF) << "untouched when nothing is read";
  }
}

// The limits are tested from both sides. E0 A0 80 is 0x20 << 6 = 0x800, the first value that needs
// three bytes; E0 9F BF would be 0x7FF, which fits into two, so it is refused. The NUL case is
// built with an explicit count because a literal would give an empty string.
const DecodeCase kDecodeCases[] = {
    {"Ascii", "A", 1, 0x41},
    {"Nul", std::string(1, '\0'), 1, 0},
    {"TwoBytes", "\xC3\xA9", 2, 0xE9},
    {"ThreeBytes", "\xE2\x82\xAC", 3, 0x20AC},
    {"FourBytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
    {"SmallestOfTwo", "\xC2\x80", 2, 0x80},
    {"SmallestOfThree", "\xE0\xA0\x80", 3, 0x800},
    {"SmallestOfFour", "\xF0\x90\x80\x80", 4, 0x10000},
    {"BeforeSurrogates", "\xED\x9F\xBF", 3, 0xD7FF},
    {"AfterSurrogates", "\xEE\x80\x80", 3, 0xE000},
    {"OverlongSlashOfTwo", "\xC0\xAF", 0, 0},
    {"OverlongNulOfTwo", "\xC0\x80", 0, 0},
    {"OverlongOfTwoLargest", "\xC1\xBF", 0, 0},
    {"OverlongSlashOfThree", "\xE0\x80\xAF", 0, 0},
    {"OverlongOfThreeLargest", "\xE0\x9F\xBF", 0, 0},
    {"OverlongOfFour", "\xF0\x8F\xBF\xBF", 0, 0},
    {"HighSurrogate", "\xED\xA0\x80", 0, 0},
    {"LowSurrogate", "\xED\xBF\xBF", 0, 0},
    {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", 0, 0},
    {"LeadOfFourAbove", "\xF7\xBF\xBF\xBF", 0, 0},
    {"LeadOfFive", "\xF8\x88\x80\x80\x80", 0, 0},
    {"LoneContinuation", "\x80", 0, 0},
    {"CutShort", "\xE2\x82", 0, 0},
    {"BrokenByAscii", "\xE2\x41\xAC", 0, 0},
    {"Empty", "", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TUtilsUtf8Decode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(TUtilsUtf8Decode, ReadsNoFurtherThanTheLengthGiven) {
  // The whole character lies beyond the length: nothing is read.
  EXPECT_EQ(TUtils::utf8Decode("\xE2\x82\xAC", 2, nullptr), 0);
  // The code point pointer may be null when only the length is wanted.
  EXPECT_EQ(TUtils::utf8Decode("\xE2\x82\xAC", 3, nullptr), 3);
  EXPECT_EQ(TUtils::utf8Decode(nullptr, 4, nullptr), 0);
}

// A byte that starts no character counts as one column and reading goes on with the next byte, so
// "a\xE9z" gives 1 + 1 + 1 = 3. Control characters add nothing, also when encoded in two bytes as
// C2 85 is.
TEST(TUtilsTerminalColumns, CountsAsATerminalShowsTheText) {
  struct Case {
    const char* what;
    std::string text;
    long columns;
  };
  const Case cases[] = {
      {"ASCII", "abc", 3},
      {"accented letters, one column each", "caf\xC3\xA9", 4},
      {"Chinese, two columns each", "\xE4\xB8\xAD\xE6\x96\x87", 4},
      {"Hangul syllable", "\xEA\xB0\x80", 2},
      {"full-width letter", "\xEF\xBC\xA1", 2},
      {"half-width katakana, one column", "\xEF\xBD\xB1", 1},
      {"an emoji beyond the first plane", "\xF0\x9F\x98\x80", 2},
      {"CJK extension B", "\xF0\xA0\x80\x80", 2},
      {"a combining acute accent takes none", "e\xCC\x81", 1},
      {"a zero-width space takes none", "a\xE2\x80\x8Bz", 2},
      {"control characters take none", "a\x1B\x7F\xC2\x85z", 2},
      {"a byte that starts no character takes one", "a\xE9z", 3},
      {"an overlong form is three bytes of one column each", "\xE0\x80\xAF", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TUtils::utf8TerminalColumns(c.text.data(), c.text.size()), c.columns) << c.what;
  }
  EXPECT_EQ(TUtils::terminalColumns(0x4E2D), 2);
  // This character is narrow although it stands at the end of a block of wide CJK punctuation, so
  // a range of wide characters must not swallow it.
  EXPECT_EQ(TUtils::terminalColumns(0x303F), 1);
  EXPECT_EQ(TUtils::terminalColumns('\t'), 0);
}

}  // namespace
