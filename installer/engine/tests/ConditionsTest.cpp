// The condition language: grammar, operands, comparisons, malformed conditions and the expansion of
// variable references before evaluation.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/TestEngine.h"
#include "engine/ConditionReader.h"

namespace {

struct Case {
  const char* condition;
  int result;
};

void expectAll(TestEngine& t, const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    t.log.clearLines();
    const Case& c = cases[i];
    EXPECT_EQ(t.engine.evaluateCondition(c.condition), c.result) << "condition: " << c.condition;
    // Every malformed condition, and only those, is reported with its text.
    bool warned = t.log.hasLineContaining(
        std::string("WARNING: Encountered errors in condition: \"") + c.condition + "\"");
    EXPECT_EQ(warned, c.result == -1) << "condition: " << c.condition;
  }
}

TEST(EngineConditions, GrammarAndOperators) {
  TestEngine t;
  const Case cases[] = {
      {"", 1},
      {"1", 1},
      {"0", 0},
      {"'no'", 1},
      {"''", 1},  // a text alone always holds
      {"1 == 1 ; 0", 1},
      {"1 == 1 , 0", 0},
      {"(0;1),1", 1},
      {"0;0;1", 1},
      {"1,1,1;0", 1},
      {"1==1)", 1},  // the condition ends at ")"
      {"(1==1", 1},  // a missing ")" is accepted
      {"((1))", 1},
      {"(0)", 0},
      {"1 abc", 1},  // characters after the condition are not read
      {"\t1 \t==\t 1 ", 1},
      {"2 != 3", 1},
      {"2 < 3", 1},
      {"3 <= 3", 1},
      {"4 > 3", 1},
      {"3 >= 4", 0},
      {"10 > 9", 1},
      {"10 < 9", 0},
      {"'abc' == 'abc'", 1},
      {"'b' > 'a'", 1},
      {"'a' < 'b'", 1},
      {"'B' < 'a'", 1},   // byte order
      {"'10' < '9'", 1},  // texts compare byte by byte
      {"'x' == 0", 0},    // a text counts as -2
      {"'x' < 1", 1},
      {"'x' == (0;0) , 0 == (0)", 0},
      {"(1) == 1", 1},
      {"'abc", 1},  // the closing apostrophe is optional
      {"'abc == 'abc", 1},
  };
  expectAll(t, cases, sizeof cases / sizeof cases[0]);
  EXPECT_EQ(t.engine.evaluateCondition(nullptr), 1);
}

TEST(EngineConditions, Numbers) {
  TestEngine t;
  const Case cases[] = {
      {"0x10 == 16", 1},
      {"010 == 8", 1},
      {"09 == 9", 1},  // octal digits include 8 and 9
      {"0 == 0", 1},
      {"0X1f == 31", 1},
      {"0xFFFFFFFF == 2147483647", 1},
      {"0x7FFFFFFF == 2147483647", 1},
      {"0x == 0", 1},
      {"0x00000001F == 1", 1},  // the first eight digits count
      // Large decimal and octal literals saturate as hexadecimal ones do, instead of wrapping to
      // the error and text markers.
      {"4294967295 == 2147483647", 1},
      {"4294967294 > 0", 1},
      {"99999999999999999999 == 2147483647", 1},
      {"037777777777 == 2147483647", 1},
      {"4294967294", 1},
      // Differences are taken in 64 bits: no overflow turns a comparison around.
      {"2147483647 > 0", 1},
      {"0 < 2147483647", 1},
      {"'x' < 2147483647", 1},
      {"2147483647 > 'x'", 1},
  };
  expectAll(t, cases, sizeof cases / sizeof cases[0]);
}

TEST(EngineConditions, MalformedConditionsCountAsHolding) {
  TestEngine t;
  const Case cases[] = {
      {"()", -1},
      {"1 ==", -1},
      {"1 = 1", -1},
      {"1 ! 1", -1},
      {"1,", -1},
      {"1;", -1},
      {"-1 == -1", -1},
      {"abc", -1},
      {"(abc)", -1},
      {"1,(1;x)", -1},
      {"[A] == 1", -1},  // an undefined unquoted reference stays as
                         // text
      {"=", -1},
      {"1 == =", -1},
      {")", -1},
  };
  expectAll(t, cases, sizeof cases / sizeof cases[0]);
}

// Groups nest up to the reader's depth limit; deeper input is malformed, also far beyond what the
// stack could hold, and also when it comes from a variable's value.
TEST(EngineConditions, DeepNestingIsMalformedNotACrash) {
  TestEngine t;
  auto nested = [](int depth, const char* inner) {
    return std::string(static_cast<size_t>(depth), '(') + inner +
           std::string(static_cast<size_t>(depth), ')');
  };
  EXPECT_EQ(t.engine.evaluateCondition(nested(kMaxConditionDepth, "1").c_str()), 1);
  EXPECT_EQ(t.engine.evaluateCondition(nested(kMaxConditionDepth, "0").c_str()), 0);
  EXPECT_EQ(t.engine.evaluateCondition(nested(kMaxConditionDepth + 1, "1").c_str()), -1);
  EXPECT_EQ(t.engine.evaluateCondition(std::string(50000, '(').c_str()), -1);
  // Side by side, groups do not add up.
  std::string wide;
  for (int i = 0; i < 4; ++i) wide += (i ? "," : "") + nested(kMaxConditionDepth, "1");
  EXPECT_EQ(t.engine.evaluateCondition(wide.c_str()), 1);
  t.engine.setVariable("DEEP", std::string(200000, '(').c_str());
  EXPECT_EQ(t.engine.evaluateCondition("[DEEP]1"), -1);
  // The operand reader has the same limit.
  const std::string deep = nested(kMaxConditionDepth + 1, "1");
  char buffer[16] = "";
  int position = 0;
  EXPECT_EQ(evaluateOperand(deep.c_str(), &position, buffer, sizeof buffer), -1);
}

TEST(EngineConditions, LogsOnlyWhileADebugLogIsOpen) {
  TestEngine t;
  t.engine.setDebugLog(nullptr, 0);
  EXPECT_EQ(t.engine.evaluateCondition("1 = 1"), -1);
  EXPECT_TRUE(t.log.lines().empty());
}

TEST(EngineConditions, VariableReferences) {
  TestEngine t;
  t.engine.setVariable("A", "yes");
  t.engine.setVariable("COUNT", "3");
  t.engine.setVariable("MODE", "full");
  const Case cases[] = {
      {"'[A]' == 'yes'", 1},
      {"[A] == 1", -1},  // an unquoted reference whose value is not a number
      {"[COUNT]>=2", 1},
      {"[COUNT] == 03", 1},
      {"'[MODE]'=='full'", 1},
      {"'[MODE]'=='full';[COUNT]<1", 1},
      {"'[UNDEF]' == '[UNDEF]'", 1},  // an undefined quoted reference compares as its text
      {"'[UNDEF]' == ''", 0},
      // A reference whose text runs over an apostrophe is not a complete reference inside the
      // quotes: it stays as it was written, apostrophes and all.
      {"'[A' == '[A]'", 0},
      {"'[INSTALLDIR' == ''", 0},
      {"'[UNDEF' == '[UNDEF'", 1},
      {"'[A' == 'x' ; 1", 1},
      {"'[MODE:0:2]' == 'fu'", 1},
  };
  expectAll(t, cases, sizeof cases / sizeof cases[0]);
}

TEST(EngineConditions, QuotedReferencesAreLiteralText) {
  // A value holding an apostrophe no longer ends the quoted text it is pasted into.
  TestEngine t;
  t.engine.setVariable("DIR", "C:\\O'Brien");
  t.engine.setVariable("TRICK", "x' == 'x");
  t.engine.setVariable("PLAIN", "C:\\Apps");
  const Case cases[] = {
      {"'[DIR]' == 'C:\\O''Brien'", 0}, {"'[DIR]' != ''", 1}, {"'[DIR]' == '[DIR]'", 1},
      {"'[TRICK]' == 'y'", 0},  // the value cannot inject a comparison
      {"'[TRICK]' == '[TRICK]'", 1},    {"'[TRICK]'", 1},     {"'a[DIR]b' > 'a'", 1},
      {"'[PLAIN]' == 'C:\\Apps'", 1},  // values without apostrophes are unchanged
  };
  expectAll(t, cases, sizeof cases / sizeof cases[0]);
  // An unquoted reference is still pasted as text, apostrophes and all.
  t.engine.setVariable("QUOTED", "'v'");
  EXPECT_EQ(t.engine.evaluateCondition("[QUOTED] == 'v'"), 1);
}

TEST(EngineConditions, LongExpansionGrowsTheBuffer) {
  TestEngine t;
  std::string big(1500, 'z');
  t.engine.setVariable("BIG", big.c_str());
  EXPECT_EQ(t.engine.conditionBufferSize, 2048);

  std::string condition = "'[BIG]' == '[BIG]' , '[BIG]' != 'z'";  // 4500 bytes once expanded
  EXPECT_EQ(t.engine.evaluateCondition(condition.c_str()), 1);
  EXPECT_EQ(t.engine.conditionBufferSize, 6144);
  // A condition read whole: the decisive term comes after 4000 bytes.
  EXPECT_EQ(t.engine.evaluateCondition("'[BIG]' == '[BIG]' , '[BIG]' == '[BIG]' , 0"), 0);
  EXPECT_EQ(t.engine.conditionBufferSize, 6144);  // it only grows

  std::string longText = "'" + std::string(3000, 'q') + "' == '" + std::string(3000, 'q') + "'";
  EXPECT_EQ(t.engine.evaluateCondition(longText.c_str()), 1);
  std::string differ = "'" + std::string(3000, 'q') + "a' == '" + std::string(3000, 'q') + "b'";
  EXPECT_EQ(t.engine.evaluateCondition(differ.c_str()), 0);
}

TEST(EngineConditions, EvaluateOperand) {
  struct OperandCase {
    const char* text;
    int value;
    int endPosition;
    const char* textOut;
  } cases[] = {
      {"  42 rest", 42, 4, nullptr}, {"0x1F)", 31, 4, nullptr}, {"017", 15, 3, nullptr},
      {"'hello' x", -2, 7, "hello"}, {"'open", -2, 5, "open"},  {"(1;0)", 1, 5, nullptr},
      {"(0", 0, 2, nullptr},         {"x", -1, 0, nullptr},     {"-1", -1, 0, nullptr},
  };
  for (const OperandCase& c : cases) {
    char buffer[1024] = "";
    int position = 0;
    EXPECT_EQ(evaluateOperand(c.text, &position, buffer, sizeof buffer), c.value) << c.text;
    EXPECT_EQ(position, c.endPosition) << c.text;
    if (c.textOut) {
      EXPECT_STREQ(buffer, c.textOut) << c.text;
    }
  }
  char small[4];
  int position = 0;
  EXPECT_EQ(evaluateOperand("'abcdef'", &position, small, sizeof small), -2);
  EXPECT_STREQ(small, "abc");
}

}  // namespace
