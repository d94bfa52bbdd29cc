/*
 * Pins how command-line text becomes a list of name and value pairs, and how those pairs are read
 * back. The parse tests feed ParamList either separate arguments or one string, then compare the
 * return code and the flattened list from listed, so a refused input also shows which parameters
 * it kept. The lookup tests query a filled list by name, and the getter tests convert the value of
 * a single Param and collect the messages sent to a reporter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tutils/ParamList.h"

using TUtils::CharString;
using TUtils::ParamList;

namespace {

PArray<CharString> argv(std::initializer_list<const char*> args) {
  PArray<CharString> out(100);
  for (const char* a : args) out.append(CharString(a));
  return out;
}

// The list as "name=value" items separated by blanks.
std::string listed(const ParamList& l) {
  // A parameter without a value comes out as "name=", and a value with blanks is not quoted, so
  // "x=two words y=z" is two items.
  std::string out;
  for (int i = 0; i < l.count(); ++i) {
    if (i) out += ' ';
    out += l.at(i)->name + "=" + l.at(i)->value;
  }
  return out;
}

TEST(TUtilsParamList, ParseArgsForms) {
  struct Case {
    const char* what;
    PArray<CharString> args;
    int result;
    const char* params;
  };
  // A value may still be open when an argument ends: "--bin", "=", "v" is read as bin=v over three
  // arguments. Another dashed argument closes the open one with an empty value, so "-a", "-b"
  // gives two parameters. A bare word with no name waiting for it returns -1 and ends the parse:
  // "-b=2" after it is not stored, while "a=1" before it stays.
  const Case cases[] = {
      {"equals, two dashes, bare value", argv({"-debug=2", "--gui", "0"}), 0, "debug=2 gui=0"},
      {"value as next argument", argv({"-bin", "C:\\a b\\x.bin"}), 0, "bin=C:\\a b\\x.bin"},
      {"equals at the end", argv({"-bin=", "C:\\x.bin"}), 0, "bin=C:\\x.bin"},
      {"equals in front of the value", argv({"--bin", "=C:\\x.bin"}), 0, "bin=C:\\x.bin"},
      {"lone equals between", argv({"--bin", "=", "v"}), 0, "bin=v"},
      {"last without value", argv({"-quiet"}), 0, "quiet="},
      {"two without values", argv({"-a", "-b"}), 0, "a= b="},
      {"empty arguments skipped", argv({"", "-a", "", "1"}), 0, "a=1"},
      {"bare word first", argv({"word", "-a=1"}), -1, ""},
      {"bare word after complete", argv({"-a=1", "word", "-b=2"}), -1, "a=1"},
      {"quoted value", argv({"-path=\"C:\\My Files\""}), 0, "path=C:\\My Files"},
      {"quoted next argument", argv({"-path", "\"x\""}), 0, "path=x"},
      {"lone quotation mark", argv({"-q=\""}), 0, "q=\""},
      {"inner quotes stay", argv({"-q=a\"b\""}), 0, "q=a\"b\""},
      {"empty name", argv({"-=value"}), 0, "=value"},
      {"value with equals", argv({"-VARIABLE_X=a=b"}), 0, "VARIABLE_X=a=b"},
  };
  for (const Case& c : cases) {
    ParamList l;
    EXPECT_EQ(l.parseArgs(c.args), c.result) << c.what;
    EXPECT_EQ(listed(l), c.params) << c.what;
  }
}

TEST(TUtilsParamList, Lookups) {
  ParamList l;
  // The order matters to indexOf below: the two "name" entries sit at 1 and 3.
  ASSERT_EQ(l.parseArgs(argv({"-DEBUG=3", "-name=first", "-flag", "-name=second",
                              "-big=99999999999", "-neg= -12abc", "-word=abc"})),
            0);
  int v = -1;
  EXPECT_TRUE(l.getInt("debug", &v));
  EXPECT_EQ(v, 3);
  v = -1;
  EXPECT_TRUE(l.getInt("flag", &v));
  EXPECT_EQ(v, 0);
  // 99999999999 does not fit an int and is clamped to INT_MAX instead of wrapping.
  EXPECT_TRUE(l.getInt("big", &v));
  EXPECT_EQ(v, INT_MAX);
  EXPECT_TRUE(l.getInt("neg", &v));
  EXPECT_EQ(v, -12);
  // True means that the name exists, not that its value is a number: "abc" gives 0, and " -12abc"
  // above gives -12.
  EXPECT_TRUE(l.getInt("word", &v));
  EXPECT_EQ(v, 0);
  // A missing name must leave the caller's variable alone, so a default set beforehand survives.
  v = 55;
  EXPECT_FALSE(l.getInt("missing", &v));
  EXPECT_EQ(v, 55);

  const char* text = nullptr;
  // Names match without regard to letter case, and the first of two duplicates wins.
  EXPECT_TRUE(l.getValue("NAME", &text));
  EXPECT_STREQ(text, "first");
  EXPECT_TRUE(l.getValue("name"));
  EXPECT_FALSE(l.getValue("nam", &text));
  // An empty string means present without a value; nullptr means absent.
  EXPECT_STREQ(l.value("Flag"), "");
  EXPECT_EQ(l.value("missing"), nullptr);

  bool found = false;
  EXPECT_EQ(l.intValue("debug", &found), 3);
  EXPECT_TRUE(found);
  EXPECT_EQ(l.intValue("missing", &found), 0);
  EXPECT_FALSE(found);

  // The search starts after the index given, so -1 begins at the front and passing the last hit
  // finds the next duplicate. A start below -1 finds nothing.
  int first = l.indexOf("name", -1);
  EXPECT_EQ(first, 1);
  int second = l.indexOf("name", first);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(l.indexOf("name", second), -1);
  EXPECT_EQ(l.indexOf("name", -2), -1);
  EXPECT_EQ(l.indexOf("name", l.count() - 1), -1);

  l.clear();
  EXPECT_EQ(l.count(), 0);
}

TEST(TUtilsParamList, ParseString) {
  struct Case {
    const char* text;
    char escape;
    int result;
    const char* params;
  };
  // Quotation marks may enclose the value or the whole argument, and blanks inside them do not
  // split it. A quotation mark left open returns -2 and drops the unfinished parameter, while
  // "a=1" before it stays.
  const Case cases[] = {
      {"-a=1 --b = 2 -c", '\0', 0, "a=1 b=2 c="},
      {"  \t-x=\"two words\" -y=z", '\0', 0, "x=two words y=z"},
      {"-x=\"say \\\"hi\\\"\"", '\\', 0, "x=say \"hi\""},
      {"-path=C:\\\\dir", '\\', 0, "path=C:dir"},
      {"\"-q=in quotes\" -r=1", '\0', 0, "q=in quotes r=1"},
      {"-last=value", '\0', 0, "last=value"},  // the value ends the text
      {"-last=", '\0', 0, "last="},
      {"-a=1 word", '\0', -1, "a=1"},
      {"-a=1 -b=\"open", '\0', -2, "a=1"},
      {"", '\0', 0, ""},
      {"-", '\0', 0, "="},
  };
  for (const Case& c : cases) {
    // Each text in a heap block of exactly its size, so that a read past its terminator is caught
    // under AddressSanitizer.
    std::vector<char> exact(c.text, c.text + std::strlen(c.text) + 1);
    ParamList l;
    EXPECT_EQ(l.parseString(exact.data(), c.escape), c.result) << c.text;
    EXPECT_EQ(listed(l), c.params) << c.text;
  }
  ParamList none;
  EXPECT_EQ(none.parseString(nullptr, '\0'), 0);
}

// The first word is the program's own name and is skipped. Quotation marks hold its blanks
// together, and a tab ends it as well as a blank does.
TEST(TUtilsParamList, ParseCommandLine) {
  ParamList a;
  EXPECT_EQ(a.parseCommandLine("\"C:\\Program Files\\installer.exe\" -gui=0 -debug", '\0'), 0);
  EXPECT_EQ(listed(a), "gui=0 debug=");
  ParamList b;
  EXPECT_EQ(b.parseCommandLine("installer.exe\t-x=1", '\0'), 0);
  EXPECT_EQ(listed(b), "x=1");
  ParamList c;
  EXPECT_EQ(c.parseCommandLine("installer.exe", '\0'), 0);
  EXPECT_EQ(c.count(), 0);
}

// Formats each message at once, since args is valid only during the call; text beyond 255
// characters is cut.
class Collect : public TUtils::MessageReporter {
 public:
  void messageV(const char* format, va_list args) override {
    char buf[256];
    vsnprintf(buf, sizeof buf, format, args);
    messages.emplace_back(buf);
  }
  std::vector<std::string> messages;
};

TEST(TUtilsParam, TypedGetters) {
  Collect r;
  int i = -1;
  float f = 0;
  EXPECT_TRUE(TUtils::Param("b", "1").getBool(&i, &r));
  EXPECT_EQ(i, 1);
  EXPECT_FALSE(TUtils::Param("b", "2").getBool(&i, &r));
  // No reporter is passed, so this failure adds no message: four getters fail in this test, but
  // three messages are expected.
  EXPECT_FALSE(TUtils::Param("b", "yes").getBool(&i));
  EXPECT_TRUE(TUtils::Param("n", "-17").getInt(&i, &r));
  EXPECT_EQ(i, -17);
  // Unlike ParamList::getInt, which takes the leading number of " -12abc", this getter wants the
  // whole value to be a number.
  EXPECT_FALSE(TUtils::Param("n", "17x").getInt(&i, &r));
  EXPECT_TRUE(TUtils::Param("f", "2.5").getFloat(&f, &r));
  EXPECT_EQ(f, 2.5f);
  EXPECT_FALSE(TUtils::Param("f", "2,5").getFloat(&f, &r));
  ASSERT_EQ(r.messages.size(), 3u);
  EXPECT_EQ(r.messages[0], "Integer value of 0 or 1 expected for parameter 'b', but got '2'");
  EXPECT_EQ(r.messages[1], "Integer value expected for parameter 'n', but got '17x'");
  EXPECT_EQ(r.messages[2], "Floating point value expected for parameter 'f', but got '2,5'");

  TUtils::Param p("Name", "value");
  EXPECT_TRUE(p.nameIs("NAME"));
  EXPECT_FALSE(p.nameIs("Nam"));
  EXPECT_FALSE(p.nameIs(nullptr));
  // Room for three characters and the NUL, so "value" is cut to "val" and the call still returns
  // true.
  char buf[4] = "xyz";
  EXPECT_TRUE(p.copyValueIfNamed("name", buf, sizeof buf));
  EXPECT_STREQ(buf, "val");
  // A size of 0 writes nothing, yet the result is true: it reports the name match, not the copy.
  EXPECT_TRUE(p.copyValueIfNamed("name", buf, 0));
  EXPECT_STREQ(buf, "val");
  EXPECT_FALSE(p.copyValueIfNamed("other", buf, sizeof buf));
}

}  // namespace
