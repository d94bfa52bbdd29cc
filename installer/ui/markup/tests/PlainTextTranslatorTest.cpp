// The plain-text translator: markers, wrapping and justification, run collection, ANSI codes, and
// the console's layout of a sample text at three widths against golden files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ui/markup/InstallerPlainTextTranslator.h"
#include "ui/markup/MarkdownParser.h"

namespace {

const std::string kGolden = MARKUP_GOLDEN_DIR;

std::string render(const char* markup, const PlainTextTranslatorOptions& options) {
  MarkdownParserOptions parse;
  parse.joinChar = ' ';
  MarkdownParser parser(parse);
  EXPECT_EQ(parser.parse(markup).errors, 0) << markup;
  InstallerPlainTextTranslator text(options);
  parser.translate(text);
  return text.result();
}

// The options the console uses for a console of that many columns.
PlainTextTranslatorOptions consoleOptions(int columns) {
  PlainTextTranslatorOptions options;
  options.flags = kPlainIndentItems | kPlainWordWrap | kPlainCollectRuns;
  options.indentChar = ' ';
  options.bullet = '-';
  options.indentWidth = columns >= 80 ? 2 : 0;
  options.wrapWidth = columns - 2;
  return options;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MarkupPlainTextTranslator, WrappedLinesAreJustifiedExceptTheLast) {
  PlainTextTranslatorOptions options;
  options.flags = kPlainWordWrap;
  options.wrapWidth = 20;
  EXPECT_EQ(render("aaa bbb ccc ddd eee fff", options), "aaa bbb ccc ddd eee\nfff\n");
  // The 5 spaces the line lacks are spread by words on the line: 1 + 5 / 3 in each gap, one more
  // in the first 5 % 3 gaps.
  EXPECT_EQ(render("aaaaa bbbbb cc dddddddddd", options), "aaaaa   bbbbb   cc\ndddddddddd\n");
  // A text that fits is one line; a word longer than the width stands alone.
  EXPECT_EQ(render("exactly twenty chars", options), "exactly twenty chars\n");
  EXPECT_EQ(render("a abcdefghijklmnopqrstuvwxyz b", options),
            "a\nabcdefghijklmnopqrstuvwxyz\nb\n");
}

// Texts are UTF-8: a character of several bytes takes one column, so lines with accented letters
// are filled and justified to the width as ASCII lines are.
TEST(MarkupPlainTextTranslator, WrapWidthsCountCharactersNotBytes) {
  PlainTextTranslatorOptions options;
  options.flags = kPlainWordWrap;
  options.wrapWidth = 20;
  // Five words of four characters (five bytes each): four fill a line as "abcd" words would.
  EXPECT_EQ(render("caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9", options),
            "caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9\ncaf\xC3\xA9\n");
  // The spaces a line lacks are counted in columns: 20 - (5 + 5 + 2 + 3) = 5, as in the ASCII
  // case of the test above.
  EXPECT_EQ(render("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4 bbbbb cc dddddddddd", options),
            "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4   bbbbb   cc\ndddddddddd\n");
  // A text of 20 characters fits although it has more bytes.
  EXPECT_EQ(render("exactly twenty ch\xC3\xA4r", options), "exactly twenty ch\xC3\xA4r\n");
}

// On a terminal East Asian wide characters take two columns and combining accents none, so the
// width counts those columns: lines of Chinese fit the console, accented letters written with a
// combining accent fill it.
TEST(MarkupPlainTextTranslator, WrapWidthsCountTerminalColumns) {
  PlainTextTranslatorOptions options;
  options.flags = kPlainWordWrap;
  options.wrapWidth = 20;
  const std::string zh = "\xE4\xB8\xAD\xE6\x96\x87";  // two wide characters, four columns
  const std::string word = zh + zh;                   // eight columns
  // Three words of 8 columns: two fill a line (9 + 9 of 20), the extra 2 spread over the gap.
  EXPECT_EQ(render((word + " " + word + " " + word).c_str(), options),
            word + "  " + word + "\n" + word + "\n");
  // Twenty columns of wide characters and a letter: 22 columns do not fit on one line.
  const std::string twenty = zh + zh + zh + zh + zh;
  EXPECT_EQ(render((twenty + " x").c_str(), options), twenty + "\nx\n");
  // "e" and a combining acute accent is one column: 10 + 1 + 9 columns fit exactly.
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "e\xCC\x81";
  const std::string nine = ten.substr(3);
  EXPECT_EQ(render((ten + " " + nine).c_str(), options), ten + " " + nine + "\n");
}

TEST(MarkupPlainTextTranslator, ListMarkersAndContinuationIndentation) {
  PlainTextTranslatorOptions options;
  options.flags = kPlainIndentItems | kPlainWordWrap;
  options.indentChar = ' ';
  options.indentWidth = 2;
  options.wrapWidth = 16;
  std::string numbered;
  for (int i = 1; i <= 10; ++i) numbered += std::to_string(i) + ". item\n";
  numbered += "11. word word word word";
  const std::string out = render(numbered.c_str(), options);
  EXPECT_NE(out.find("9. item\n\n10. item\n\n11. word  word\n    word word\n"), std::string::npos)
      << out;

  EXPECT_EQ(render("- a\n  - b\n- c", options), "- a\n  - b\n\n\n- c\n\n");
  EXPECT_EQ(render("a. x\nb. y", options), "a. x\n\nb. y\n\n");
  std::string letters;
  for (char c = 'a'; c <= 'z'; ++c) letters += std::string(1, c) + ". x\n";
  letters += "z. last";  // the 27th item
  EXPECT_NE(render(letters.c_str(), options).find("{. last"), std::string::npos);

  options.flags = kPlainWordWrap;
  options.bullet = '*';
  EXPECT_EQ(render("- a\n  - b", options), "* a\n* b\n\n\n");
}

TEST(MarkupPlainTextTranslator, AnsiCodesWrapHeadingsAndRuns) {
  PlainTextTranslatorOptions options;
  options.flags = kPlainAnsiBold;
  EXPECT_EQ(render("# Head\n\nx *i* **b**", options),
            "\033[1mHead\033[0m\n\nx \033[1mi\033[0m \033[1mb\033[0m");
  options.flags = kPlainAnsiBold | kPlainWordWrap | kPlainCollectRuns;
  options.wrapWidth = 40;
  EXPECT_EQ(render("# Head\n\nx *i* **b**", options),
            "\033[1mHead\n\033[0m\n\nx \033[1mi\033[0m \033[1mb\033[0m\n");
}

TEST(MarkupPlainTextTranslator, CollectedRunsAreLaidOutTogether) {
  PlainTextTranslatorOptions options;
  options.flags = kPlainWordWrap | kPlainCollectRuns;
  options.wrapWidth = 12;
  EXPECT_EQ(render("one *two* three four\n\nnext", options), "one   two\nthree four\n\nnext\n");
  options.flags = kPlainWordWrap;
  EXPECT_EQ(render("one *two* three four", options), "one \ntwo\n three four\n");
}

TEST(MarkupPlainTextTranslator, NoWrapWidthLeavesTextsWhole) {
  PlainTextTranslatorOptions options;
  options.flags = kPlainWordWrap | kPlainIndentItems;
  options.wrapWidth = -2;  // what a console without a size would ask for
  EXPECT_EQ(render("a long line of text\n\n- item text", options),
            "a long line of text\n\n- item text\n\n");
}

// The console's layout of one sample text at the wrap widths 20, 60 and 78.
TEST(MarkupPlainTextTranslator, TheConsoleLayoutMatchesTheGoldenFiles) {
  const std::string sample = readFile(kGolden + "/sample.md");
  ASSERT_FALSE(sample.empty());
  for (int width : {20, 60, 78}) {
    const std::string out = render(sample.c_str(), consoleOptions(width + 2));
    const std::string golden = kGolden + "/sample-" + std::to_string(width) + ".txt";
    if (std::getenv("TARN_WRITE_GOLDEN")) {
      std::ofstream(golden, std::ios::binary) << out;
      ADD_FAILURE() << "wrote " << golden;
      continue;
    }
    EXPECT_EQ(out, readFile(golden)) << "width " << width;
  }
}

}  // namespace
