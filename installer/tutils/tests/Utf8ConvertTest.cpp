/*
 * Checks the conversion between byte strings and UTF-16 in both directions, including for bytes
 * that are not valid UTF-8. Such a byte travels as an escape pair of units and must come back as
 * the same byte, so that no input is lost. The helpers toWide and toUtf8 call a converter twice,
 * first to count and then to fill, and check that both calls agree. The tables, the random bytes
 * and the crafted joins go through these helpers. The capacity and counting tests call the
 * converters directly, because the helpers give room for the whole result.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/Utf8Convert.h"

using TUtils::utf8ToWide;
using TUtils::wideToUtf8;

namespace {

// The buffer has one unit more than the count, for the terminator, and starts out filled with
// 0xFFFF, so a terminator that was not written fails the check on the last unit. The text goes in
// as a C string and therefore ends at its first NUL byte.
std::u16string toWide(const std::string& bytes) {
  int n = utf8ToWide(bytes.c_str(), nullptr, 0);
  std::u16string out(static_cast<size_t>(n) + 1, u'\xFFFF');
  int written = utf8ToWide(bytes.c_str(), &out[0], n + 1);
  EXPECT_EQ(written, n);
  EXPECT_EQ(out[static_cast<size_t>(n)], 0);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Works as toWide does in the other direction; the fill byte 0x7F likewise exposes a missing
// terminator.
std::string toUtf8(const std::u16string& wide) {
  int n = wideToUtf8(wide.c_str(), nullptr, 0);
  std::string out(static_cast<size_t>(n) + 1, '\x7F');
  int written = wideToUtf8(wide.c_str(), &out[0], n + 1);
  EXPECT_EQ(written, n);
  EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
  out.resize(static_cast<size_t>(n));
  return out;
}

// Reading through unsigned char matters: where plain char is signed, 0xE9 would be widened to a
// negative int and print as FFFFFFE9. Two digits, the blank and the terminator fill the four bytes
// of buf exactly.
std::string hexOf(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

std::string hexOf(const std::u16string& s) {
  std::string out;
  char buf[8];
  for (char16_t c : s) {
    snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// Builds the units expected for undecodable bytes, one pair for each: 0xE9 gives DBC0 DCE9. Read
// as ordinary UTF-16, these pairs are U+100000 to U+1000FF, so a proper encoding of a character in
// that range has to be escaped byte by byte too; otherwise it would come back as one byte instead
// of four.
std::u16string esc(std::initializer_list<unsigned char> bytes) {
  std::u16string out;
  for (unsigned char b : bytes) {
    out += u'\xDBC0';
    out += static_cast<char16_t>(0xDC00 + b);
  }
  return out;
}

TEST(TUtilsUtf8Convert, ConversionTable) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string units;
  };
  // The surrogate rows guard against accidental pairs: D800 followed by DC00 would read back as
  // U+10000, the four bytes F0 90 80 80, and not as the six bytes that went in.
  const Case cases[] = {
      {"two-byte", "\xC3\xA9", u"\x00E9"},
      {"four-byte pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"invalid byte", "\xE9", esc({0xE9})},
      {"overlong", "\xC0\xAF", esc({0xC0, 0xAF})},
      {"cut sequence then ASCII", "\xE2\x82\x41", esc({0xE2, 0x82}) + u"A"},
      {"escape range encoded", "\xF4\x80\x81\x81", esc({0xF4, 0x80, 0x81, 0x81})},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", esc({0xF4, 0x90, 0x80, 0x80})},
      {"lone continuation", "a\x80z", u"a" + esc({0x80}) + u"z"},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", esc({0xF8, 0x88, 0x80, 0x80, 0x80})},
      {"encoded high surrogate", "\xED\xA0\x80", u"\xD800"},
      {"encoded low surrogate", "\xED\xB0\x80", u"\xDC00"},
      // Two encoded surrogates whose units would pair up: the first is escaped.
      {"encoded high then low", "\xED\xA0\x80\xED\xB0\x80", esc({0xED, 0xA0, 0x80}) + u"\xDC00"},
      {"encoded low then low", "\xED\xB0\x80\xED\xB0\x80", esc({0xED, 0xB0, 0x80}) + u"\xDC00"},
      {"encoded low then high", "\xED\xB0\x80\xED\xA0\x80", u"\xDC00\xD800"},
      {"encoded high then pair", "\xED\xA0\x80\xF0\x9F\x98\x80", u"\xD800\xD83D\xDE00"},
      {"BMP end", "\xEF\xBF\xBF", u"\xFFFF"},
      {"last code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"first after escapes", "\xF4\x80\x84\x80", u"\xDBC0\xDD00"},
  };
  for (const Case& c : cases) {
    std::u16string w = toWide(c.bytes);
    EXPECT_EQ(hexOf(w), hexOf(c.units)) << c.what;
    // The way back starts from the units really produced, so this also checks the round trip.
    EXPECT_EQ(hexOf(toUtf8(w)), hexOf(c.bytes)) << c.what << " (back)";
  }
}

// Covers units that the other direction does not produce, which is why there is no round trip
// here: DBC0 DC41 becomes "A", but "A" becomes the single unit 0041.
TEST(TUtilsUtf8Convert, WideToUtf8Table) {
  struct Case {
    const char* what;
    std::u16string units;
    std::string bytes;
  };
  const Case cases[] = {
      {"escape pair", u"\xDBC0\xDC41", "A"},
      {"lone high", u"\xD800", "\xED\xA0\x80"},
      {"lone low", u"\xDC00", "\xED\xB0\x80"},
      // Only a high unit pairs with a following low unit.
      {"low then low", u"\xDC00\xDC00", "\xED\xB0\x80\xED\xB0\x80"},
      {"high then high", u"\xD800\xD800", "\xED\xA0\x80\xED\xA0\x80"},
      {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"ASCII and two-byte", u"a\x00E9", "a\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(hexOf(toUtf8(c.units)), hexOf(c.bytes)) << c.what;
}

// The '#' fill shows how far a call wrote. The return value leaves out the terminator, so a caller
// that needs one must pass at least the count plus one.
TEST(TUtilsUtf8Convert, CapacityRulesToWide) {
  char16_t out[8];
  // Single units only: exactly the count writes them all without a terminator; one more terminates.
  std::fill(std::begin(out), std::end(out), u'#');
  EXPECT_EQ(utf8ToWide("abc", out, 3), 3);
  EXPECT_EQ(std::u16string(out, 4), u"abc#");
  EXPECT_EQ(utf8ToWide("abc", out, 4), 3);
  EXPECT_EQ(out[3], 0);

  // A text ending in a pair, into exactly its count: stops before the pair, terminated there.
  std::fill(std::begin(out), std::end(out), u'#');
  EXPECT_EQ(utf8ToWide("a\xF0\x9F\x98\x80", out, 3), 1);
  // The explicit length is needed because the expected text contains a zero unit, at which a plain
  // literal would end.
  EXPECT_EQ(std::u16string(out, 3), std::u16string(u"a\0#", 3));
  EXPECT_EQ(utf8ToWide("a\xF0\x9F\x98\x80", out, 4), 3);
  EXPECT_EQ(std::u16string(out, 4), std::u16string(u"a\xD83D\xDE00\0", 4));

  // Escape pairs follow the same rule, each pair on its own.
  std::fill(std::begin(out), std::end(out), u'#');
  // The two bytes need four units. The first pair takes units 0 and 1; the second would fill the
  // buffer to its end, so it is left out and the terminator goes to unit 2.
  EXPECT_EQ(utf8ToWide("\xE9\xE9", out, 4), 2);
  EXPECT_EQ(std::u16string(out, 3), std::u16string(u"\xDBC0\xDCE9\0", 3));

  // Capacity 0 writes nothing.
  std::fill(std::begin(out), std::end(out), u'#');
  EXPECT_EQ(utf8ToWide("abc", out, 0), 0);
  EXPECT_EQ(out[0], u'#');
  EXPECT_EQ(utf8ToWide("", out, 1), 0);
  EXPECT_EQ(out[0], 0);
}

// Unlike a pair in the other direction, a multi-byte sequence may end on the last byte of the
// buffer: capacity 3 takes all of 61 C3 A9 and leaves no terminator.
TEST(TUtilsUtf8Convert, CapacityRulesToUtf8) {
  char out[8];
  std::fill(std::begin(out), std::end(out), '#');
  const std::u16string text = u"a\x00E9";  // three bytes
  EXPECT_EQ(wideToUtf8(text.c_str(), out, 3), 3);
  EXPECT_EQ(std::string(out, 4), "a\xC3\xA9#");

  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(wideToUtf8(text.c_str(), out, 2), 1);  // the two-byte sequence does not fit
  EXPECT_EQ(std::string(out, 3), std::string("a\0#", 3));

  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(wideToUtf8(u"\xDBC0\xDC41\xDBC0\xDC42", out, 1), 1);  // escape bytes are single bytes
  EXPECT_EQ(std::string(out, 2), "A#");
}

TEST(TUtilsUtf8Convert, CountingMode) {
  // Six units for the letters and the blank, two for the emoji and two for the escaped 0xE9 make
  // 10. Back in bytes that is 7 + 4 + 1 = 12.
  EXPECT_EQ(utf8ToWide("h\xC3\xA9llo \xF0\x9F\x98\x80\xE9", nullptr, 0), 10);
  EXPECT_EQ(wideToUtf8(u"h\x00E9llo \xD83D\xDE00\xDBC0\xDCE9", nullptr, 0), 12);
  EXPECT_EQ(utf8ToWide(nullptr, nullptr, 0), 0);
  EXPECT_EQ(wideToUtf8(nullptr, nullptr, 0), 0);
}

TEST(TUtilsUtf8Convert, MegabyteOfRandomBytesRoundTrips) {
  // The fixed seed makes a failure repeatable. The bytes start at 1 because a NUL would end the C
  // string early.
  std::mt19937 rng(20160229);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string bytes(1 << 20, ' ');
  for (char& c : bytes) c = static_cast<char>(byte(rng));
  std::string back = toUtf8(toWide(bytes));
  ASSERT_EQ(back.size(), bytes.size());
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of a megabyte.
  EXPECT_TRUE(back == bytes);
}

// Some pieces are only dangerous together. ED AF 80 and ED B3 A9 encode the units DBC0 and DCE9,
// which side by side are the escape pair of 0xE9; passed through unchanged, six bytes would come
// back as one. ED A0 followed by 80 completes an encoded surrogate across the join.
TEST(TUtilsUtf8Convert, CraftedSequencesRoundTrip) {
  // Pieces that meet at awkward boundaries: encoded surrogates, escapes, cut and overlong
  // sequences.
  const std::vector<std::string> pieces = {
      "a",
      "\xC3\xA9",
      "\xE2\x82\xAC",
      "\xF0\x9F\x98\x80",
      "\xED\xA0\x80",
      "\xED\xAF\xBF",
      "\xED\xB0\x80",
      "\xED\xBF\xBF",
      "\xED\xAF\x80",
      "\xED\xB3\xA9",
      "\xF4\x80\x80\x80",
      "\xF4\x80\x83\xBF",
      "\xF4\x8F\xBF\xBF",
      "\xF4\x90\x80\x80",
      "\xE2\x82",
      "\xC0\xAF",
      "\x80",
      "\xBF",
      "\xFE",
      "\xFF",
      "\xF8\x88\x80\x80\x80",
      "\xFC\x84\x80\x80\x80\x80",
      "\xF3\xBF\xBF\xBF",
      "\xED",
      "\xED\xA0",
  };
  // Runs through every ordered triple, so each piece meets each other piece, and itself, on both
  // sides.
  for (const std::string& a : pieces) {
    for (const std::string& b : pieces) {
      for (const std::string& c : pieces) {
        std::string s = a + b + c;
        ASSERT_EQ(hexOf(toUtf8(toWide(s))), hexOf(s));
      }
    }
  }
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    for (int i = 0; i < 12; ++i) s += pieces[pick(rng)];
    ASSERT_EQ(hexOf(toUtf8(toWide(s))), hexOf(s));
  }
}

TEST(TUtilsUtf8Convert, MatchesIconvOnValidUtf8) {
  if (!tutils_test::haveTool("iconv")) GTEST_SKIP() << "iconv not installed";
  // The text must stay valid and keep clear of U+100000 to U+1000FF: those characters are escaped
  // byte by byte here, while iconv writes them as plain pairs.
  std::string text;
  for (int rep = 0; rep < 50; ++rep) {
    text += "Plain ASCII line, digits 0123456789, punctuation !?;:\n";
    text += "Latin: caf\xC3\xA9 na\xC3\xAFve \xC3\x85ngstr\xC3\xB6m \xC3\x9F\n";
    text += "Greek \xCE\xB1\xCE\xB2\xCE\xB3 Cyrillic \xD0\x96\xD0\xB8 Hebrew \xD7\xA9\xD7\x9C\n";
    text +=
        "CJK \xE6\xBC\xA2\xE5\xAD\x97 \xE3\x81\x8B\xE3\x81\xAA Euro \xE2\x82\xAC BMP end "
        "\xEF\xBF\xBD\n";
    text +=
        "Astral \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xF0\xA0\x80\x80 \xF4\x8F\xBF\xBF "
        "\xF3\xBF\xBF\xBD\n";
  }
  // For example, 0x87 gives C2 87.
  for (int cp = 0x80; cp < 0x800; cp += 7) {  // a sweep of two-byte forms
    text += static_cast<char>(0xC0 | (cp >> 6));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
  plat::testing::ScopedTempFolder dir("tutils-test");
  std::string path = tutils_test::writeFile(dir.file("input.txt"), text);
  int status = 0;
  // Naming the byte order keeps iconv from putting a byte order mark in front.
  std::string expected = tutils_test::runTool("iconv -f UTF-8 -t UTF-16LE '" + path + "'", &status);
  ASSERT_EQ(status, 0);

  std::u16string wide = toWide(text);
  std::string ours;
  // Splitting each unit low byte first gives UTF-16LE whatever the byte order of the machine.
  for (char16_t u : wide) {
    ours += static_cast<char>(u & 0xFF);
    ours += static_cast<char>(u >> 8);
  }
  ASSERT_EQ(ours.size(), expected.size());
  EXPECT_TRUE(ours == expected);
}

}  // namespace
