// Windows code pages: characters of single bytes and of pairs, lead bytes, the numbers that are no
// code page, and every byte of the single-byte ANSI code pages against Python's codecs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/CodePage.h"
#include "plat/testing/HostTool.h"

namespace {

// One row of the table below. It needs one or two bytes, because their count picks the lookup and
// any count but one reads bytes[1].
struct CharacterCase {
  const char* what;
  unsigned page;
  std::vector<unsigned char> bytes;  // one byte or a lead byte and its trail byte
  char32_t expected;                 // 0: no character
};

TEST(PlatCodePage, BytesAndPairsGiveTheirCharacters) {
  // Some rows guard the pairing rules: in page 932 the trail byte 0x5C, an ASCII backslash by
  // itself, still completes the pair 83 5C to U+30BD, while 82 20 gives 0 and does not fall back
  // to either byte.
  const CharacterCase cases[] = {
      {"Thai ko kai", 874, {0xA1}, 0x0E01},
      {"Thai euro", 874, {0x80}, 0x20AC},
      {"Central European S caron", 1250, {0x8A}, 0x0160},
      {"Cyrillic Pe", 1251, {0xCF}, 0x041F},
      {"Cyrillic ya", 1251, {0xFF}, 0x044F},
      {"Cyrillic undefined byte", 1251, {0x98}, 0},
      {"Western e acute", 1252, {0xE9}, 0x00E9},
      {"Western undefined byte", 1252, {0x81}, 0},
      {"Greek omega", 1253, {0xF9}, 0x03C9},
      {"Turkish g breve", 1254, {0xF0}, 0x011F},
      {"Hebrew alef", 1255, {0xE0}, 0x05D0},
      {"Arabic alef", 1256, {0xC7}, 0x0627},
      {"Baltic s caron", 1257, {0xF0}, 0x0161},
      {"Vietnamese d stroke", 1258, {0xF0}, 0x0111},
      {"Japanese hiragana a", 932, {0x82, 0xA0}, 0x3042},
      {"Japanese half-width katakana", 932, {0xB1}, 0xFF71},
      {"Japanese trail byte as backslash", 932, {0x83, 0x5C}, 0x30BD},
      {"Japanese lead byte with a wrong trail", 932, {0x82, 0x20}, 0},
      {"Simplified Chinese ni", 936, {0xC4, 0xE3}, 0x4F60},
      {"Korean han", 949, {0xC7, 0xD1}, 0xD55C},
      {"Traditional Chinese zhong", 950, {0xA4, 0xA4}, 0x4E2D},
      {"ASCII in a double-byte page", 932, {0x41}, 0x41},
      {"Mac Roman e acute", 10000, {0x8E}, 0x00E9},
      {"Mac Roman bullet", 10000, {0xA5}, 0x2022},
      {"OEM United States box corner", 437, {0xC9}, 0x2554},
      {"OEM Multilingual e acute", 850, {0x82}, 0x00E9},
  };
  for (const CharacterCase& c : cases) {
    const plat::CodePage* page = plat::CodePage::find(c.page);
    // Ends the test at a missing page, since the pointer is used next; the checks that only
    // compare let the remaining rows run.
    ASSERT_NE(page, nullptr) << c.what;
    EXPECT_EQ(page->number(), c.page);
    const char32_t got =
        c.bytes.size() == 1 ? page->character(c.bytes[0]) : page->character(c.bytes[0], c.bytes[1]);
    // Compared as plain integers, so that a failure prints the two code points as numbers.
    EXPECT_EQ(static_cast<unsigned>(got), static_cast<unsigned>(c.expected)) << c.what;
  }
}

TEST(PlatCodePage, LeadBytesOnlyInDoubleBytePages) {
  const plat::CodePage* japanese = plat::CodePage::find(932);
  const plat::CodePage* cyrillic = plat::CodePage::find(1251);
  ASSERT_TRUE(japanese && cyrillic);
  EXPECT_TRUE(japanese->doubleByte());
  EXPECT_TRUE(japanese->isLeadByte(0x82));
  EXPECT_EQ(static_cast<unsigned>(japanese->character(0x82)), 0u);  // a lead byte alone
  EXPECT_FALSE(japanese->isLeadByte(0xB1));
  EXPECT_FALSE(japanese->isLeadByte(0x41));
  EXPECT_FALSE(cyrillic->doubleByte());
  for (unsigned b = 0; b < 256; ++b)
    EXPECT_FALSE(cyrillic->isLeadByte(static_cast<unsigned char>(b)));
  // A pair has no character in a single-byte page, even though 0xCF alone is one in 1251 (U+041F
  // in the table above).
  EXPECT_EQ(static_cast<unsigned>(cyrillic->character(0xCF, 0xCF)), 0u);
  // The same page each time, from any thread.
  const plat::CodePage* fromThread = nullptr;
  // The join comes before fromThread is read, so the plain pointer needs no lock. The check is for
  // the same object, not for an equal one.
  std::thread([&] { fromThread = plat::CodePage::find(932); }).join();
  EXPECT_EQ(fromThread, japanese);
}

TEST(PlatCodePage, NumbersThatAreNoCodePageGiveNull) {
  // 0, UTF-8, UTF-16, a stateful page, numbers no machine has, beyond 16 bits.
  for (unsigned number : {0u, 65001u, 1200u, 50220u, 12345u, 70000u, 0x10000u + 1252u}) {
    // The last number is 66788, whose low 16 bits are 1252: a lookup that cut the number to 16
    // bits would wrongly find the Western page.
    EXPECT_EQ(plat::CodePage::find(number), nullptr) << number;
  }
}

// Every byte of the single-byte ANSI code pages as Python's codecs read it (an undefined byte is
// no character).
TEST(PlatCodePage, SingleBytePagesAgreeWithPython) {
  if (!plat::testing::hostToolExists("python3")) GTEST_SKIP() << "python3 is needed";
  // Prints one line for each page number given, with 256 decimal code points in byte order. For
  // page 874 the value at byte 0x80 is 8364, which is 0x20AC. An undefined byte prints 0, the same
  // value character() gives for no character.
  const char script[] =
      "import sys\n"
      "for cp in sys.argv[1:]:\n"
      "    out = []\n"
      "    for b in range(256):\n"
      "        try: out.append(str(ord(bytes([b]).decode('cp' + cp))))\n"
      "        except UnicodeDecodeError: out.append('0')\n"
      "    print(' '.join(out))\n";
  const std::vector<unsigned> pages = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
  // With -c, Python sets sys.argv[0] to "-c", so the page numbers appended next are exactly
  // sys.argv[1:].
  std::vector<std::string> argv = {"python3", "-c", script};
  for (unsigned page : pages) argv.push_back(std::to_string(page));
  const plat::testing::HostToolRun run = plat::testing::runHostTool(argv);
  // A codec Python lacks raises LookupError, which the script does not catch, so the run fails
  // here with the traceback shown.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  // Walks the pages in the order they were passed, which is what ties each output line to its
  // page.
  for (unsigned number : pages) {
    const plat::CodePage* page = plat::CodePage::find(number);
    ASSERT_NE(page, nullptr) << number;
    EXPECT_FALSE(page->doubleByte()) << number;
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << number;
    std::istringstream values(line);
    for (unsigned b = 0; b < 256; ++b) {
      unsigned expected = 0;
      values >> expected;
      // For byte 0 both sides are 0 as well, there meaning the character U+0000 and not an
      // undefined byte.
      EXPECT_EQ(static_cast<unsigned>(page->character(static_cast<unsigned char>(b))), expected)
          << "code page " << number << ", byte " << b;
    }
  }
}

}  // namespace
