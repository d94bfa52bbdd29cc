// Plugin names: sanitizing, the characters it replaces, the top-level name and the UTF-8 code point
// conversions.
#include "scene/PluginNames.h"

#include <gtest/gtest.h>

namespace TarnCef {
namespace {

struct SanitizeCase {
  std::string in;
  std::string out;
};

TEST(ScenePluginNames, SanitizeReplacesEachRejectedCodePointByOneUnderscore) {
  const SanitizeCase cases[] = {
      {"/my:mat;1", "/my_mat_1"},
      {"/é", "/é"},
      {"/a\xC2\x85"
       "b",
       "/a_b"},  // U+0085: two bytes become one "_"
      {"/a\"b'c,d@e\\f", "/a_b_c_d_e_f"},
      {std::string("/a\x01\x1F\x7F", 5), "/a___"},
      {"/a b/c", "/a b/c"},                                // space and "/" stay
      {"/\xC2\xA0\xE2\x82\xAC", "/\xC2\xA0\xE2\x82\xAC"},  // U+00A0 and the euro sign stay
      {"no slash", "no slash"},  // a leading "/" is neither added nor required
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto sanitized = sanitizePluginName(c.in);
    ASSERT_TRUE(sanitized.has_value()) << c.in;
    EXPECT_EQ(*sanitized, c.out) << c.in;
  }
}

TEST(ScenePluginNames, SanitizeFailsOnMalformedUtf8) {
  for (const std::string bad :
       {"/\xE9", "/\xC0\xAF", "/\xED\xA0\x80", "/\xF4\x90\x80\x80", "/\xE2\x82"}) {
    EXPECT_FALSE(sanitizePluginName(bad).has_value()) << bad;
    EXPECT_FALSE(utf8ToCodePoints(bad).has_value()) << bad;
  }
}

TEST(ScenePluginNames, ValidNameCharacters) {
  for (char32_t c : {U'\0', U'\x1F', U'"', U'\'', U',', U':', U';', U'@', U'\\', U'\x7F', U'\x9F'})
    EXPECT_FALSE(isValidNameChar(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U' ', U'/', U'#', U'_', U'a', U'\xA0', U'\x1F600'})
    EXPECT_TRUE(isValidNameChar(c)) << static_cast<unsigned>(c);
  // A name is plain when each byte is ASCII that the rule accepts.
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::string name{'/', static_cast<char>(byte), 'x'};
    EXPECT_EQ(isPlainPluginName(name), byte < 128 && isValidNameChar(byte)) << byte;
  }
}

TEST(ScenePluginNames, CodePointRoundTrip) {
  const std::string text = "/a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const auto codePoints = utf8ToCodePoints(text);
  ASSERT_TRUE(codePoints.has_value());
  EXPECT_EQ(*codePoints, (std::u32string{U'/', U'a', U'\xE9', U'\x20AC', U'\x1F600'}));
  EXPECT_EQ(codePointsToUtf8(*codePoints), text);
  EXPECT_FALSE(codePointsToUtf8(std::u32string{U'a', static_cast<char32_t>(0xD800)}).has_value());
}

TEST(ScenePluginNames, TopLevelName) {
  EXPECT_EQ(topLevelName("/a/b/c"), "/a");
  EXPECT_EQ(topLevelName("/a"), "/a");
  EXPECT_EQ(topLevelName("/"), "");
  EXPECT_EQ(topLevelName(""), "");
  EXPECT_EQ(topLevelName("/mat/TarnBRDF"), "/mat");
}

}  // namespace
}  // namespace TarnCef
