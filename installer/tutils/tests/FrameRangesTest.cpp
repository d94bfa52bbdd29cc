/*
 * Runs tables of input and expected output through the frame range parser and through the
 * functions that put frame numbers into names. Parser results pass through two helpers, which turn
 * the list into a plain vector and the error chain into its message, so a row can hold both as
 * literals. The naming functions write into caller buffers of a given size, and several rows pass
 * a small size to pin down where the text is cut. Tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tutils/FrameFileNames.h"
#include "tutils/FrameRanges.h"

using namespace TUtils;

namespace {

// Copies the frames in stored order, so the comparisons check order as well as content.
std::vector<int> framesOf(const FrameList& list) {
  return std::vector<int>(list.frames.begin(), list.frames.end());
}

// The message of a chain of one entry, "" for the empty chain.
std::string messageOf(const ErrorChain& e) {
  if (e.isEmpty()) return "";
  // These expectations run for every failing row, so each parse error must also have code -1, no
  // tag and no older entry behind it.
  EXPECT_EQ(e.newest()->code, -1);
  EXPECT_EQ(e.newest()->tag, nullptr);
  EXPECT_EQ(e.newest()->next, nullptr);
  return e.newest()->message;
}

// A falling range is stored in rising order. In "1-5;3;10-1,-3" the first range gives 1 to 5, the
// 3 is a repeat, and the last range covers 10, 7, 4 and 1, of which only 7 and 10 are new and are
// added in that order.
TEST(TUtilsFrameRanges, ParsesRangesAndDropsRepeats) {
  struct Case {
    const char* text;
    std::vector<int> frames;
    const char* error;
  } cases[] = {
      {"1-5;3;10-1,-3", {1, 2, 3, 4, 5, 7, 10}, ""},
      {"-3--1", {-3, -2, -1}, ""},
      {"5-5,0", {5}, ""},
      {"7x", {7}, ""},
      {"+4", {4}, ""},
      {"0-10,5", {0, 5, 10}, ""},
      {"1-6,4", {1, 5}, ""},
      {"3-1,-1", {1, 2, 3}, ""},
      {"1-3,", {1, 2, 3}, ""},  // a step without digits stays 1
      {"9;2;9;5-3,-1", {9, 2, 3, 4, 5}, ""},
      {"", {}, ""},
      {"1;", {1}, ""},
      {"10-1", {}, "Wrong sign for frame increment in frame range \"10-1\""},
      {"1-10,-2", {}, "Wrong sign for frame increment in frame range \"1-10,-2\""},
      {"5-7,0",
       {},
       "Frame increment cannot be 0 if start and end frames are different in frame range "
       "\"5-7,0\""},
      {"x", {}, "No frame number specified"},
      {"-", {}, "No frame number specified"},
      {"1;;2", {1}, "No frame number specified"},
      {";1", {}, "No frame number specified"},
      {"-5", {-5}, ""},
      {"5-", {}, "Error in frame range"},
      {"-7-x", {}, "Error in frame range"},
      {"2;--3;4", {2}, "Error in frame range"},  // a sign without digits, then "-"
  };
  for (const Case& c : cases) {
    // A fresh list for each row keeps frames of one case from being dropped as repeats in the
    // next.
    FrameList list;
    ErrorChain e = parseFrameRanges(c.text, list);
    EXPECT_EQ(messageOf(e), c.error) << c.text;
    // Frames are compared after errors too: parsing stops at the bad range but keeps what came
    // before, so "1;;2" leaves 1 and never reaches 2.
    EXPECT_EQ(framesOf(list), c.frames) << c.text;
  }
}

// Repeats are dropped across calls as well: the 6 from "4-6" is still known when "6" is parsed
// later. The smaller 2 is appended but does not lower maxFrame.
TEST(TUtilsFrameRanges, ListKeepsTheLargestFrameAndAppends) {
  FrameList list;
  EXPECT_TRUE(parseFrameRange("4-6", list).isEmpty());
  EXPECT_EQ(list.maxFrame, 6);
  EXPECT_TRUE(parseFrameRange("2", list).isEmpty());
  EXPECT_EQ(list.maxFrame, 6);
  EXPECT_TRUE(parseFrameRange("6", list).isEmpty());
  EXPECT_TRUE(parseFrameRange("99999999999", list).isEmpty());  // saturates instead of overflowing
  EXPECT_EQ(framesOf(list), (std::vector<int>{4, 5, 6, 2, 2147483647}));
  EXPECT_EQ(list.maxFrame, 2147483647);

  // A range longer than the design's buffer is refused; the ranges before it stay.
  FrameList more;
  // Both this number and the 11-digit one above are too large for an int, but only this one is an
  // error, so the length of the text decides.
  std::string text = "1;" + std::string(600, '1');
  EXPECT_EQ(messageOf(parseFrameRanges(text.c_str(), more)), "Error in frame range");
  EXPECT_EQ(framesOf(more), std::vector<int>{1});
  EXPECT_TRUE(parseFrameRanges(nullptr, more).isEmpty());
}

// Each '#' is replaced by the whole padded number, so four of them give "0012" four times. Without
// a '#' the number goes before the extension, or at the end if there is none. A dot in a folder
// name or at the start of the name does not begin an extension, and then no dot is added either.
TEST(TUtilsFrameNames, FrameFileNames) {
  struct Case {
    const char* pattern;
    int digits;
    int frame;
    bool dot;
    int size;
    const char* expected;
  } cases[] = {
      {"shot_####.exr", 4, 12, false, 64, "shot_0012001200120012.exr"},
      {"shot.exr", 4, 12, true, 64, "shot.0012.exr"},
      {"shot.exr", 4, 12, false, 64, "shot0012.exr"},
      {"shot.", 4, 12, true, 64, "shot.0012."},  // the copied part already ends with '.'
      {"dir.v2\\shot", 3, 7, true, 64, "dir.v2\\shot007"},
      {".hidden", 2, 3, true, 64, ".hidden03"},
      {"a#b#", 0, 5, false, 64, "ab"},
      {"frame#.png", 2, -3, false, 64, "frame-3.png"},
      {"long_####", 4, 1, false, 8, "long_00"},
      {"x#", 40, 1, false, 64, "x0000000000000000000000000000001"},  // at most 31 digits
  };
  for (const Case& c : cases) {
    char buf[64];
    // The size counts the terminator: with 8, "long_####" becomes seven characters, "long_00". No
    // row may give more than the 64 bytes of buf.
    frameFileName(c.pattern, c.digits, c.frame, buf, c.size, c.dot);
    EXPECT_STREQ(buf, c.expected) << c.pattern;
  }
  // The old content proves that a null pattern writes an empty string instead of leaving the
  // buffer as it was.
  char buf[8] = "junk";
  frameFileName(nullptr, 4, 1, buf, sizeof buf, false);
  EXPECT_STREQ(buf, "");
  frameFileName("a", 4, 1, nullptr, 8, false);  // nothing happens

  char ins[16];
  insertBeforeExtension("shot.png", "0042", ins, sizeof ins, true);
  EXPECT_STREQ(ins, "shot.0042.png");
  // Six bytes hold five characters and the terminator, so the text is cut right after the added
  // dot.
  insertBeforeExtension("shot.png", "0042", ins, 6, true);
  EXPECT_STREQ(ins, "shot.");
}

// The dot option puts '.' before the replacement unless it would start the name or follow another
// '.'. In all rows the result is true exactly when the buffer differs from the source, which
// includes the last one, where "Z" does not occur but the copy is cut to "abc".
TEST(TUtilsFrameNames, ReplaceInName) {
  struct Case {
    const char* source;
    const char* search;
    const char* replacement;
    bool dot;
    int size;
    const char* expected;
    bool result;
  } cases[] = {
      {"img_FRAME.png", "FRAME", "0042", false, 64, "img_0042.png", true},
      {"img_FRAME.png", "FRAME", "0042", true, 64, "img_.0042.png", true},
      {"img.FRAME.png", "FRAME", "0042", true, 64, "img.0042.png", true},
      {"FRAME.png", "FRAME", "1", true, 64, "1.png", true},
      {"aXbXc", "X", "--", false, 64, "a--b--c", true},
      {"plain.png", "FRAME", "1", false, 64, "plain.png", false},
      {"ab", "abc", "1", false, 64, "ab", false},
      {"abc", "", "1", false, 64, "abc", false},
      {"aXbXc", "X", "--", false, 5, "a--b", true},  // cut
      {"abcdef", "Z", "1", false, 4, "abc", true},
  };
  for (const Case& c : cases) {
    char buf[64];
    EXPECT_EQ(replaceInName(buf, c.size, c.source, c.search, c.replacement, c.dot), c.result)
        << c.source;
    EXPECT_STREQ(buf, c.expected) << c.source;
  }
}

// A width counts the sign and keeps the last digits, so "%2D" turns 123 into "23". Forms that are
// not supported, such as "%-3d" and "%x", stay as they are, and "%%" is not folded into one '%'.
TEST(TUtilsFrameNames, ExpandAndConvertPatterns) {
  struct Case {
    const char* pattern;
    int frame;
    const char* expected;
  } expansions[] = {
      {"a%03db", 7, "a007b"},
      {"<frame3>", -4, " -4"},
      {"%5u", 42, "   42"},
      {"%u", 42, "42"},
      {"%U", -1, "4294967295"},
      {"%05i", -42, "-0042"},
      {"%2D", 123, "23"},
      {"%99d", 5, "           5"},  // the width is cut to 12
      {"100%% %d", 3, "100%% 3"},
      {"%-3d|%x", 1, "%-3d|%x"},
      {"<frame04>.<frame>", 9, "0009.9"},
      {"<frame4", 9, "<frame4"},
      {"<<frame3>", 1,
       "<<frame3>"},  // the character after a '<' that does not begin "frame" is skipped
      {"", 1, ""},
  };
  for (const Case& c : expansions) {
    CharString s = expandFramePattern(c.pattern, c.frame);
    EXPECT_STREQ(s.text(), c.expected) << c.pattern;
  }
  EXPECT_STREQ(expandFramePattern(nullptr, 1).text(), "");

  struct Conversion {
    const char* pattern;
    const char* expected;
  } conversions[] = {
      {"img_%04d.png", "img_<frame04>.png"},
      {"%-3d", "%-3d"},
      {"%d%I%u", "<frame><frame><frame>"},
      {"%%d", "%%d"},
      {"50%", "50%"},
      {"%12x.%3U", "%12x.<frame3>"},
  };
  for (const Conversion& c : conversions)
    EXPECT_STREQ(toFramePattern(c.pattern).text(), c.expected) << c.pattern;
  // Empty and null patterns both give a null string.
  EXPECT_TRUE(toFramePattern("").isNull());
  EXPECT_TRUE(toFramePattern(nullptr).isNull());
}

// Width 0 or less means natural length, and 12 is the largest width, so 20 gives twelve
// characters. If the number is too long, the sign stays first and the last digits fill the rest:
// -123 in 3 becomes "-23", and -5 in 1 is just "-". The smallest int is included because its
// magnitude does not fit in an int.
TEST(TUtilsFrameNames, NumbersInFields) {
  struct Case {
    int value;
    int width;
    bool zero;
    const char* expected;
  } cases[] = {
      {-42, 5, true, "-0042"},
      {-42, 5, false, "  -42"},
      {123, 2, false, "23"},
      {7, 3, true, "007"},
      {7, 3, false, "  7"},
      {-4, 3, false, " -4"},
      {-123, 3, true, "-23"},
      {-5, 1, false, "-"},
      {42, 0, true, "42"},
      {-42, -1, false, "-42"},
      {-2147483647 - 1, 0, false, "-2147483648"},
      {5, 20, true, "000000000005"},
  };
  for (const Case& c : cases) {
    char buf[16];
    // The return value is the number of characters written, without the terminator.
    EXPECT_EQ(formatSignedField(c.value, buf, c.width, c.zero),
              static_cast<int>(std::string(c.expected).size()));
    EXPECT_STREQ(buf, c.expected) << c.value << " " << c.width;
  }
  char buf[16];
  // This value is above the largest int, so it would come out negative if it were handled as
  // signed.
  EXPECT_EQ(formatUnsignedField(4294967295u, buf, 0, false), 10);
  EXPECT_STREQ(buf, "4294967295");
  formatUnsignedField(42, buf, 4, true);
  EXPECT_STREQ(buf, "0042");
}

}  // namespace
