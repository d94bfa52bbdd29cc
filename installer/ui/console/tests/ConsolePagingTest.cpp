// The pager of the console front end on a real terminal (a pseudo-terminal whose size the test
// sets): a page of the terminal's height at a time, the size asked again after each page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ConsoleFixture.h"
#include "ScopedTerminalStdout.h"

namespace {

std::string rtfLines(int count) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 1; i <= count; ++i) rtf += "l" + std::to_string(i) + (i < count ? "\\par " : "");
  return rtf + "}";
}

const char kNextPage[] = "prompt \nPress ENTER for the next page...";

struct PagingFixture : ConsoleFixture {
  ScriptedProvider* provider = nullptr;
  explicit PagingFixture(int lines, int quiet = 0) {
    load(ScriptedEngine::script(
        "<Licence><RichEditText x=\"0\" y=\"0\" Name=\"r\">text.rtf</RichEditText>"
        "<Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button></Licence>"));
    engine.payload["text.rtf"] = rtfLines(lines);
    provider = &startScripted(quiet);
  }
  // The dialog shown with the RTF text on a terminal of the given size: what the terminal got.
  std::string shownOn(const std::string& rtf, int columns, int rows) {
    engine.payload["text.rtf"] = rtf;
    ScopedTerminalStdout terminal(columns, rows);
    EXPECT_TRUE(terminal.ok());
    console->showSubDialog(0, -1);
    return terminal.output();
  }
};

TEST(ConsolePaging, PagesFollowTheTerminalHeightAsItChanges) {
  PagingFixture f(9);
  ScopedTerminalStdout terminal(40, 6);
  ASSERT_TRUE(terminal.ok());
  // After the first page the terminal shrinks by a row: the next page is a line shorter.
  int pages = 0;
  f.provider->onPrompt = [&](const char*) {
    if (++pages == 2) terminal.resize(40, 5);
  };
  f.console->showSubDialog(0, -1);
  EXPECT_EQ(terminal.output(), "l1\nl2\nl3\nl4\n\n\n\nl5\nl6\nl7\n\n\n\nl8\nl9\n\n\n\n");
  EXPECT_EQ(f.provider->asked, (std::vector<std::string>{"prompt Press Enter to continue...",
                                                         kNextPage, kNextPage, kNextPage}));
}

TEST(ConsolePaging, ATextOfExactlyOnePageEndsWithOnePrompt) {
  PagingFixture f(4);
  ScopedTerminalStdout terminal(40, 6);
  ASSERT_TRUE(terminal.ok());
  f.console->showSubDialog(0, -1);
  EXPECT_EQ(terminal.output(), "l1\nl2\nl3\nl4\n\n\n\n");
  EXPECT_EQ(f.provider->asked,
            (std::vector<std::string>{"prompt Press Enter to continue...", kNextPage}));
}

// Empty lines alone never make a page: the empty lines after a text's last full page, a run of
// them as long as a page, and a text of nothing else are not shown, and nobody is asked to read
// them.
TEST(ConsolePaging, APageOfNothingButEmptyLinesIsNeverShown) {
  struct Case {
    const char* name;
    std::string rtf;
    std::string expected;
    size_t pagePrompts;
  };
  const std::string empty4 = "\\par\\par\\par\\par ";
  const Case cases[] = {
      {"empty lines after the last full page",
       "{\\rtf1 l1\\par l2\\par l3\\par l4\\par\\par\\par\\par}", "l1\nl2\nl3\nl4\n\n\n\n", 1},
      {"empty lines after the last full page, some blanks in them",
       "{\\rtf1 l1\\par l2\\par l3\\par l4\\par \\par  \\par}", "l1\nl2\nl3\nl4\n\n\n\n", 1},
      {"a page of empty lines between two texts",
       "{\\rtf1 l1\\par l2\\par l3\\par l4\\par " + empty4 + "l5}",
       "l1\nl2\nl3\nl4\n\n\n\nl5\n\n\n\n", 2},
      {"a text of empty lines only", "{\\rtf1 " + empty4 + empty4 + "}", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingFixture f(1);
    EXPECT_EQ(f.shownOn(c.rtf, 40, 6), c.expected);
    ASSERT_FALSE(f.provider->asked.empty());
    EXPECT_EQ(f.provider->asked.size() - 1, c.pagePrompts);
  }
}

TEST(ConsolePaging, NoPagesOnTinyTerminalsInQuietModeOrAfterAnAbort) {
  {
    PagingFixture f(5);
    ScopedTerminalStdout terminal(40, 2);
    f.console->showSubDialog(0, -1);
    EXPECT_EQ(terminal.output(), "l1\nl2\nl3\nl4\nl5\n");
    EXPECT_EQ(f.provider->asked.size(), 1u);
  }
  {
    // The terminal becomes too small after the first page: the rest comes in one piece.
    PagingFixture f(9);
    ScopedTerminalStdout terminal(40, 6);
    f.provider->onPrompt = [&](const char* text) {
      if (std::string(text).find("next page") != std::string::npos) terminal.resize(40, 2);
    };
    f.console->showSubDialog(0, -1);
    EXPECT_EQ(terminal.output(), "l1\nl2\nl3\nl4\n\n\n\nl5\nl6\nl7\nl8\nl9\n");
  }
  {
    PagingFixture f(9, 1);
    f.engine.dialogs.at(0).conditionRef.reset(new FixedCondition(1));
    ScopedTerminalStdout terminal(40, 6);
    f.console->showSubDialog(0, -1);
    EXPECT_EQ(terminal.output(), "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n");
  }
  {
    // CTRL-C granted at the first page break drops the rest of the text.
    PagingFixture f(9);
    ScopedTerminalStdout terminal(40, 6);
    f.provider->onPrompt = [&](const char* text) {
      if (std::string(text).find("next page") != std::string::npos) f.engine.aborted = 1;
    };
    f.console->showSubDialog(0, -1);
    EXPECT_EQ(terminal.output(), "l1\nl2\nl3\nl4\n\n\n\n");
  }
}

// A line wider than the terminal fills more than one of its rows: a page holds the rows of the
// terminal's height, so the first lines of a page never scroll away before its prompt. Wide
// (East Asian) characters take two columns each. A word wider than the terminal is broken at its
// last column by the console itself (where the terminal would break it), in as many rows.
TEST(ConsolePaging, LinesWiderThanTheTerminalCountTheRowsTheyFill) {
  const std::string longWord(30, 'w');
  std::string wide;
  for (int i = 0; i < 12; ++i) wide += "\\u20013?";
  std::string wideOut;
  for (int i = 0; i < 12; ++i) wideOut += (i == 10 ? "\n" : "") + std::string("\xE4\xB8\xAD");
  const std::string longWordOut = std::string(20, 'w') + "\n" + std::string(10, 'w');
  struct Case {
    const char* name;
    std::string rtf;
    std::string expected;
  };
  const Case cases[] = {
      {"a 30-column line ends a page of 4 rows",
       "{\\rtf1 l1\\par l2\\par " + longWord + "\\par l4\\par l5}",
       "l1\nl2\n" + longWordOut + "\n\n\n\nl4\nl5\n\n\n\n"},
      {"24 columns of wide characters end a page of 4 rows",
       "{\\rtf1 l1\\par l2\\par " + wide + "\\par l4\\par l5}",
       "l1\nl2\n" + wideOut + "\n\n\n\nl4\nl5\n\n\n\n"},
      {"a 30-column line that no longer fits starts the next page",
       "{\\rtf1 l1\\par l2\\par l3\\par " + longWord + "\\par l5}",
       "l1\nl2\nl3\n\n\n\n" + longWordOut + "\nl5\n\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingFixture f(1);
    EXPECT_EQ(f.shownOn(c.rtf, 20, 6), c.expected);
  }
}

// The texts the console lays out fit the terminal: no line of an RTF or a markup text is wider
// than the terminal's columns minus 2, also a paragraph's last line and lines of wide (East Asian)
// characters, so the terminal never breaks a line inside a word itself.
TEST(ConsolePaging, LaidOutLinesFitTheTerminalWidth) {
  // The texts hold ASCII and the wide character U+4E2D (three bytes, two columns) only.
  const std::string zh = "\xE4\xB8\xAD";
  auto columnsOf = [](const std::string& line) {
    size_t columns = 0;
    for (unsigned char c : line) columns += c < 0x80 ? 1 : c >= 0xC0 ? 2 : 0;
    return columns;
  };
  std::string rtfWide;
  std::string markupWide;
  for (int i = 0; i < 9; ++i) {
    rtfWide += (i ? " " : "") + std::string("\\u20013?\\u20013?\\u20013?");
    markupWide += (i ? " " : "") + zh + zh + zh;
  }
  struct Case {
    const char* name;
    const char* details;
    std::string text;
    std::string words;  // the words of the text, in order, one space between
  };
  const Case cases[] = {
      {"an RTF paragraph's last line", "", "{\\rtf1 one two three four five sixty seventy-seven}",
       "one two three four five sixty seventy-seven"},
      {"RTF lines of wide characters", "", "{\\rtf1 " + rtfWide + "}", markupWide},
      {"markup lines of wide characters", " Details=\"QuillMarkdown\"", markupWide, markupWide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleFixture f;
    f.load(ScriptedEngine::script(std::string("<Licence><RichEditText x=\"0\" y=\"0\" Name=\"r\"") +
                                  c.details +
                                  ">text</RichEditText>"
                                  "<Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button></Licence>"));
    f.engine.payload["text"] = c.text;
    f.startScripted();
    std::string out;
    {
      ScopedTerminalStdout terminal(20, 40);
      ASSERT_TRUE(terminal.ok());
      f.console->showSubDialog(0, -1);
      out = terminal.output();
    }
    std::string words;
    size_t lines = 0;
    for (size_t start = 0; start < out.size();) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(start, end - start);
      EXPECT_LE(columnsOf(line), 18u) << "'" << line << "' in\n" << out;
      for (size_t i = 0; i < line.size();) {
        const size_t space = line.find_first_not_of(' ', i);
        if (space == std::string::npos) break;
        const size_t wordEnd = std::min(line.find(' ', space), line.size());
        words += (words.empty() ? "" : " ") + line.substr(space, wordEnd - space);
        i = wordEnd;
      }
      if (!line.empty()) ++lines;
      start = end + 1;
    }
    EXPECT_EQ(words, c.words) << out;
    EXPECT_GE(lines, 2u) << out;
  }
}

}  // namespace
