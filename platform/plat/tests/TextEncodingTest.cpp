// Text in a named encoding turned into UTF-8: the encodings other programs write XML in, the
// names they give them, and the bytes no encoding makes a character of.
#include <gtest/gtest.h>

#include <string>

#include "plat/TextEncoding.h"

namespace {

struct DecodeCase {
  const char* what;
  const char* encoding;
  std::string bytes;
  const char* utf8;  // null: the name is unknown
};

TEST(PlatTextEncoding, NamedEncodingsBecomeUtf8) {
  const DecodeCase cases[] = {
      {"Shift_JIS", "Shift_JIS", "\x93\xfa\x96\x7b <x/>", "\xE6\x97\xA5\xE6\x9C\xAC <x/>"},
      {"EUC-JP, lower case", "euc-jp", "\xC6\xFC\xCB\xDC", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"KOI8-R", "KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"ISO-8859-5", "ISO-8859-5", "\xBF\xE0\xD8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"ISO-8859-15: the euro sign", "ISO-8859-15", "\xA4 \xE9", "\xE2\x82\xAC \xC3\xA9"},
      {"windows-1251", "windows-1251", "\xCF\x88", "\xD0\x9F\xE2\x82\xAC"},
      {"latin1", "latin1", "caf\xE9", "caf\xC3\xA9"},
      {"UTF-16LE", "UTF-16LE", std::string("<\0a\0", 4), "<a"},
      {"a made-up name", "x-tarn-made-up", "abc", nullptr},
      {"an empty name", "", "abc", nullptr},
      // A byte that begins no character stands as U+FFFD; the bytes after it are read afresh, so
      // that a stray lead byte never takes a quote or a '<' with it.
      {"a stray Shift_JIS lead byte before a quote and a '<'", "Shift_JIS",
       "a=\"\x82\"<\x82<b\x93\xfa", "a=\"\xEF\xBF\xBD\"<\xEF\xBF\xBD<b\xE6\x97\xA5"},
      {"a byte Windows-1252 leaves undefined", "windows-1252", "a\x81z", "a\xEF\xBF\xBDz"},
      {"a sequence cut short by the end", "EUC-JP", "x\xC6", "x\xEF\xBF\xBD"},
  };
  for (const DecodeCase& c : cases) {
    std::string out = "untouched";
    const bool known = plat::decodeText(c.encoding, c.bytes, &out);
    if (!c.utf8) {
      EXPECT_FALSE(known) << c.what;
      EXPECT_EQ(out, "untouched") << c.what;
    } else {
      EXPECT_TRUE(known) << c.what;
      EXPECT_EQ(out, c.utf8) << c.what;
    }
  }
}

TEST(PlatTextEncoding, LongTextsDecodeWhole) {
  std::string bytes;
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    bytes += "\xCF\xF0\xE8 ";  // "При " in windows-1251: each byte becomes two
    expected += "\xD0\x9F\xD1\x80\xD0\xB8 ";
  }
  std::string out;
  ASSERT_TRUE(plat::decodeText("windows-1251", bytes, &out));
  EXPECT_EQ(out, expected);
}

}  // namespace
