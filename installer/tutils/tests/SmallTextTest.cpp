/*
 * Covers the small text helpers: hex encoding and decoding, lower-casing, sequence search, token
 * masks, list splitting and number formatting. Most tests feed literal inputs and compare both the
 * return value and the buffer, so that failed calls are checked for what they leave behind. The
 * hex code is also compared with the output of the xxd tool, where it is installed, and then
 * decoded back to the same bytes.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/HexText.h"
#include "tutils/Int64Text.h"
#include "tutils/ListTokenizer.h"
#include "tutils/SmallText.h"

namespace {

TEST(TUtilsHexText, EncodeSizes) {
  const unsigned char bytes[] = {0x0A, 0xFF};
  char buf[8];
  // Two digits per byte and the terminator: 2 bytes need 2 * 2 + 1 = 5 characters. With 4 the call
  // fails before writing, so the buffer still holds its old text.
  EXPECT_EQ(hexEncode(buf, 5, bytes, 2), 0);
  EXPECT_STREQ(buf, "0aff");
  std::strcpy(buf, "same");
  EXPECT_EQ(hexEncode(buf, 4, bytes, 2), -1);
  EXPECT_STREQ(buf, "same");
  EXPECT_EQ(hexEncode(buf, 1, bytes, 0), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(hexEncode(nullptr, 5, bytes, 2), -1);
  EXPECT_EQ(hexEncode(buf, 0, bytes, 0), -1);
  EXPECT_EQ(hexEncode(buf, 5, nullptr, 2), -1);
  EXPECT_EQ(hexEncode(buf, 5, bytes, -1), -1);
}

TEST(TUtilsHexText, EncodeMatchesXxd) {
  if (!tutils_test::haveTool("xxd")) GTEST_SKIP() << "xxd not installed";
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. The loop below
  // puts each of the 256 byte values in once before the random ones.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string data;
  for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
  for (int i = 0; i < 4000; ++i) data += static_cast<char>(byte(rng));
  plat::testing::ScopedTempFolder dir("tutils-test");
  std::string path = tutils_test::writeFile(dir.file("data.bin"), data);
  int status = 0;
  // xxd breaks its plain output into lines, while hexEncode writes one unbroken run, so the
  // newlines are removed before comparing.
  std::string expected = tutils_test::runTool("xxd -p '" + path + "' | tr -d '\\n'", &status);
  ASSERT_EQ(status, 0);

  std::vector<char> out(data.size() * 2 + 1);
  ASSERT_EQ(
      hexEncode(out.data(), static_cast<int>(out.size()),
                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())),
      0);
  EXPECT_EQ(std::string(out.data()), expected);

  // And back.
  std::vector<unsigned char> decoded(data.size());
  EXPECT_EQ(hexDecode(decoded.data(), static_cast<int>(decoded.size()), expected.c_str()), 0);
  EXPECT_EQ(std::string(decoded.begin(), decoded.end()), data);
}

TEST(TUtilsHexText, Decode) {
  struct Case {
    const char* text;
    int count;
    int result;
    std::vector<unsigned char> bytes;  // the first bytes written
  };
  // The count is an upper limit on bytes: "0aff12" with 2 stops after 0xFF, and "0a" with 4 ends
  // early, both with success. A lone digit or a non-hex character fails, but the pairs before it
  // stay written, as in "0a0", which leaves 0x0A.
  const Case cases[] = {
      {"0aFF", 2, 0, {0x0A, 0xFF}},   {"0a0", 2, -1, {0x0A}}, {"0a", 4, 0, {0x0A}},
      {"0aff12", 2, 0, {0x0A, 0xFF}}, {"zz", 1, -1, {}},      {"0g", 1, -1, {}},
      {"0a 1", 2, -1, {0x0A}},        {"", 3, 0, {}},         {"A1b2", 2, 0, {0xA1, 0xB2}},
  };
  for (const Case& c : cases) {
    unsigned char out[8];
    // The filler byte shows where writing stopped: the byte after the expected ones must still be
    // 0xEE.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(hexDecode(out, c.count, c.text), c.result) << c.text;
    for (size_t i = 0; i < c.bytes.size(); ++i)
      EXPECT_EQ(out[i], c.bytes[i]) << c.text << " byte " << i;
    EXPECT_EQ(out[c.bytes.size()], 0xEE) << c.text;
  }
  unsigned char out[2];
  EXPECT_EQ(hexDecode(nullptr, 2, "00"), -1);
  EXPECT_EQ(hexDecode(out, 2, nullptr), -1);

  const char* digits = "0123456789abcdefABCDEF";
  const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                        11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (int i = 0; digits[i]; ++i) EXPECT_EQ(hexDigitValue(digits[i]), values[i]) << digits[i];
  // The digit lookup does not report a bad character; it returns some value from 0 to 15. Callers
  // have to validate the character themselves.
  EXPECT_GE(hexDigitValue('z'), 0);
  EXPECT_LE(hexDigitValue('z'), 15);
}

TEST(TUtilsSmallText, LowerCaseAndSequences) {
  char text[] = "Setup.EXE \xC3\x84";
  toLowerInPlace(text);
  EXPECT_STREQ(text, "setup.exe \xC3\x84");  // ASCII letters only
  toLowerInPlace(nullptr);

  const char* hay = "one two three two one";
  const char* seq[] = {"two", "one"};
  // The result points at the last item of the sequence, not the first: "two" is found at offset 4,
  // then "one" after it at 18. The "one" at offset 0 comes too early to count.
  EXPECT_EQ(findSequence(hay, seq, 2), hay + 18);
  const char* missing[] = {"three", "three"};
  EXPECT_EQ(findSequence(hay, missing, 2), nullptr);
  EXPECT_EQ(findSequence(hay, seq, 0), nullptr);
  EXPECT_EQ(findSequence(nullptr, seq, 2), nullptr);
}

TEST(TUtilsSmallText, TokenMask) {
  const char* reference = "Controls;Fields;Tasks;Buttons";
  // Each token sets the bit of its position in the reference list: Tasks is at 2 and Controls at
  // 0, so 4 + 1 = 5. The order of the tokens in the text does not matter.
  EXPECT_EQ(tokenMask("Tasks;Controls", reference, ';'), 5);
  EXPECT_EQ(tokenMask("Buttons;;Fields", reference, ';'), 10);
  EXPECT_EQ(tokenMask("buttons;FIELDS", reference, ';'), 10);
  EXPECT_EQ(tokenMask("Buttons", reference, '\0'), 0);
  EXPECT_EQ(tokenMask("", reference, ';'), 0);
  EXPECT_EQ(tokenMask("Other", reference, ';'), 0);
  EXPECT_EQ(tokenMask("x;;", ";;x", ';'), 4);  // empty pieces keep their positions

  std::string many;
  for (int i = 0; i < 33; ++i) many += "w" + std::to_string(i) + ";";
  EXPECT_EQ(tokenMask("w32", many.c_str(), ';'), 1);  // bit 32 folds onto bit 0
  // Bit 31 is the sign bit of the int result, so the value is compared as unsigned.
  EXPECT_EQ(static_cast<unsigned>(tokenMask("w31", many.c_str(), ';')), 0x80000000u);
}

TEST(TUtilsSmallText, ListTokenizer) {
  TUtils::ListTokenizer t;
  std::vector<std::string> items;
  for (const char* item = t.first("a;;bc;d"); item; item = t.next()) items.emplace_back(item);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "bc", "d"}));
  EXPECT_EQ(t.next(), nullptr);

  EXPECT_EQ(t.first(";;;"), nullptr);
  EXPECT_EQ(t.first(nullptr), nullptr);
  EXPECT_EQ(t.start("x;y"), 3);

  std::string longList = std::string(1500, 'q') + ";z";  // borrowed: must outlive the cursor's use
  // An item longer than 1023 characters is cut, and its remainder is skipped instead of being
  // returned as the next item.
  EXPECT_EQ(std::strlen(t.first(longList.c_str())), 1023u);
  EXPECT_STREQ(t.next(), "z");

  std::string huge(60000, 'a');
  // The separator is the last byte inside the 51200-byte limit, so the first item ends there and
  // the 8800 letters after it are ignored.
  huge[51199] = ';';
  EXPECT_EQ(t.start(huge.c_str()), 51200);
  EXPECT_EQ(std::strlen(t.next()), 1023u);
  EXPECT_EQ(t.next(), nullptr);  // nothing after the limit is read
}

TEST(TUtilsSmallText, NumbersAndNames) {
  char buf[TUtils::kInt64GroupedTextSize];
  struct Grouped {
    int64_t value;
    const char* text;
  };
  // The cases sit around the places where grouping goes wrong: no comma right after a minus sign
  // (-100), the first value that needs one (1000), and INT64_MIN, whose magnitude does not fit in
  // an int64_t.
  const Grouped grouped[] = {{999, "999"},
                             {1000, "1,000"},
                             {-1234567, "-1,234,567"},
                             {0, "0"},
                             {-100, "-100"},
                             {100000, "100,000"},
                             {INT64_MIN, "-9,223,372,036,854,775,808"}};
  for (const Grouped& g : grouped) EXPECT_STREQ(TUtils::int64ToGroupedText(g.value, buf), g.text);
  EXPECT_STREQ(TUtils::int64ToText(INT64_MIN, buf), "-9223372036854775808");
  EXPECT_STREQ(TUtils::int64ToText(42, buf), "42");
  EXPECT_STREQ(TUtils::uint64ToText(UINT64_MAX, buf), "18446744073709551615");

  // Each byte is printed in hexadecimal, the lower two padded to two digits: 0x030201 gives
  // "3.02.01", 7 characters.
  EXPECT_EQ(TUtils::versionText(0x030201, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "3.02.01");
  TUtils::versionText(0x0A0B0C, buf, sizeof buf);
  EXPECT_STREQ(buf, "a.0b.0c");

  char name[32];
  // Replacement works byte by byte: the two-byte character at the end becomes two underscores,
  // which makes 13 characters in all.
  EXPECT_EQ(TUtils::sanitizeName("My App-2.0 \xC3\xA9", name), 13);
  EXPECT_STREQ(name, "My_App_2_0___");

  // The expected point depends on the numeric locale, so it is pinned to "C" first.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(TUtils::localiseDecimalPoint("3,25", name), 4);
  EXPECT_STREQ(name, "3.25");
  EXPECT_EQ(TUtils::localiseDecimalPoint("17", name), 2);
  EXPECT_STREQ(name, "17");
}

}  // namespace
