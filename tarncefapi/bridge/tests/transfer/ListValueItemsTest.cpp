// The fast list readers of the transfer give what the scene's stream-based readers give.
#include "bridge/ListValueItems.h"
#include "scene/ValueText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The callback receives views, and emplace_back copies them into strings, so the result can be
// compared with the stream reader's vector.
std::vector<std::string> fastItems(const std::string& text) {
  std::vector<std::string> items;
  TarnCef::forEachListItem(text, [&](std::string_view item) { items.emplace_back(item); });
  return items;
}

std::vector<std::string> streamItems(const std::string& text) {
  std::vector<std::string> items;
  TarnCef::parseListValue(text, items);
  return items;
}

// Both readers on one text: the same success and the same number.
void expectSameInt(const std::string& text) {
  // Both numbers start from the same value, so a write on failure shows up. When the readers
  // disagree on success, the first EXPECT reports it, and the else branch still checks that the
  // fast reader left its number alone.
  int fast = -12345, stream = -12345;
  const bool fastRead = TarnCef::readIntLikeStream(text, fast);
  const bool streamRead = TarnCef::textToInt(text, stream);
  EXPECT_EQ(fastRead, streamRead) << "'" << text << "'";
  if (fastRead && streamRead) {
    EXPECT_EQ(fast, stream) << "'" << text << "'";
  } else {
    EXPECT_EQ(fast, -12345) << "'" << text << "'";  // untouched on failure
  }
}

TEST(BridgeListValueItems, CutsAsTheSceneDoes) {
  const char* texts[] = {"",
                         "List()",
                         "List(1,2,3)",
                         "List( 1 , 2 ,3 )",
                         "List(,,1,,)",
                         "List( , )",
                         "no parentheses",
                         "List(1,2",
                         ")List(1(",
                         "List((1),2)",
                         "List(\t1\r\n,\v2\f)",
                         "(a)b(c)",
                         "List(a b, c)",
                         "x(1)y(2)z"};
  for (const char* text : texts) EXPECT_EQ(fastItems(text), streamItems(text)) << text;
}

TEST(BridgeListValueItems, ReadsIntegersAsTheStreamDoes) {
  // Pairs such as 2147483647 and 2147483648 lie on either side of an int limit. The expected
  // answers come from textToInt at run time, so none are listed here.
  const char* texts[] = {
      "0",          "42",         "-42",         "+7",          "  12",
      "\t-3x",      "12abc",      "0x10",        "007",         "-0",
      "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999999",
      "",           " ",          "-",           "+",           "+-1",
      "- 1",        "abc",        ".5",          "1.5",         "1e3",
      "\n\n9"};
  for (const char* text : texts) expectSameInt(text);
}

TEST(BridgeListValueItems, RandomTextsAgreeWithTheStreamReader) {
  // The fixed seed, with plain modulo instead of a standard distribution, gives the same texts
  // under every standard library, so a failure can be repeated. Lengths run from 0 to 13.
  std::mt19937 random(29);
  const std::string alphabet = " \t+-0123456789x.e,()";
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int length = static_cast<int>(random() % 14);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    expectSameInt(text);
    EXPECT_EQ(fastItems(text), streamItems(text)) << text;
  }
}

TEST(BridgeListValueItems, ReadsAMillionNumbers) {
  std::string text = "ListInt(";
  for (int i = 0; i < 1000000; ++i) {
    if (i) text += ", ";
    // Values run from -3500000 (i = 0) to 3499993 (i = 999999), which fits an int; the running sum
    // does not, hence long long.
    text += std::to_string(i * 7 - 3500000);
  }
  text += ")";
  long long sum = 0;
  size_t count = 0;
  TarnCef::forEachListItem(text, [&](std::string_view item) {
    int v = 0;
    // An unreadable item adds to neither total. The count is needed beside the sum: i = 500000
    // gives 0, and losing that item would leave the sum unchanged.
    if (TarnCef::readIntLikeStream(item, v)) {
      sum += v;
      ++count;
    }
  });
  EXPECT_EQ(count, 1000000u);
  long long expected = 0;
  for (int i = 0; i < 1000000; ++i) expected += i * 7LL - 3500000;
  EXPECT_EQ(sum, expected);
}

}  // namespace
