// Value texts: the parsers and writers of every value kind, and the locale they work in.
#include "scene/ValueMath.h"
#include "scene/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace TarnCef {
namespace {

// ---- scalars -----------------------------------------------------------------------------------

struct BoolCase {
  const char* text;
  bool ok;
  // Compared only when ok is true; for a failing text the test expects the preset back instead.
  bool value;
};

// Reading skips leading blanks and stops at the first character that cannot belong to the number,
// so " 1" and "1abc" both give true. A leading number other than 0 or 1 fails, and so do words
// such as "true".
TEST(SceneValueTextScalars, BoolReadsOnlyZeroAndOne) {
  const BoolCase cases[] = {
      {"1", true, true},    {"0", true, false},     {" 1", true, true},    {"1abc", true, true},
      {"2", false, false},  {"true", false, false}, {"yes", false, false}, {"", false, false},
      {"-1", false, false}, {"abc", false, false},
  };
  for (const auto& c : cases) {
    // Both presets are needed: with false alone, a failed read that wrote false into the output
    // would go unnoticed.
    for (bool preset : {false, true}) {
      bool value = preset;
      EXPECT_EQ(textToBool(c.text, value), c.ok) << c.text;
      EXPECT_EQ(value, c.ok ? c.value : preset) << c.text << " must keep the preset on failure";
    }
  }
}

struct IntCase {
  const char* text;
  bool ok;
  int value;
};

// Text after the number is ignored, so "1.5" reads as 1. One past the largest 32-bit int,
// 2147483648, fails instead of being clamped, and text without a number fails too.
TEST(SceneValueTextScalars, IntReadsTheLeadingNumber) {
  const IntCase cases[] = {
      {"42abc", true, 42},
      {"-7", true, -7},
      {" 12", true, 12},
      {"1.5", true, 1},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"   ", false, 0},
  };
  for (const auto& c : cases) {
    // No case holds 99, so a failed read that stores 0 or a limit in the output shows up.
    int value = 99;
    EXPECT_EQ(textToInt(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 99) << c.text;
  }
}

struct FloatCase {
  const char* text;
  bool ok;
  float value;
};

// A float tops out near 3.4e38, so "1e40" fails as a float, while the double reader takes "1e300".
TEST(SceneValueTextScalars, FloatAndDoubleRead) {
  const FloatCase cases[] = {
      {"0.5", true, 0.5f}, {"1.5e-07", true, 1.5e-07f}, {"-2.25xyz", true, -2.25f},
      {"3", true, 3.0f},   {"abc", false, 0},           {"", false, 0},
      {"1e40", false, 0},
  };
  for (const auto& c : cases) {
    float value = -9.0f;
    EXPECT_EQ(textToFloat(c.text, value), c.ok) << c.text;
    EXPECT_FLOAT_EQ(value, c.ok ? c.value : -9.0f) << c.text;
  }
  double d = 0;
  EXPECT_TRUE(textToDouble("1e300", d));
  EXPECT_DOUBLE_EQ(d, 1e300);
  d = 4;
  EXPECT_FALSE(textToDouble("x1", d));
  EXPECT_DOUBLE_EQ(d, 4);
}

// The answers of a classic-locale stream, the reference every scalar read must give.
template <class T>
bool streamReads(const std::string& text, T& out) {
  // A new stream takes the global locale, hence the classic one set before anything is read.
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  // The end-of-text flag is left out on purpose: reading "7" up to its end sets it although the
  // read succeeded. A failed extraction may still write to value, so out is assigned only past
  // this check.
  if (in.fail() || in.bad()) return false;
  out = value;
  return true;
}

// The expected answers come from a stream at run time rather than from a table, so the readers are
// held to whatever the standard library says about edge forms such as "1e" or "1.".
TEST(SceneValueTextScalars, ShortcutsForPlainNumbersAnswerAsTheStream) {
  // Plain forms (read without a stream) beside their neighbours that need one.
  const char* const texts[] = {
      "0",
      "-0",
      "7",
      "-7",
      "123456789",
      "-123456789",
      "1234567890",
      "01",
      "0012",
      "-",
      "--1",
      "1-",
      "2147483647",
      "2147483648",
      "1.5",
      "-1.25",
      "1.",
      ".5",
      "-.5",
      "1.2.3",
      "1e5",
      "1e",
      "1ex",
      "+3",
      " 4",
      "4 ",
      "",
      "abc",
      "999999999999999.999999999999999",
      "1234567890123456",
      "1.0000000000000001",
      "12345678901234567890123456789012345678901234567890",
  };
  for (const std::string text : texts) {
    // Both start at 55, so after a failure they match only if textToInt left its output alone.
    int expectedInt = 55, readInt = 55;
    const bool intOk = streamReads(text, expectedInt);
    EXPECT_EQ(textToInt(text, readInt), intOk) << text;
    EXPECT_EQ(readInt, expectedInt) << text;
    EXPECT_EQ(readsAsInt(text), intOk) << text;
    double expectedDouble = 0;
    // Only the verdict is compared here, since readsAsDouble hands back no number.
    EXPECT_EQ(readsAsDouble(text), streamReads(text, expectedDouble)) << text;
  }
}

// ---- writers -----------------------------------------------------------------------------------

struct FloatTextCase {
  float value;
  const char* text;
};

// Digits are counted from the first nonzero one, so 123456789 becomes 1.23457e+08. Trailing zeros
// and a bare decimal point are dropped: 1.0 gives "1".
TEST(SceneValueTextWriters, FloatsUseSixSignificantDigits) {
  const FloatTextCase cases[] = {
      {1.0f, "1"},
      {0.5f, "0.5"},
      {-1.0f, "-1"},
      {1.5e-07f, "1.5e-07"},
      {0.1f, "0.1"},
      {100.0f, "100"},
      {123456789.0f, "1.23457e+08"},
      {0.002094395f, "0.00209439"},
      {2.2f, "2.2"},
      {0.0f, "0"},
  };
  for (const auto& c : cases) {
    std::string text;
    ASSERT_TRUE(floatToText(c.value, text));
    EXPECT_EQ(text, c.text) << c.value;
  }
}

TEST(SceneValueTextWriters, ScalarAndCompositeTexts) {
  // The same string goes through the scalar writers in turn, so each must replace the old content:
  // appending would give "-421" after the bool.
  std::string text;
  ASSERT_TRUE(intToString(-42, text));
  EXPECT_EQ(text, "-42");
  ASSERT_TRUE(boolToText(true, text));
  EXPECT_EQ(text, "1");
  ASSERT_TRUE(boolToText(false, text));
  EXPECT_EQ(text, "0");
  ASSERT_TRUE(stringToText("a b\tc", text));
  EXPECT_EQ(text, "a b\tc");

  EXPECT_EQ(vectorToText({1, 0.5f, -1}), "Vector(1, 0.5, -1)");
  EXPECT_EQ(colorToText({1, 0, 0.25f}), "Color(1, 0, 0.25)");
  // The extra pair of braces is for the array of three vectors inside the matrix.
  const TarnCefMatrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(matrixToText(identity), "Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1))");
  EXPECT_EQ(
      transformToText({identity, {5, 6, 7}}),
      "Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(5, 6, 7))");
}

// Items are joined by a bare comma, unlike the ", " of the composites. As empty items vanish, a
// list of two empty strings gives the same text as an empty list.
TEST(SceneValueTextWriters, ListsDropEmptyItems) {
  EXPECT_EQ(listToText({"a", "", "b"}), "List(a,b)");
  EXPECT_EQ(listToText({"/a", "/b"}), "List(/a,/b)");
  EXPECT_EQ(listToText({}), "List()");
  EXPECT_EQ(listToText({"", ""}), "List()");
}

// ---- composites --------------------------------------------------------------------------------

TEST(SceneValueTextComposites, Colors) {
  TarnCefColor color{9, 9, 9};
  // A three-part color accepts the four-number form and drops the last number, the alpha.
  ASSERT_TRUE(textToColor("AColor(0.1, 0.2, 0.3, 0.4)", color));
  EXPECT_FLOAT_EQ(color.r, 0.1f);
  EXPECT_FLOAT_EQ(color.g, 0.2f);
  EXPECT_FLOAT_EQ(color.b, 0.3f);

  AColor acolor{9, 9, 9, 9};
  // The three-number form has no alpha, so the reader must set it to 1; the starting 9 shows that
  // it does.
  ASSERT_TRUE(textToAColor("Color(1, 1, 1)", acolor));
  EXPECT_FLOAT_EQ(acolor.a, 1.0f);
  EXPECT_FLOAT_EQ(acolor.r, 1.0f);
  ASSERT_TRUE(textToAColor("AColor(1, 0, 0, 0.5)", acolor));
  EXPECT_FLOAT_EQ(acolor.r, 1.0f);
  EXPECT_FLOAT_EQ(acolor.g, 0.0f);
  EXPECT_FLOAT_EQ(acolor.a, 0.5f);

  // Too few or too many numbers, a missing name and another kind's name must all fail, for both
  // color types, with the outputs left at 7.
  for (const char* bad :
       {"Color(1, 2)", "", "(1, 2, 3)", "Color(1, 2, 3, 4, 5)", "Vector(1, 2, 3)"}) {
    TarnCefColor c{7, 7, 7};
    AColor a{7, 7, 7, 7};
    EXPECT_FALSE(textToColor(bad, c)) << bad;
    EXPECT_FALSE(textToAColor(bad, a)) << bad;
    EXPECT_FLOAT_EQ(c.r, 7);
    EXPECT_FLOAT_EQ(a.a, 7);
  }
}

// Nested numbers count as one flat run: 3 for a vector, 9 for a matrix, 12 for a transform. A
// longer text is refused rather than read for its first numbers.
TEST(SceneValueTextComposites, CountsMustMatchTheKind) {
  const std::string matrix = "Matrix(Vector(1,2,3),Vector(4,5,6),Vector(7,8,9))";
  const std::string transform =
      "Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(5, 6, 7))";

  TarnCefVector v{0, 0, 0};
  EXPECT_TRUE(textToVector("Vector(1,2,3)", v));
  EXPECT_FLOAT_EQ(v.z, 3);
  EXPECT_FALSE(textToVector(matrix, v));
  EXPECT_FALSE(textToVector("Vector(1, 2)", v));
  EXPECT_FALSE(textToVector("1, 2, 3", v));

  TarnCefMatrix m{};
  EXPECT_TRUE(textToMatrix(matrix, m));
  // Numbers fill the matrix vector by vector, so the fourth one lands in v[1].x.
  EXPECT_FLOAT_EQ(m.v[1].x, 4);
  EXPECT_FLOAT_EQ(m.v[2].z, 9);
  EXPECT_FALSE(textToMatrix(transform, m)) << "twelve numbers are not a matrix";
  EXPECT_FLOAT_EQ(m.v[0].x, 1) << "failure leaves the output";

  TarnCefTransform t{};
  EXPECT_TRUE(textToTransform(transform, t));
  EXPECT_FLOAT_EQ(t.m.v[0].x, 1);
  EXPECT_FLOAT_EQ(t.offset.y, 6);
  EXPECT_FALSE(textToTransform(matrix, t));
}

TEST(SceneValueTextComposites, RoundTripsKeepSixSignificantDigits) {
  const float samples[] = {0.1f,     -3.14159265f,     1234.5678f, 1.0e-5f,
                           6.02e23f, -0.000123456789f, 42.0f,      0.333333333f};
  // Rounding to six significant digits is off by at most half a unit in the sixth, which is worst
  // for a leading 1: 0.000005 on 1.00000, or 5e-6. The tolerance scales with the value, so 6.02e23
  // and 1.0e-5 are judged alike.
  auto near6 = [](float expected, float actual) {
    return std::fabs(expected - actual) <= std::fabs(expected) * 5e-6f;
  };
  TarnCefTransform in{};
  // Slots 0 to 8 are the matrix and 9 to 11 the offset: i = 7 is v[2].y, i = 10 is offset.y. The
  // pointer steps rely on x, y and z lying side by side in that order. The factor i + 1 keeps
  // reused samples apart, so swapped slots would show.
  for (int i = 0; i < 12; ++i) {
    float* slot = i < 9 ? &in.m.v[i / 3].x + (i % 3) : &in.offset.x + (i - 9);
    *slot = samples[i % 8] * static_cast<float>(i + 1);
  }
  TarnCefTransform out{};
  ASSERT_TRUE(textToTransform(transformToText(in), out));
  for (int i = 0; i < 12; ++i) {
    const float a = i < 9 ? (&in.m.v[i / 3].x)[i % 3] : (&in.offset.x)[i - 9];
    const float b = i < 9 ? (&out.m.v[i / 3].x)[i % 3] : (&out.offset.x)[i - 9];
    EXPECT_TRUE(near6(a, b)) << i << ": " << a << " vs " << b;
  }

  for (float value : samples) {
    std::string text;
    ASSERT_TRUE(floatToText(value, text));
    float back = 0;
    ASSERT_TRUE(textToFloat(text, back)) << text;
    EXPECT_TRUE(near6(value, back)) << text;

    TarnCefColor color{};
    ASSERT_TRUE(textToColor(colorToText({value, -value, value / 3}), color));
    EXPECT_TRUE(near6(-value, color.g));
    TarnCefVector vector{};
    ASSERT_TRUE(textToVector(vectorToText({value, 1, 2}), vector));
    EXPECT_TRUE(near6(value, vector.x));
  }
}

// ---- lists -------------------------------------------------------------------------------------

struct ListCase {
  const char* text;
  std::vector<std::string> items;
};

// Empty pieces are skipped before trimming, blank ones are trimmed afterwards: "List(a,,b)" gives
// two items, but "List(a, ,b)" gives three with an empty one in the middle. Without an opening
// parenthesis followed by a closing one, nothing is added.
TEST(SceneValueTextLists, ParseListValue) {
  const ListCase cases[] = {
      {"List( a , b )", {"a", "b"}},
      {"List(/a, /b)", {"/a", "/b"}},
      {"List(a, ,b)", {"a", "", "b"}},
      {"List(a,,b)", {"a", "b"}},
      {"List()", {}},
      {"", {}},
      {"no parentheses", {}},
      {"List(a", {}},
      {")a(", {}},
      {"List(\ta\n,b\r)", {"a", "b"}},
  };
  for (const auto& c : cases) {
    // The item already present shows that parsing appends to the vector and does not clear it,
    // even when the text holds no list.
    std::vector<std::string> items{"kept"};
    parseListValue(c.text, items);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(items, expected) << c.text;
  }
}

TEST(SceneValueTextLists, TrimWhitespace) {
  std::string text = " \t a b \r\n\v\f";
  trimWhitespace(text);
  EXPECT_EQ(text, "a b");
  text = "   ";
  trimWhitespace(text);
  EXPECT_EQ(text, "");
}

// ---- locale ------------------------------------------------------------------------------------

// A numeric facet such as a German locale has: decimal comma, dot for thousands.
struct CommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The octal escape is a character of value 3, not the digit: groups of three, which would turn
  // 1234567 into 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

TEST(SceneValueTextLocale, GlobalLocaleDoesNotChangeTheTexts) {
  // The global locale belongs to the whole process, so the previous one is kept for restoring. The
  // new locale owns the facet and deletes it.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
  std::string text;
  EXPECT_TRUE(floatToText(0.5f, text));
  EXPECT_EQ(text, "0.5");
  EXPECT_TRUE(intToString(1234567, text));
  EXPECT_EQ(text, "1234567");
  EXPECT_EQ(vectorToText({0.5f, 1.25f, 1000}), "Vector(0.5, 1.25, 1000)");
  float value = 0;
  EXPECT_TRUE(textToFloat("0.5", value));
  EXPECT_FLOAT_EQ(value, 0.5f);
  TarnCefColor color{};
  EXPECT_TRUE(textToColor("Color(0.5, 0.25, 1)", color));
  EXPECT_FLOAT_EQ(color.g, 0.25f);
  // The checks above are EXPECT, not ASSERT, because an early return would skip this line and
  // leave the comma locale to later tests.
  std::locale::global(previous);
}

// ---- numeric helpers ---------------------------------------------------------------------------

TEST(SceneValueMath, NearLogAndIso) {
  EXPECT_TRUE(floatNear(1.7777778f, 16.0f / 9.0f, 0.000001f));
  EXPECT_FALSE(floatNear(1.0f, 1.1f, 0.05f));
  // The tolerance is inclusive: equal values are near even at zero.
  EXPECT_TRUE(floatNear(1.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(log2Cached(8.0f), 3.0f);
  EXPECT_FLOAT_EQ(log2Cached(1.0f), 0.0f);
  // ISO 100 at EV = log2(N^2 / t) ... with t = 1/s: 100 / 2^(ev - log2(N*N) - log2(s)).
  const float expected = 100.0f / std::pow(2.0f, 14.0f - std::log2(64.0f) - std::log2(300.0f));
  // Arguments are ev, s and N. Here 2^14 / (64 * 300) is about 0.853, so the result is about
  // 117.19.
  EXPECT_NEAR(isoFromExposure(14.0f, 300.0f, 8.0f), expected, 1e-3f);
  // With N = 8 and s = 1 the exponent is 6 - 6 - 0 = 0, which leaves exactly the base of 100.
  EXPECT_NEAR(isoFromExposure(6.0f, 1.0f, 8.0f), 100.0f, 1e-3f);
}

}  // namespace
}  // namespace TarnCef
