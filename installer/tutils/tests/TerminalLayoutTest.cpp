// Console text laid out to a terminal's width: where lines break (a table of named cases, each
// printed in one or more pieces from a given column), and over many texts and widths that no line
// passes the last column and that every word wider than nothing is whole unless it is wider than
// a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tutils/TerminalColumns.h"
#include "tutils/TerminalLayout.h"

namespace {

const std::string kZh = "\xE4\xB8\xAD";  // U+4E2D, two columns
const std::string kAcute = "\xCC\x81";   // U+0301, a combining mark: no column
const std::string kBlanks78(78, ' ');

struct Case {
  const char* name;
  int columns;
  std::vector<std::string> pieces;  // printed one after the other
  std::string expected;             // what the terminal receives, all pieces together
  long column;                      // the cursor's column afterwards
};

TEST(TUtilsTerminalLayout, LinesBreakAtBlanksAndNeverInsideAWordThatFits) {
  const Case cases[] = {
      {"a text that fits is unchanged", 40, {"short text\n"}, "short text\n", 0},
      {"a word that passes the last column starts the next line",
       20,
       {"please enter another folder name now\n"},
       "please enter another\nfolder name now\n",
       0},
      {"a word that does not fit moves whole (never \"in\" / \"staller\")",
       11,
       {"Run the installer"},
       "Run the\ninstaller",
       9},
      {"a word that ends on the last column stays on its line", 7, {"Run the x"}, "Run the\nx", 1},
      {"the blanks at the break are dropped", 6, {"aaaa   bbbb\n"}, "aaaa\nbbbb\n", 0},
      {"a word wider than a line is broken where it must be",
       10,
       {std::string(25, 'x')},
       std::string(10, 'x') + "\n" + std::string(10, 'x') + "\n" + std::string(5, 'x'),
       5},
      {"a long word after text starts a line, then is broken",
       10,
       {"ab " + std::string(12, 'y')},
       "ab\n" + std::string(10, 'y') + "\nyy",
       2},
      {"wide characters take two columns and never straddle two lines",
       5,
       {kZh + kZh + kZh + kZh + kZh + kZh},
       kZh + kZh + "\n" + kZh + kZh + "\n" + kZh + kZh,
       4},
      {"marks take no column",
       5,
       {"e" + kAcute + "e" + kAcute + " ab"},
       "e" + kAcute + "e" + kAcute + " ab",
       5},
      {"a byte that is no UTF-8 takes one column",
       3,
       {"\xFF\xFF \xFF\xFF"},
       "\xFF\xFF\n\xFF\xFF",
       2},
      {"a TAB goes to the next multiple of 8",
       12,
       {"a\tbbbbbbbbb\n\tcc\n"},
       "a\nbbbbbbbbb\n\tcc\n",
       0},
      {"line ends keep their place; CR starts the line again",
       10,
       {"abc\ndefghij klm\rnopq rstuvw"},
       "abc\ndefghij\nklm\rnopq\nrstuvw",
       6},
      {"blanks that end a line are kept as far as the last column",
       50,
       {"\r" + kBlanks78 + "\r"},
       "\r" + std::string(50, ' ') + "\r",
       0},
      {"the pieces of a prompt are laid out as one line",
       30,
       {"Install folder", " [C:\\Program Files\\Tarn]:"},
       "Install folder [C:\\Program\nFiles\\Tarn]:",
       12},
      {"a piece that ended with a blank: the next word starts a line when it does not fit",
       10,
       {"Name: ", "longvalue"},
       "Name: \nlongvalue",
       9},
      {"a word that continues the previous piece stays, broken at the last column",
       10,
       {"abcdefgh", "ijkl"},
       "abcdefghij\nkl",
       2},
      {"indentation at the start of a line stays",
       12,
       {"  - an item of a list\n"},
       "  - an item\nof a list\n",
       0},
      {"a width below one is taken as one", 0, {"ab c"}, "a\nb\nc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TUtils::TerminalLayout layout;
    std::string out;
    for (const std::string& piece : c.pieces) out += layout.layOut(piece, c.columns);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(layout.column(), c.column);
  }
}

// A hanging indent: the lines the layout breaks go on under the indent, those the text ends
// itself start at the left; a word too wide for the rest of an indented line is broken there.
TEST(TUtilsTerminalLayout, BrokenLinesGoOnUnderAHangingIndent) {
  struct Hanging {
    const char* name;
    int columns;
    int indent;
    std::string text;
    std::string expected;
    long column;
  };
  const Hanging cases[] = {
      {"a long item goes on under its text", 20, 5,
       "  1) Full renderer and extension for every SketchUp\n",
       "  1) Full renderer\n     and extension\n     for every\n     SketchUp\n", 0},
      {"a line the text ends starts at the left", 20, 5, "  1) a\nb c\n", "  1) a\nb c\n", 0},
      {"a word wider than the rest of an indented line is broken under the indent", 12, 5,
       "  1) abcdefghijklmnop", "  1)\n     abcdefg\n     hijklmn\n     op", 7},
      {"wide characters count two columns under the indent too", 11, 5,
       "  1) " + kZh + kZh + " " + kZh + kZh + " " + kZh + kZh,
       "  1) " + kZh + kZh + "\n     " + kZh + kZh + "\n     " + kZh + kZh, 9},
      {"an indent that would leave less than half of the line is not used", 8, 5,
       "  1) aaa bbb ccc", "  1) aaa\nbbb ccc", 7},
  };
  for (const Hanging& c : cases) {
    SCOPED_TRACE(c.name);
    TUtils::TerminalLayout layout;
    EXPECT_EQ(layout.layOut(c.text, c.columns, c.indent), c.expected);
    EXPECT_EQ(layout.column(), c.column);
  }
}

TEST(TUtilsTerminalLayout, TheCursorFollowsOutputThatIsNotLaidOutAndTheUsersEnter) {
  TUtils::TerminalLayout layout;
  layout.follow("abc\nde" + kZh + "\tf");
  EXPECT_EQ(layout.column(), 9);
  // The next word does not fit on the 3 columns left of the line's 12.
  EXPECT_EQ(layout.layOut(" ghijk\n", 12), "\nghijk\n");
  EXPECT_EQ(layout.layOut("Your name:", 12), "Your name:");
  layout.lineEnded();  // the user typed an answer and Enter
  EXPECT_EQ(layout.column(), 0);
  EXPECT_EQ(layout.layOut("Please, answer", 12), "Please,\nanswer");
}

// Texts of words of many lengths (ASCII, wide characters and marks, single and double blanks)
// laid out at every width from 2 to 40 (one column cannot hold a wide character): no line passes
// the width, the text loses nothing but blanks, and a word is cut only when it is wider than a
// line.
TEST(TUtilsTerminalLayout, NoLinePassesTheWidthAndWordsAreWholeWhereTheyFit) {
  std::vector<std::string> words;
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::string text;
  for (int i = 0; i < 400; ++i) {
    std::string word;
    const unsigned length = 1 + next(14);
    for (unsigned k = 0; k < length; ++k) {
      const unsigned kind = next(10);
      word += kind == 0 ? kZh : kind == 1 ? "e" + kAcute : std::string(1, char('a' + next(26)));
    }
    words.push_back(word);
    text += word;
    const unsigned gap = next(20);
    text += gap == 0 ? "\n" : gap == 1 ? "  " : " ";
  }
  for (int columns = 2; columns <= 40; ++columns) {
    SCOPED_TRACE("columns " + std::to_string(columns));
    TUtils::TerminalLayout layout;
    const std::string out = layout.layOut(text, columns);
    std::string kept;    // the output without blanks and line feeds
    std::string wanted;  // the text without them
    for (char ch : out) {
      if (ch != ' ' && ch != '\n') kept += ch;
    }
    for (char ch : text) {
      if (ch != ' ' && ch != '\n') wanted += ch;
    }
    ASSERT_EQ(kept, wanted);
    size_t start = 0;
    std::vector<std::string> tokens;  // the words of the output, as its blanks and lines cut them
    while (start <= out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(start, end - start);
      ASSERT_LE(TUtils::utf8TerminalColumns(line.data(), line.size()), columns) << line;
      size_t at = 0;
      while (at < line.size()) {
        const size_t blank = line.find(' ', at);
        const size_t stop = blank == std::string::npos ? line.size() : blank;
        if (stop > at) tokens.push_back(line.substr(at, stop - at));
        at = stop + 1;
      }
      start = end + 1;
    }
    // Each word that fits on a line is one token of the output, in order.
    size_t t = 0;
    for (const std::string& word : words) {
      ASSERT_LT(t, tokens.size());
      if (TUtils::utf8TerminalColumns(word.data(), word.size()) <= columns) {
        ASSERT_EQ(tokens[t], word);
        ++t;
      } else {
        std::string joined;
        while (joined.size() < word.size() && t < tokens.size()) joined += tokens[t++];
        ASSERT_EQ(joined, word);
      }
    }
  }
}

}  // namespace
