/*
 * Tests a list of strings that keeps its own copies: editing by index, reading lines from a stream
 * and printing them back. In-memory streams stand in for files, so line lengths and NUL bytes can
 * be chosen exactly. The helpers turn a list into a vector, which lets a whole list be compared at
 * once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tutils/StringList.h"

using TUtils::StringList;

namespace {

std::vector<std::string> entries(const StringList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.count(); ++i) out.push_back(l.at(i));
  return out;
}

// The list's lines read from the bytes.
std::vector<std::string> linesOf(std::string bytes) {
  StringList l;
  // fmemopen may refuse a size of zero, so empty input is read from /dev/null instead.
  FILE* f = bytes.empty() ? std::fopen("/dev/null", "r") : fmemopen(&bytes[0], bytes.size(), "r");
  EXPECT_NE(f, nullptr);
  EXPECT_TRUE(l.readLines(f));
  std::fclose(f);
  return entries(l);
}

TEST(TUtilsStringList, EditingKeepsOwnedCopies) {
  StringList l;
  char text[] = "one";
  const char* stored = l.append(text);
  text[0] = 'X';
  EXPECT_STREQ(stored, "one");
  EXPECT_STREQ(l.append(nullptr), "");
  EXPECT_STREQ(l.insertAt(0, "zero"), "zero");
  // An index equal to the count appends; one beyond it, or a negative one, returns null and leaves
  // the list as it was.
  EXPECT_STREQ(l.insertAt(3, "end"), "end");
  EXPECT_EQ(l.insertAt(5, "far"), nullptr);
  EXPECT_EQ(l.insertAt(-1, "neg"), nullptr);
  EXPECT_EQ(entries(l), (std::vector<std::string>{"zero", "one", "", "end"}));
  EXPECT_STREQ(l.replaceAt(2, "two"), "two");
  EXPECT_EQ(l.replaceAt(4, "x"), nullptr);
  l.removeAt(0);
  l.removeAt(9);
  EXPECT_EQ(entries(l), (std::vector<std::string>{"one", "two", "end"}));
  // Past one growth step of the array.
  for (int i = 0; i < 250; ++i) l.insertAt(1, std::to_string(i).c_str());
  // Three entries and 250 insertions make 253. Each insertion at 1 pushes the earlier ones back,
  // so the last one, "249", stands at 1 and "end" has moved to 252.
  EXPECT_EQ(l.count(), 253);
  EXPECT_STREQ(l.at(1), "249");
  EXPECT_STREQ(l.at(252), "end");
  l.clear();
  EXPECT_EQ(l.count(), 0);
}

TEST(TUtilsStringList, ReadsLinesOfAnyLength) {
  EXPECT_EQ(linesOf(""), std::vector<std::string>{});
  EXPECT_EQ(linesOf("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(linesOf("a\nb\n"), (std::vector<std::string>{"a", "b"}));
  // Lengths just around 4096 and just past 3 * 4096 = 12288 try lines that end near a block
  // boundary. The differing last character exposes a lost or misplaced tail.
  for (size_t n : {4094u, 4095u, 4096u, 5000u, 12289u}) {
    std::string longLine(n, 'x');
    longLine[n - 1] = 'y';
    EXPECT_EQ(linesOf("first\n" + longLine + "\nlast"),
              (std::vector<std::string>{"first", longLine, "last"}))
        << n;
    EXPECT_EQ(linesOf(longLine), (std::vector<std::string>{longLine})) << n;
  }
  StringList l;
  l.append("old");
  // A null stream counts as empty input: the call succeeds and the old entries are still dropped.
  EXPECT_TRUE(l.readLines(nullptr));
  EXPECT_EQ(l.count(), 0);
}

// A NUL byte inside a line neither joins it to the next line nor splits it: the entry keeps what
// stands before the NUL, and the lines after it are read as they are.
TEST(TUtilsStringList, NulBytesLeaveTheLineStructureAlone) {
  using Lines = std::vector<std::string>;
  // The explicit lengths keep the NUL bytes, at which a plain literal would end. Only LF ends a
  // line, so a CR stays in the entry unless a NUL stands before it.
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"NUL inside a line", std::string("a=1\0x\r\n[S]\r\nk=v\r\n", 17), {"a=1", "[S]\r", "k=v\r"}},
      {"NUL right before the LF", std::string("a\0\nb\n", 5), {"a", "b"}},
      {"NUL at a line's start", std::string("\0a\nb", 5), {"", "b"}},
      {"NUL in the last line without LF", std::string("a\nb\0c", 6), {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.what;
  // A NUL past the first block of the stream.
  std::string longLine(5000, 'x');
  longLine[4500] = '\0';
  EXPECT_EQ(linesOf(longLine + "\nnext\n"), (Lines{std::string(4500, 'x'), "next"}));
}

TEST(TUtilsStringList, PrintsEachLineWithANewline) {
  StringList l;
  l.append("a");
  l.append("");
  l.append(std::string(5000, 'z').c_str());
  char buf[6000] = {};
  FILE* f = fmemopen(buf, sizeof buf, "w");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(l.printLines(f));
  // Closing flushes the stream into the buffer, so the text is compared only afterwards.
  std::fclose(f);
  EXPECT_EQ(std::string(buf), "a\n\n" + std::string(5000, 'z') + "\n");
  EXPECT_FALSE(l.printLines(nullptr));
}

}  // namespace
