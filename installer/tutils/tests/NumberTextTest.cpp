/*
 * Pins down the conversions between numbers and text, mostly with tables of inputs and expected
 * results. The integer writers take a radix and a buffer size, while the parsers differ in how
 * strict they are: parseDecimal returns 0 for bad text, whereas parseInt and parseUnsigned report
 * failure and leave the output alone. The float parsers store a value even when they reject the
 * text.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <limits>
#include <cstdint>
#include <cstring>
#include <string>

#include "tutils/NumberText.h"

namespace {

TEST(TUtilsNumberText, IntToText) {
  struct Case {
    int value;
    int radix;
    int size;
    const char* expected;
  };
  // The size includes the terminator: 12345 in 4 characters keeps the last three digits, 345. The
  // sign is lost first, so -123 needs size 5. Radix 10 alone shows a sign here; radix 16 prints
  // the magnitude, so -42 gives 2A. An unsupported radix gives an empty text.
  const Case cases[] = {
      {-42, 10, 34, "-42"},
      {-42, 16, 34, "2A"},
      {255, 2, 34, "11111111"},
      {0, 10, 34, "0"},
      {0, 10, 1, ""},
      {7, 17, 34, ""},
      {7, 1, 34, ""},
      {12345, 10, 4, "345"},
      {-123, 10, 4, "123"},
      {-123, 10, 5, "-123"},
      {INT_MIN, 10, 34, "-2147483648"},
      {INT_MIN, 16, 34, "80000000"},
      {INT_MAX, 16, 34, "7FFFFFFF"},
  };
  for (const Case& c : cases) {
    char buf[34];
    // The filler makes sure that an expected empty text was really written and not just left over.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(TUtils::intToText(c.value, buf, c.radix, c.size), buf);
    EXPECT_STREQ(buf, c.expected) << c.value << " radix " << c.radix << " size " << c.size;
  }
}

TEST(TUtilsNumberText, OtherWidths) {
  // The longest text is 64 binary digits; the buffer leaves room for a sign and the terminator.
  char buf[66];
  EXPECT_STREQ(TUtils::uintToText(4294967295u, buf, 10, sizeof buf), "4294967295");
  EXPECT_STREQ(TUtils::uintToText(255u, buf, 16, sizeof buf), "FF");
  EXPECT_STREQ(TUtils::intToText64(INT64_MIN, buf, 10, sizeof buf), "-9223372036854775808");
  EXPECT_STREQ(TUtils::intToText64(-1, buf, 2, sizeof buf), "1");
  EXPECT_STREQ(TUtils::uintToText64(UINT64_MAX, buf, 10, sizeof buf), "18446744073709551615");
  EXPECT_STREQ(TUtils::uintToText64(UINT64_MAX, buf, 2, sizeof buf), std::string(64, '1').c_str());
}

TEST(TUtilsNumberText, ParseDecimal) {
  struct Case {
    const char* text;
    int expected;
  };
  // Leading blanks and tabs are skipped, but a trailing blank or a letter turns the whole result
  // into 0. The text -+42 gives 42, since the later sign wins.
  const Case cases[] = {
      {"  42", 42}, {"-42", -42}, {"-+42", 42}, {"+42", 42}, {"42 ", 0},
      {"4a2", 0},   {"", 0},      {"-", 0},     {"\t7", 7},  {"2147483647", INT_MAX}};
  for (const Case& c : cases)
    EXPECT_EQ(TUtils::parseDecimal(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(TUtils::parseDecimal(nullptr), 0);
  EXPECT_EQ(TUtils::parseDecimal64("-9223372036854775807"), -INT64_MAX);
  EXPECT_EQ(TUtils::parseDecimal64(" 12x"), 0);
}

TEST(TUtilsNumberText, ParseInt) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Blanks are refused on both sides, unlike in parseDecimal. The limits are exact: 2147483647 and
  // -2147483648 pass, and one step beyond either fails.
  const Case cases[] = {
      {"+7", true, 7},
      {"-7", true, -7},
      {"0", true, 0},
      {" 7", false, 0},
      {"7 ", false, 0},
      {"99999999999", false, 0},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+-5", false, 0},
      {"0x10", false, 0},
      {"12a", false, 0},
  };
  for (const Case& c : cases) {
    // A failed parse must leave this marker value untouched.
    int out = 12345;
    EXPECT_EQ(TUtils::parseInt(&out, c.text), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : 12345) << '"' << c.text << '"';
  }
}

TEST(TUtilsNumberText, ParseUnsigned) {
  struct Case {
    const char* text;
    int radix;
    bool ok;
    unsigned value;
  };
  // Radix 0 takes the base from the prefix: 0x1F is 31, and 017 is octal, 1*8+7 = 15. A minus sign
  // is refused in radix 10 but wraps in radix 16, where -1 becomes 4294967295. Radixes 1, 37 and
  // -1 fail.
  const Case cases[] = {
      {"ff", 16, true, 255},         {"FF", 16, true, 255},
      {"+5", 10, false, 0},          {"0x1F", 0, true, 31},
      {"017", 0, true, 15},          {"4294967295", 10, true, 4294967295u},
      {"4294967296", 10, false, 0},  {"99999999999", 10, false, 0},
      {"-1", 16, true, 4294967295u}, {"-1", 10, false, 0},
      {"z", 36, true, 35},           {"12", 37, false, 0},
      {"12", -1, false, 0},          {"", 10, false, 0},
      {"12 ", 10, false, 0},         {"101", 2, true, 5},
      {"102", 2, false, 0},          {"12", 1, false, 0},
  };
  for (const Case& c : cases) {
    unsigned out = 777;
    EXPECT_EQ(TUtils::parseUnsigned(&out, c.text, c.radix), c.ok)
        << '"' << c.text << "\" radix " << c.radix;
    EXPECT_EQ(out, c.ok ? c.value : 777u) << '"' << c.text << "\" radix " << c.radix;
  }
  unsigned out = 0;
  EXPECT_FALSE(TUtils::parseUnsigned(&out, nullptr, 10));
}

TEST(TUtilsNumberText, ParseFloat) {
  float f = 0;
  EXPECT_FALSE(TUtils::parseFloat(&f, "1.5x"));
  EXPECT_EQ(f, 1.5f);  // stored although the text was rejected
  EXPECT_TRUE(TUtils::parseFloat(&f, "-2.25"));
  EXPECT_EQ(f, -2.25f);
  EXPECT_TRUE(TUtils::parseFloat(&f, "+1e3"));
  EXPECT_EQ(f, 1000.0f);
  // A leading blank, a missing digit before the point, and a value too large for the type are all
  // refused.
  EXPECT_FALSE(TUtils::parseFloat(&f, " 1"));
  EXPECT_FALSE(TUtils::parseFloat(&f, ".5"));
  EXPECT_FALSE(TUtils::parseFloat(&f, "1e400"));
  EXPECT_FALSE(TUtils::parseFloat(&f, "-"));
  EXPECT_FALSE(TUtils::parseFloat(&f, ""));

  // The length must match the end of the number: here the number stops after exactly three
  // characters.
  EXPECT_TRUE(TUtils::parseFloatPrefix(&f, "1.5abc", 3));
  EXPECT_EQ(f, 1.5f);
  // A length beyond the end of the text is accepted.
  EXPECT_TRUE(TUtils::parseFloatPrefix(&f, "2.5", 8));
  // The number runs on to a fourth character, past the given length, so it is refused.
  EXPECT_FALSE(TUtils::parseFloatPrefix(&f, "1.55", 3));
  // The number ends after three characters but the length claims five, so the blank and the x make
  // it fail.
  EXPECT_FALSE(TUtils::parseFloatPrefix(&f, "1.5 x", 5));
  EXPECT_FALSE(TUtils::parseFloatPrefix(&f, "-x", 0));
}

// At the top of the float range: texts that round to the largest float give it; texts that round
// beyond it are out of range (the infinity is stored, as every parsed value is).
TEST(TUtilsNumberText, ParseFloatAtTheEdgeOfTheRange) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* text;
    bool ok;
    float value;
  } cases[] = {
      {"3.40282347e38", true, FLT_MAX},
      {"3.4028235e38", true, FLT_MAX},
      {"-3.4028235e38", true, -FLT_MAX},
      {"3.4028235677e38", true, FLT_MAX},                       // just below half a unit more
      {"340282356779733661637539395458142568448", false, inf},  // half a unit more rounds up
      {"3.5e38", false, inf},
      {"-1e39", false, -inf},
      {"1.17549435e-38", true, FLT_MIN},
  };
  for (const Case& c : cases) {
    float f = 0;
    EXPECT_EQ(TUtils::parseFloat(&f, c.text), c.ok) << c.text;
    EXPECT_EQ(f, c.value) << c.text;
    f = 0;
    EXPECT_EQ(TUtils::parseFloatPrefix(&f, c.text, static_cast<int>(std::strlen(c.text))), c.ok)
        << c.text;
  }
}

}  // namespace
