/*
 * Checks text replacement in three forms (a table of pairs, one key in a string, one key in a
 * fixed buffer), the expansion of ${NAME} references from the environment, and escaping. The
 * replacements share one rule: text just written is not searched again. Expansion does the
 * opposite and looks at inserted values for further references, so many of its tests are about
 * where it stops: a limit on nesting and a limit on length. Tests that set variables go through a
 * fixture that empties them afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plat/DebugOutput.h"
#include "plat/Env.h"
#include "tutils/TextReplace.h"

using TUtils::CharString;

namespace {

// Null and empty strings must look different in a comparison, so null has its own mark and all
// other text stands in brackets.
std::string show(const CharString& s) {
  return s.isNull() ? "<null>" : "[" + std::string(s.text()) + "]";
}

PArray<StringPair> pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
  PArray<StringPair> out(100);
  for (const auto& p : list) out.append(StringPair(p.first, p.second));
  return out;
}

TEST(TUtilsReplaceAll, OnePassFirstPairWins) {
  struct Case {
    const char* what;
    const char* text;
    PArray<StringPair> table;
    const char* expected;
  };
  // The leftmost match wins first, and list order decides only between keys that match at the same
  // place. In "abcd" the key "ab" starts at 0, before "bc" at 1, so the result is "Ycd" although
  // "bc" is listed first. The search then goes on behind the match: "aaa" with "aa" gives "b" and
  // a left-over "a".
  const Case cases[] = {
      {"simple", "abab", pairs({{"a", "xy"}, {"b", ""}}), "[xyxy]"},
      {"no match", "hello", pairs({{"z", "q"}}), "[hello]"},
      {"empty result", "bb", pairs({{"b", ""}}), "[]"},
      {"same position, list order", "abc", pairs({{"a", "1"}, {"ab", "2"}}), "[1bc]"},
      {"same position, longer first", "abc", pairs({{"ab", "2"}, {"a", "1"}}), "[2c]"},
      {"overlapping keys", "abcd", pairs({{"bc", "X"}, {"ab", "Y"}}), "[Ycd]"},
      {"key overlapping itself", "aaaa", pairs({{"aa", "b"}}), "[bb]"},
      {"odd self overlap", "aaa", pairs({{"aa", "b"}}), "[ba]"},
      {"values not searched again", "ab", pairs({{"a", "b"}, {"b", "c"}}), "[bc]"},
      {"empty key ignored", "ab", pairs({{"", "X"}, {"b", "Y"}}), "[aY]"},
      {"null value", "ab", pairs({{"a", nullptr}}), "[b]"},
      {"empty text", "", pairs({{"a", "b"}}), "[]"},
      {"UTF-8 bytes", "gr\xC3\xBC\xC3\x9F", pairs({{"\xC3\xBC", "ue"}, {"\xC3\x9F", "ss"}}),
       "[gruess]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(TUtils::replaceAll(c.text, c.table)), c.expected) << c.what;
  // Null text stays null rather than turning into an empty string.
  EXPECT_EQ(show(TUtils::replaceAll(nullptr, pairs({{"a", "b"}}))), "<null>");
  EXPECT_EQ(show(TUtils::replaceAll("abc", PArray<StringPair>(100))), "[abc]");
}

TEST(TUtilsReplaceAll, LongTextWithManyMatches) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    text += "<%NAME%>";
    expected += "<value>";
  }
  EXPECT_EQ(show(TUtils::replaceAll(text.c_str(), pairs({{"%NAME%", "value"}}))),
            "[" + expected + "]");
}

TEST(TUtilsReplaceOccurrences, LeftToRight) {
  CharString s("aaa");
  TUtils::replaceOccurrences(s, CharString("aa"), CharString("b"));
  EXPECT_EQ(show(s), "[ba]");
  CharString t("x.y.z");
  // The replacement contains the key, so a search that began again inside it would never end.
  TUtils::replaceOccurrences(t, CharString("."), CharString("..."));
  EXPECT_EQ(show(t), "[x...y...z]");
  CharString u("abc");
  // An empty key changes nothing, and a null replacement deletes the key, leaving "ac".
  TUtils::replaceOccurrences(u, CharString(""), CharString("X"));
  TUtils::replaceOccurrences(u, CharString("b"), CharString());
  EXPECT_EQ(show(u), "[ac]");
}

TEST(TUtilsEnvironmentReferences, FindInnermostReference) {
  const char* s = nullptr;
  const char* e = nullptr;
  const char* text = "x${A${B}}y";
  // The inner reference must come first because its value is part of the outer name. The end
  // pointer stands on the closing brace itself, hence the + 1 in the length.
  ASSERT_TRUE(TUtils::findInnermostReference(text, &s, &e));
  EXPECT_EQ(std::string(s, static_cast<size_t>(e - s + 1)), "${B}");
  // A stray "}" before the first "${" does not hide the reference behind it.
  const char* stray = "a}b${C}";
  ASSERT_TRUE(TUtils::findInnermostReference(stray, &s, &e));
  EXPECT_EQ(std::string(s, static_cast<size_t>(e - s + 1)), "${C}");
  EXPECT_FALSE(TUtils::findInnermostReference("no refs }", &s, &e));
  EXPECT_FALSE(TUtils::findInnermostReference("${open", &s, &e));
  EXPECT_FALSE(TUtils::findInnermostReference(nullptr, &s, &e));
}

// Environment variables belong to the whole process, so each name set here is remembered and
// emptied in the destructor, which runs even when an assertion ended the test early.
class TUtilsExpandEnvironment : public ::testing::Test {
 protected:
  void set(const std::string& name, const std::string& value) {
    // A failed ASSERT leaves this helper only, not the test that called it, and the name is then
    // not recorded.
    ASSERT_TRUE(plat::setEnv(name, value));
    names_.push_back(name);
  }
  ~TUtilsExpandEnvironment() override {
    for (const std::string& n : names_) plat::setEnv(n, "");
  }
  std::vector<std::string> names_;
};

TEST_F(TUtilsExpandEnvironment, ExpandsInnermostFirstAndValuesLater) {
  set("TUTILS_X_A", "alpha");
  set("TUTILS_X_B", "A");
  set("TUTILS_X_REF", "<${TUTILS_X_A}>");
  struct Case {
    const char* text;
    const char* expected;
  };
  // In the second case the inner reference gives "A", which completes the name TUTILS_X_A and so
  // leads to "alpha". An unset or empty name expands to nothing, while a reference without its
  // closing brace stays as it stands.
  const Case cases[] = {
      {"${TUTILS_X_A}/${TUTILS_X_A}", "[alpha/alpha]"},
      {"${TUTILS_X_${TUTILS_X_B}}", "[alpha]"},
      {"v=${TUTILS_X_REF}", "[v=<alpha>]"},
      {"${TUTILS_X_UNSET_NAME}!", "[!]"},
      {"a}b${TUTILS_X_A}", "[a}balpha]"},
      {"${}x", "[x]"},
      {"${TUTILS_X_A", "[${TUTILS_X_A]"},
      {"plain", "[plain]"},
  };
  for (const Case& c : cases) {
    CharString s(c.text);
    EXPECT_TRUE(TUtils::expandEnvironmentReferences(s)) << c.text;
    EXPECT_EQ(show(s), c.expected) << c.text;
  }
}

TEST_F(TUtilsExpandEnvironment, SelfReferenceEnds) {
  set("TUTILS_X_SELF", "[${TUTILS_X_SELF}]");
  CharString s("${TUTILS_X_SELF}");
  CharString warning;
  std::string debugOutput;
  // The capture holds a reference to a local string, so it has to be taken off again before the
  // test ends.
  plat::setDebugOutputCapture([&](std::string_view t) { debugOutput.append(t); });
  EXPECT_FALSE(TUtils::expandEnvironmentReferences(s, &warning));
  plat::setDebugOutputCapture(nullptr);
  EXPECT_EQ(std::strncmp(warning.text(), "WARNING: ", 9), 0);
  // The warning goes to the caller's string and, with a line feed added, to the debug output.
  EXPECT_EQ(debugOutput, std::string(warning.text()) + "\n");
  // Expanded a bounded number of times, the last reference left as it stands.
  std::string expected = std::string(32, '[') + "${TUTILS_X_SELF}" + std::string(32, ']');
  EXPECT_EQ(show(s), "[" + expected + "]");

  set("TUTILS_X_P", "${TUTILS_X_Q}");
  set("TUTILS_X_Q", "${TUTILS_X_P}");
  // Neither value names its own variable, so the loop shows only across the two. The warning
  // argument may be left out.
  CharString cycle("${TUTILS_X_P}");
  EXPECT_FALSE(TUtils::expandEnvironmentReferences(cycle));
}

TEST_F(TUtilsExpandEnvironment, DoublingStopsAtTheSizeBound) {
  set("TUTILS_X_D", "${TUTILS_X_D}${TUTILS_X_D}");
  CharString s("${TUTILS_X_D}");
  CharString warning;
  EXPECT_FALSE(TUtils::expandEnvironmentReferences(s, &warning));
  EXPECT_LE(s.length(), TUtils::kMaxExpandedLength);
  // More than half of the bound must be used, which shows that expansion went on until the size
  // stopped it.
  EXPECT_GT(s.length(), TUtils::kMaxExpandedLength / 2);
  EXPECT_NE(std::strstr(warning.text(), "WARNING: "), nullptr);
}

TEST_F(TUtilsExpandEnvironment, ManyDifferentReferencesExpandFully) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    std::string name = "TUTILS_X_MANY_" + std::to_string(i);
    set(name, "v" + std::to_string(i));
    text += "${" + name + "};";
    expected += "v" + std::to_string(i) + ";";
  }
  // This makes 600 expansions in one text, far above the 32 allowed inside one another, so the
  // total number must not be what is limited.
  text += text;  // every reference twice
  expected += expected;
  CharString s(text.c_str());
  EXPECT_TRUE(TUtils::expandEnvironmentReferences(s));
  EXPECT_EQ(show(s), "[" + expected + "]");
}

TEST_F(TUtilsExpandEnvironment, SharedReferenceInManyValuesIsNoLoop) {
  // Forty variables whose values all name one common variable: the common reference is expanded
  // forty times, but never inside its own expansion, so everything expands.
  set("TUTILS_X_ROOT", "C:\\root");
  std::string text;
  std::string expected;
  // Forty is above the nesting limit of 32, so a plain count of expansions per name would stop
  // this text wrongly.
  for (int i = 0; i < 40; ++i) {
    std::string name = "TUTILS_X_DIR_" + std::to_string(i);
    set(name, "${TUTILS_X_ROOT}\\d" + std::to_string(i));
    text += "${" + name + "};";
    expected += "C:\\root\\d" + std::to_string(i) + ";";
  }
  CharString s(text.c_str());
  CharString warning;
  EXPECT_TRUE(TUtils::expandEnvironmentReferences(s, &warning))
      << (warning.text() ? warning.text() : "");
  EXPECT_EQ(show(s), "[" + expected + "]");

  // A reference that is expanded again inside its own expansion still stops, even when other texts
  // reach it too.
  set("TUTILS_X_LOOP", "<${TUTILS_X_ROOT}${TUTILS_X_LOOP}>");
  CharString loop("${TUTILS_X_DIR_0}|${TUTILS_X_LOOP}");
  EXPECT_FALSE(TUtils::expandEnvironmentReferences(loop));
  std::string looped = std::string(loop.text());
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the text: the harmless reference is expanded in full and the looping one at least
  // once.
  EXPECT_EQ(looped.rfind("C:\\root\\d0|<C:\\root", 0), 0u) << looped;
  EXPECT_NE(looped.find("${TUTILS_X_LOOP}"), std::string::npos);
}

TEST_F(TUtilsExpandEnvironment, LongTextExpandsWhileItDoesNotGrowPastTheBound) {
  // A text already longer than the bound still has its references expanded as long as it does not
  // grow beyond its own length.
  set("TUTILS_X_SHORT", "s");
  // The reference takes 17 bytes and its value 1, so the text shrinks by 16 while staying above
  // the bound.
  std::string filler(TUtils::kMaxExpandedLength + 100, 'f');
  CharString s((filler + "${TUTILS_X_SHORT}").c_str());
  EXPECT_TRUE(TUtils::expandEnvironmentReferences(s));
  EXPECT_EQ(std::string(s.text()), filler + "s");
}

TEST(TUtilsReplaceInBuffer, GrowsShrinksAndCuts) {
  char buf[16] = "a-b-c";
  // The size passed is that of the whole array, closing NUL included, and the result is the number
  // of replacements.
  EXPECT_EQ(TUtils::replaceInBuffer(buf, sizeof buf, "-", "--"), 2);
  EXPECT_STREQ(buf, "a--b--c");
  EXPECT_EQ(TUtils::replaceInBuffer(buf, sizeof buf, "--", "+"), 2);
  EXPECT_STREQ(buf, "a+b+c");
  EXPECT_EQ(TUtils::replaceInBuffer(buf, sizeof buf, "+", "="), 2);
  EXPECT_STREQ(buf, "a=b=c");

  // A written replacement is not searched again.
  char grow[16] = "xxxxa";
  EXPECT_EQ(TUtils::replaceInBuffer(grow, sizeof grow, "a", "ab"), 1);
  EXPECT_STREQ(grow, "xxxxab");
  char self[16] = "aa";
  // Two matches in the original text give two replacements; searching the written "aa" again would
  // go on until the buffer was full.
  EXPECT_EQ(TUtils::replaceInBuffer(self, sizeof self, "a", "aa"), 2);
  EXPECT_STREQ(self, "aaaa");

  // Text beyond the buffer's last byte is cut there.
  char small[8] = "a.b.c";
  // The full result "a...b...c" has nine characters, but eight bytes hold seven and the NUL, so
  // the second replacement is itself cut.
  TUtils::replaceInBuffer(small, sizeof small, ".", "...");
  EXPECT_STREQ(small, "a...b..");
  EXPECT_EQ(TUtils::replaceInBuffer(small, sizeof small, "", "x"), 0);
}

TEST(TUtilsEscaping, EscapeAndUnescape) {
  EXPECT_EQ(show(TUtils::escapeChar("say \"hi\"", '"', '\\')), "[say \\\"hi\\\"]");
  EXPECT_EQ(show(TUtils::escapeChar("plain", '"', '\\')), "[plain]");
  // With a NUL as the character to escape nothing is changed, and null text comes back as an empty
  // string, not as null.
  EXPECT_EQ(show(TUtils::escapeChar("a\"b", '\0', '\\')), "[a\"b]");
  EXPECT_EQ(show(TUtils::escapeChar(nullptr, '"', '\\')), "[]");

  char text[] = "say \\\"hi\\\" c:\\\\dir \\n end\\";
  // The three removed are the backslashes before the two quotes and the first of the pair after
  // "c:". The one before "n" stays because "n" is not in the set, and the last one stays because
  // nothing follows it.
  EXPECT_EQ(TUtils::unescapeChars(text, '\\', "\"\\"), 3);
  EXPECT_STREQ(text, "say \"hi\" c:\\dir \\n end\\");
  EXPECT_EQ(TUtils::unescapeChars(nullptr, '\\', "\""), -1);
  EXPECT_EQ(TUtils::unescapeChars(text, '\\', nullptr), -1);
}

}  // namespace
