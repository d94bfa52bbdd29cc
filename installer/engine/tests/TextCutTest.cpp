// Cuts at byte capacities fall on character boundaries.
#include <gtest/gtest.h>

#include <string>

#include "engine/FixedText.h"
#include "engine/TextCut.h"

namespace {

TEST(EngineTextCut, CutsOnCharacterBoundaries) {
  struct Case {
    const char* text;
    int maxBytes;
    int length;
  } cases[] = {
      {"abcdef", 4, 4},  // ASCII: exactly at the capacity
      {"abcdef", 10, 6},
      {"ab\xC3\xA9z", 3, 2},  // a two-byte character across the cut is dropped whole
      {"ab\xC3\xA9z", 4, 4},
      {"a\xE2\x82\xAC", 2, 1},  // three-byte character
      {"a\xE2\x82\xAC", 3, 1},
      {"a\xE2\x82\xAC", 4, 4},
      {"\xF0\x9F\x98\x80!", 3, 0},  // four-byte character
      {"\xF0\x9F\x98\x80!", 4, 4},
      {"ab\x80\x80z", 3, 3},  // stray continuation bytes count as characters
      {"ab\xC3z", 3, 3},      // a lead byte without its continuation
      {"abc\xC3\xA9", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutLength(c.text, c.maxBytes), c.length) << c.text << " " << c.maxBytes;
  }
  EXPECT_EQ(cutLength(nullptr, 5), 0);
}

TEST(EngineTextCut, CopyAndAppendStayTerminated) {
  char buffer[6];
  EXPECT_EQ(copyCut(buffer, "ab\xC3\xA9z!", sizeof buffer), 5);
  EXPECT_STREQ(buffer, "ab\xC3\xA9z");
  EXPECT_EQ(copyCut(buffer, "abcd\xC3\xA9", sizeof buffer), 4);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(copyCut(buffer, nullptr, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(appendCut(buffer, "xyz", sizeof buffer), 3);
  EXPECT_EQ(appendCut(buffer, "\xE2\x82\xAC", sizeof buffer), 0);  // two bytes left: not enough
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(appendCut(buffer, "12", sizeof buffer), 2);
  EXPECT_STREQ(buffer, "xyz12");

  FixedText<4> small(std::string("a\xC3\xA9z").c_str());
  EXPECT_EQ(small.str(), "a\xC3\xA9");
  FixedText<3> smaller = small;  // copies between capacities cut again
  EXPECT_EQ(smaller.str(), "a");
}

TEST(EngineTextCut, FixedTextsStoreTheirOwnTextOrAPartOfIt) {
  FixedText<8> text("abcdefghij");
  EXPECT_EQ(text.str(), "abcdefg");
  text = text.c_str() + 2;  // a part of its own storage
  EXPECT_EQ(text.str(), "cdefg");
  text = text.str();  // the same text as a string
  EXPECT_EQ(text.str(), "cdefg");
  text = std::string("x\xC3\xA9\xC3\xA9\xC3\xA9yz");  // a string is cut as a C text is
  EXPECT_EQ(text.str(), "x\xC3\xA9\xC3\xA9\xC3\xA9");
  text = static_cast<const char*>(nullptr);
  EXPECT_TRUE(text.empty());
}

}  // namespace
