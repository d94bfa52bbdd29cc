// The module's native utilities: JSON escaping, trimming, the sRGB pair, version texts, library
// paths, the about text and the script scrambling.
#include "pim/AboutJson.h"
#include "pim/BuildStamp.h"
#include "tarncefapi/scene/JsonEscape.h"
#include "pim/LibraryPath.h"
#include "pim/ScriptScramble.h"
#include "pim/Srgb.h"
#include "pim/TextTrim.h"
#include "pim/VersionText.h"

#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Checks the module's small text, colour and version helpers against fixed rows, and three of them
// against outside programs as well. JSON escaping is compared with Python's json module, the about
// text is read back by jq, and script scrambling is compared with the build tool's Python
// scrambler. A missing python3 or jq fails the tests that look for it instead of skipping them.
// Each test builds its own input, so their order does not matter.
TEST(PimJsonEscapeTest, EscapesTheSevenAndOtherControlBytes) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // The row of other control bytes passes its length, 3, because a string made from the literal
  // alone would end at the leading zero byte.
  const Case cases[] = {
      {"plain", "abc", "abc"},
      {"empty", "", ""},
      {"short escapes", "\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"other control bytes", std::string("\x00\x01\x1f", 3), "\\u0000\\u0001\\u001f"},
      {"0x7F and multi-byte characters stay", "\x7f\xc3\xa4\xe2\x82\xac",
       "\x7f\xc3\xa4\xe2\x82\xac"},
      {"slash stays", "a/b", "a/b"},
  };
  for (const Case& c : cases) EXPECT_EQ(TarnCef::jsonEscape(c.in), c.out) << c.name;
}

// Random valid UTF-8 texts, control characters included, escaped here and by Python's json module.
TEST(PimJsonEscapeTest, AgreesWithPythonOnRandomUtf8) {
  ASSERT_TRUE(plat::testing::hostToolExists("python3"));
  // The fixed seed yields the same texts on each run, so a failure can be repeated.
  std::mt19937 random(20240531);
  std::vector<std::string> texts;
  for (int t = 0; t < 200; ++t) {
    std::u32string points;
    const int length = int(random() % 40);
    for (int i = 0; i < length; ++i) {
      // The five kinds cover control characters, the rest of one-byte UTF-8, and the two-, three-
      // and four-byte forms. The largest values are 0x1F, 0x7F, 0x7FF, 0xD7FF and 0x10FFFE, so no
      // surrogate and nothing beyond Unicode's range is produced.
      const int kind = int(random() % 5);
      char32_t cp = 0;
      if (kind == 0)
        cp = random() % 0x20;
      else if (kind == 1)
        cp = 0x20 + random() % 0x60;
      else if (kind == 2)
        cp = 0x80 + random() % 0x780;
      else if (kind == 3)
        cp = 0x800 + random() % 0xD000;  // below the surrogates
      else
        cp = 0x10000 + random() % 0xFFFFF;
      points.push_back(cp);
    }
    std::string utf8;
    for (char32_t cp : points) {
      // The lead byte carries the top bits and each following byte six more: U+00E4 gives 0xC0 | 3
      // = 0xC3, then 0x80 | 0x24 = 0xA4.
      if (cp < 0x80) {
        utf8 += char(cp);
      } else if (cp < 0x800) {
        utf8 += char(0xC0 | (cp >> 6));
        utf8 += char(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        utf8 += char(0xE0 | (cp >> 12));
        utf8 += char(0x80 | ((cp >> 6) & 0x3F));
        utf8 += char(0x80 | (cp & 0x3F));
      } else {
        utf8 += char(0xF0 | (cp >> 18));
        utf8 += char(0x80 | ((cp >> 12) & 0x3F));
        utf8 += char(0x80 | ((cp >> 6) & 0x3F));
        utf8 += char(0x80 | (cp & 0x3F));
      }
    }
    texts.push_back(utf8);
  }
  // The texts travel to Python as hexadecimal, one a line; it answers one escaped text a line.
  std::string input;
  // Hexadecimal keeps a newline inside a text from being taken for the end of its line. An empty
  // text is sent as an empty line and still gets an answer.
  for (const std::string& text : texts) {
    static const char kHex[] = "0123456789abcdef";
    for (unsigned char c : text) {
      input += kHex[c >> 4];
      input += kHex[c & 15];
    }
    input += '\n';
  }
  // The [:-1] drops the empty piece after the final newline. ensure_ascii=False leaves multi-byte
  // characters as they are, and [1:-1] strips the quotes json.dumps adds. Newlines within a text
  // come back escaped, so each answer fits on one line.
  const std::string script =
      "import json, sys\n"
      "for line in sys.stdin.read().split('\\n')[:-1]:\n"
      "    s = bytes.fromhex(line).decode('utf-8')\n"
      "    sys.stdout.buffer.write(json.dumps(s, ensure_ascii=False)[1:-1].encode('utf-8') + "
      "b'\\n')\n";
  auto run = plat::testing::runHostTool({"python3", "-c", script}, input);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream answers(run.out);
  std::string line;
  for (const std::string& text : texts) {
    // Stops at the first missing answer; otherwise the remaining texts would be compared with a
    // stale line.
    ASSERT_TRUE(std::getline(answers, line));
    EXPECT_EQ(TarnCef::jsonEscape(text), line);
  }
}

TEST(PimTextTrimTest, TrimsOnlyTheEndsAndKeepsTextsOfSetCharactersOnly) {
  struct Case {
    const char* in;
    const char* set;
    const char* right;
    const char* left;
  };
  // The second string is a set of characters, not a suffix: " \r\n" strips a blank, a return and a
  // newline in whatever order they stand. Blanks between other characters stay.
  const Case cases[] = {
      {"  line \r\n", " \r\n", "  line", "line \r\n"},
      {"\r\nline", "\r\n", "\r\nline", "line"},
      {"", " ", "", ""},
      {" \r\n", " \r\n", " \r\n", " \r\n"},  // made only of set characters: unchanged
      {"a b", " ", "a b", "a b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pim::trimRight(c.in, c.set), c.right) << '"' << c.in << '"';
    EXPECT_EQ(pim::trimLeft(c.in, c.set), c.left) << '"' << c.in << '"';
  }
}

TEST(PimSrgbTest, TransferPairsInSinglePrecision) {
  struct Case {
    float in;
    float encoded;
    float decoded;
  };
  // encode(0.5) = 1.055 * 0.5^0.41666666 - 0.055; decode(0.5) = ((0.5 + 0.055) / 1.055)^2.4.
  const Case cases[] = {
      {0.5f, 0.735356987f, 0.214041159f},
      {0.0031308f, 0.0404499359f, 0.000242321985f},
      {1.0f, 0.99999994f, 1.0f},
      {0.0f, 0.0f, 0.0f},
      {0.04045f, 0.222205490f, 0.00313080731f},
  };
  // Inputs near zero use sRGB's linear part: 0.0031308 * 12.92 = 0.04045 when encoding, and
  // 0.0031308 / 12.92 = 0.000242 when decoding.
  for (const Case& c : cases) {
    EXPECT_NEAR(pim::srgbEncode(c.in), c.encoded, 1e-6f) << c.in;
    EXPECT_NEAR(pim::srgbDecode(c.in), c.decoded, 1e-6f) << c.in;
  }
  // An exact comparison, because the tolerance of 1e-6 above would also accept 1.0, which is only
  // about 6e-8 away.
  EXPECT_EQ(pim::srgbEncode(1.0f), 0.99999994f);  // the single-precision constants show
}

TEST(PimVersionTextTest, BytesInMemoryOrderMajorMinorPatch) {
  // The major number takes the upper 16 bits, minor and patch one byte each. Minor and patch are
  // padded to two digits but not cut, so 4 prints as 04 and 255 stays 255.
  EXPECT_EQ(pim::versionText((3u << 16) | (4u << 8) | 2u), "3.04.02");
  EXPECT_EQ(pim::versionText((512u << 16) | (99u << 8) | 7u), "512.99.07");
  EXPECT_EQ(pim::versionText(0), "0.00.00");
  EXPECT_EQ(pim::versionText(0xFFFFFFFFu), "65535.255.255");
}

TEST(PimLibraryPathTest, FolderBaseNameAndDll) {
  EXPECT_EQ(pim::libraryPath("/opt/tarn", "tarncefapi"), "/opt/tarn/tarncefapi.dll");
  // The separator is added even after an empty folder, which makes the result a path from the
  // root.
  EXPECT_EQ(pim::libraryPath("", "x"), "/x.dll");
}

// The about text is JSON as jq reads it, with every value where it belongs.
TEST(PimAboutJsonTest, ExactTextAndJqReadsIt) {
  pim::AboutSources sources;
  // The folder, build time and build hash hold quotes, a tab and a backslash, so the expected text
  // also proves that these values are escaped.
  sources.moduleFolder = "/plug ins/\"Tarn\"";
  sources.sdkVersion = "3.04.02";
  sources.rendererVersion = "5.10.07";
  sources.kestoBuildDate = "Jan  2 2025";
  sources.kestoBuildTime = "12:34:56\t";
  sources.kestoBuildNumber = "42";
  sources.kestoBuildHash = "ab\"c\\d";
  // The stamp changes with the build, so the expected text is put together from the same stamp and
  // not from literals. Its parts go in unescaped, which holds as long as they contain no quotes,
  // backslashes or control characters.
  const pim::BuildStamp& stamp = pim::buildStamp();
  const std::string version = std::string(stamp.major) + "." + stamp.minor + "." + stamp.patch;
  const std::string expected =
      std::string("{\"href\": \"/plug ins/\\\"Tarn\\\"/../eula_ulk.html\"") +
      ",\"rigkit_version\":\"3.04.02\",\"tarn_version\":\"5.10.07\",\"platform\":\"win\"" +
      ",\"kesto_build_date\":\"Jan  2 2025\",\"kesto_build_time\":\"12:34:56\\t\"" +
      ",\"kesto_build_number\":\"42\",\"kesto_build_hash\":\"ab\\\"c\\\\d\"" +
      ",\"hostapp_name\":\"Tarn for SketchUp " + version + "\"" + ",\"hostapp_build_date\":\"" +
      stamp.date + "\",\"hostapp_build_time\":\"" + stamp.time + "\",\"hostapp_build_number\":\"" +
      stamp.number + "\",\"hostapp_build_mod\":\"ulk\",\"hostapp_build_hash\":\"" + stamp.revision +
      "\"}";
  const std::string text = pim::aboutJson(sources);
  EXPECT_EQ(text, expected);

  ASSERT_TRUE(plat::testing::hostToolExists("jq"));
  // keys_unsorted keeps the order of the text, where plain keys would sort the names, so the order
  // of the members is tested too.
  auto keys = plat::testing::runHostTool({"jq", "-r", "keys_unsorted | join(\",\")"}, text);
  ASSERT_EQ(keys.exitCode, 0) << keys.err;
  EXPECT_EQ(keys.out,
            "href,rigkit_version,tarn_version,platform,kesto_build_date,kesto_build_time,"
            "kesto_build_number,kesto_build_hash,hostapp_name,hostapp_build_date,"
            "hostapp_build_time,hostapp_build_number,hostapp_build_mod,hostapp_build_hash\n");
  // With -j jq prints the decoded strings without a final newline, so the escaped values must come
  // back exactly as they were set above.
  auto values = plat::testing::runHostTool(
      {"jq", "-j", "[.href, .kesto_build_time, .kesto_build_hash] | join(\"|\")"}, text);
  ASSERT_EQ(values.exitCode, 0) << values.err;
  EXPECT_EQ(values.out, "/plug ins/\"Tarn\"/../eula_ulk.html|12:34:56\t|ab\"c\\d");
}

TEST(PimBuildStampTest, VersionTextOfTheBuild) {
  const pim::BuildStamp& stamp = pim::buildStamp();
  EXPECT_EQ(std::string(pim::buildVersionText()), std::string(stamp.major) + "." + stamp.minor +
                                                      "." + stamp.patch + " ulk ( " + stamp.date +
                                                      " )");
  EXPECT_EQ(std::string(stamp.revision).size(), 7u);
}

// The texts scrambled by the build tool's scrambler (one run for all of them).
std::vector<std::string> scrambledByPython(const std::vector<std::string>& plains) {
  plat::testing::ScopedTempFolder folder("pim-scramble");
  std::vector<std::string> argv = {"python3", PIM_SCRAMBLER};
  // The scrambler takes its arguments in pairs, input then output: plain0.rb is followed by
  // plain0.rbc.
  for (size_t i = 0; i < plains.size(); ++i) {
    const std::string in = folder.file("plain" + std::to_string(i) + ".rb");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool starts. Binary mode keeps the bytes unchanged.
    std::ofstream(in, std::ios::binary) << plains[i];
    argv.push_back(in);
    argv.push_back(in + "c");
  }
  auto run = plat::testing::runHostTool(argv);
  // A fatal assertion cannot be used in a function that returns a value. After a failed run, an
  // output that was not written is read as an empty string.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> out;
  for (size_t i = 0; i < plains.size(); ++i) {
    std::ifstream file(folder.file("plain" + std::to_string(i) + ".rbc"), std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return out;
}

// The build tool's scrambling (written in Python from the documented passes) is undone here, for
// texts of every small length and a longer one, and scrambling here gives the tool's bytes.
TEST(PimScriptScrambleTest, UnscramblesWhatTheToolWrites) {
  std::vector<std::string> plains = {"", "p", "pu", "puts 1", "# \xc3\xa4\n puts 'x'\n"};
  std::string longer;
  for (int i = 0; i < 3000; ++i) longer += char('a' + i % 26);
  plains.push_back(longer);
  const std::vector<std::string> scrambled = scrambledByPython(plains);
  ASSERT_EQ(scrambled.size(), plains.size());
  for (size_t i = 0; i < plains.size(); ++i) {
    const std::string& plain = plains[i];
    std::string bytes = scrambled[i];
    ASSERT_EQ(bytes.size(), plain.size());
    // Only texts of more than 3 bytes are required to change; shorter ones may come out of the
    // scrambler as they went in.
    if (plain.size() > 3) {
      EXPECT_NE(bytes, plain);
    }
    // Works in place on a copy and leaves the length alone, so scrambled[i] is still intact for
    // the comparison below.
    pim::unscrambleScript(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(bytes, plain);

    // Comparing this direction with the tool's bytes as well catches a pair of errors that would
    // cancel out in a round trip.
    std::string again = plain;
    pim::scrambleScript(reinterpret_cast<unsigned char*>(again.data()), again.size());
    EXPECT_EQ(again, scrambled[i]);
  }
}

}  // namespace
