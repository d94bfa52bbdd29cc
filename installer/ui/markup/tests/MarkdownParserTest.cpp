// The markup parser: the trees it builds from the language's line kinds, blocks, lists, quotes and
// emphasis, and the error flags of what it refuses.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "MarkupOutline.h"
#include "ui/markup/MarkdownParser.h"

namespace {

// The table's texts call these bit 0 (a list line joins the paragraph above it) and bit 1
// (alphabetic items).
constexpr unsigned char kDefaultFlags = kMarkdownListContinuesParagraph | kMarkdownAlphaItems;

// One row of the table: a markup text with its option flags, and the tree and error flags that
// parsing it must give. The id becomes part of the test's name, so it must be unique and made of
// letters and digits; what is shown when a check fails.
struct TreeCase {
  const char* id;
  const char* what;
  const char* text;
  // Replaces the parser's option flags as a whole, so a row that adds a bit has to repeat
  // kDefaultFlags.
  unsigned char flags;
  // The form outline() gives: a node's type, its text in quotes, its children in brackets; "<no
  // tree>" stands for a null root.
  const char* tree;
  // Compared as a whole value, so an additional error flag fails the row too.
  unsigned char errors;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TreeCase. Without it a parameter would be printed as raw bytes, pointers included, which can
// differ from run to run.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.id; }

class MarkupMarkdownTree : public ::testing::TestWithParam<TreeCase> {};

// The front ends join lines with a space; so do these cases.
TEST_P(MarkupMarkdownTree, IsBuiltAsTheLanguageSays) {
  const TreeCase& c = GetParam();
  MarkdownParserOptions options;
  options.flags = c.flags;
  options.joinChar = ' ';
  MarkdownParser parser(options);
  const MarkdownParseResult result = parser.parse(c.text);
  EXPECT_EQ(result.errors, c.errors) << c.what;
  // The tree is compared for refused texts as well: a failed split leaves the node's text whole,
  // so "**abc" still gives a PLN node with its markers.
  EXPECT_EQ(outline(parser.root()), c.tree) << c.what;
}

// Some rows turn on small steps of the passes. In "####### x" the first '#' and at most five more
// make the level, so the seventh stays in the text: H6 with "# x". "2 * 3" has one star and is
// never split. "2 ** 3" has two: the italic try fails because a star follows the first star, the
// bold one opens before the blank and never closes, and all of it returns as one plain run equal
// to the text, which sets the emphasis error.
const TreeCase kTreeCases[] = {
    // Line kinds.
    {"HeadingWithoutSpace", "'#Title' is a heading of level 1", "#Title", kDefaultFlags,
     "DOC[H1\"Title\"]", 0},
    {"HeadingLevels", "'###' gives level 3, the text trimmed", "###   Third", kDefaultFlags,
     "DOC[H3\"Third\"]", 0},
    {"SevenHashes", "more than six '#' give H6 and keep the rest", "####### x", kDefaultFlags,
     "DOC[H6\"# x\"]", 0},
    {"DashWithoutSpace", "'-item' is plain text", "-item", kDefaultFlags, "DOC[PLN\"-item\"]", 0},
    {"BulletItem", "'- item' is a bullet item", "- item", kDefaultFlags,
     "DOC[UNLI[LI[PLN\"item\"]]]", 0},
    {"PlusAndStarBullets", "'+' and '*' start bullet items too", "+ a\n* b", kDefaultFlags,
     "DOC[UNLI[LI[PLN\"a\"] LI[PLN\"b\"]]]", 0},
    {"NumberAlone", "'1.' alone is plain text", "1.", kDefaultFlags, "DOC[PLN\"1.\"]", 0},
    {"NumberedItem", "'10. ten' is a numbered item", "10. ten", kDefaultFlags,
     "DOC[OLNU[LI[PLN\"ten\"]]]", 0},
    {"AlphaItem", "'b. beta' is an alphabetic item with option bit 1", "b. beta", kDefaultFlags,
     "DOC[OLAL[LI[PLN\"beta\"]]]", 0},
    {"AlphaItemOff", "without option bit 1 it is plain text", "b. beta",
     kMarkdownListContinuesParagraph, "DOC[PLN\"b. beta\"]", 0},
    {"UpperCaseAlpha", "'B. beta' never is an item", "B. beta", kDefaultFlags,
     "DOC[PLN\"B. beta\"]", 0},
    {"QuoteKeepsAMultiByteLetter", "only a blank after '>' is dropped, never a letter's byte",
     ">\xC3\xA9t\xC3\xA9\n> \xC3\xA9", kDefaultFlags | kMarkdownCheckUtf8,
     "DOC[BLKQ[PLN\"\xC3\xA9t\xC3\xA9 \xC3\xA9\"]]", 0},
    // Blocks.
    {"TwoLinesArePlain", "two lines at the end of a text give one PLN node", "one\ntwo",
     kDefaultFlags, "DOC[PLN\"one two\"]", 0},
    {"BlankLineMakesParagraph", "the same lines with a blank line and more text give PAR",
     "one\ntwo\n\nthree", kDefaultFlags, "DOC[PAR\"one two\" PLN\"three\"]", 0},
    {"CarriageReturnsRemoved", "CR LF line ends read as LF", "one\r\ntwo\r\n\r\nthree\r\n",
     kDefaultFlags, "DOC[PAR\"one two\" PLN\"three\"]", 0},
    {"ListLineJoinsParagraph", "a list line right under paragraph text joins it (bit 0)",
     "text\n- item", kDefaultFlags, "DOC[PLN\"text - item\"]", 0},
    {"ListLineAfterParagraphInQuote", "inside a quote (bit 0 cleared) it starts a list",
     "> text\n> - item", kDefaultFlags, "DOC[BLKQ[PLN\"text\" UNLI[LI[PLN\"item\"]]]]", 0},
    {"ListLineEndsParagraphWithoutBit0", "bit 0 clear: the list line starts a list", "text\n- item",
     kMarkdownAlphaItems, "DOC[PLN\"text\" UNLI[LI[PLN\"item\"]]]", 0},
    {"HeadingEndsNothing", "a heading is a block of one line", "# H\ntext", kDefaultFlags,
     "DOC[H1\"H\" PLN\"text\"]", 0},
    // Lists.
    {"MixedListKinds", "'- a', '- b', '1. c' without blank lines are one bullet list",
     "- a\n- b\n1. c", kDefaultFlags, "DOC[UNLI[LI[PLN\"a\"] LI[PLN\"b\"] LI[PLN\"c\"]]]", 0},
    {"BlankLineSplitsListKinds", "a blank line before '1. c' ends the list and starts another",
     "- a\n- b\n\n1. c", kDefaultFlags, "DOC[UNLI[LI[PAR\"a\"] LI[PAR\"b\"]] OLNU[LI[PLN\"c\"]]]",
     0},
    {"NestedList", "deeper items make a list inside the item", "- a\n  - b\n  - c\n- d",
     kDefaultFlags, "DOC[UNLI[LI[PLN\"a\" UNLI[LI[PLN\"b\"] LI[PLN\"c\"]]] LI[PLN\"d\"]]]", 0},
    {"ItemContinuationLines", "plain lines right under an item join its text",
     "1. one\n   more\n2. two", kDefaultFlags, "DOC[OLNU[LI[PLN\"one more\"] LI[PLN\"two\"]]]", 0},
    {"ItemBlocksStayInTheItem",
     "an item's blocks end with the item: no text of the next item is taken or built twice",
     "- a\n# H\ntext\n- b", kDefaultFlags,
     "DOC[UNLI[LI[PLN\"a\" H1\"H\" PLN\"text\"] LI[PLN\"b\"]]]", 0},
    {"LooseListItemsAreParagraphs", "blank lines between all items give PAR texts",
     "- a\n\n- b\n\n- c", kDefaultFlags, "DOC[UNLI[LI[PAR\"a\"] LI[PAR\"b\"] LI[PAR\"c\"]]]", 0},
    // Quotes.
    {"QuoteEndsAtBlankLine", "the blank line after a quote adds nothing to it", "> a\n> b\n\nafter",
     kDefaultFlags, "DOC[BLKQ[PLN\"a b\"] PLN\"after\"]", 0},
    {"QuoteInQuote", "a quote of a quote", "> > deep\n> flat", kDefaultFlags,
     "DOC[BLKQ[BLKQ[PLN\"deep flat\"]]]", 0},
    {"QuoteWithParagraphs", "a quote keeps its paragraphs", "> one\n>\n> two", kDefaultFlags,
     "DOC[BLKQ[PAR\"one\" PLN\"two\"]]", 0},
    // Emphasis.
    {"BoldAlone", "'**bold**' alone is a BOLD node", "**bold**", kDefaultFlags, "DOC[BOLD\"bold\"]",
     0},
    {"BoldInText", "'a **b** c' is a composite of three runs", "a **b** c", kDefaultFlags,
     "DOC[CMPS[PLN\"a \" BOLD\"b\" PLN\" c\"]]", 0},
    {"UnderscoreRuns", "'_' makes italic and '__' bold runs", "_i_ and __b__", kDefaultFlags,
     "DOC[CMPS[ITAL\"i\" PLN\" and \" BOLD\"b\"]]", 0},
    {"EscapeRemoved", "'x \\* y' loses the backslash", "x \\* y", kDefaultFlags,
     "DOC[PLN\"x * y\"]", 0},
    {"EscapesKeptWhenSplit", "backslashes stay in texts that were split into runs",
     "\\*a\\* and **b**", kDefaultFlags, "DOC[CMPS[PLN\"\\*a\\* and \" BOLD\"b\"]]", 0},
    {"EscapedEscapes", "each escapable byte loses its backslash, others keep theirs",
     "\\\\ \\# \\+ \\- \\. \\q", kDefaultFlags, "DOC[PLN\"\\ # + - . \\q\"]", 0},
    {"RunsAreNotSplitAgain", "markers inside a run stay text", "x **a *b* c**\n\ny", kDefaultFlags,
     "DOC[PAR[PLN\"x \" BOLD\"a *b* c\"] PLN\"y\"]", 0},
    {"HeadingWithBold", "a heading keeps its text in one child run", "# **Title**", kDefaultFlags,
     "DOC[H1[BOLD\"Title\"]]", 0},
    {"RunThatOpensOnABlank", "'**' before a blank opens a run that never closes: refused", "2 ** 3",
     kDefaultFlags, "DOC[PLN\"2 ** 3\"]", kMarkdownErrorEmphasis},
    {"OneStarIsText", "a single marker is no emphasis", "2 * 3", kDefaultFlags, "DOC[PLN\"2 * 3\"]",
     0},
    // Refused texts.
    {"EmptyText", "an empty text returns error 2 and no tree", "", kDefaultFlags, "<no tree>",
     kMarkdownErrorEmpty},
    {"OnlyCarriageReturn", "a text of carriage returns has no lines: an empty range", "\r\r",
     kDefaultFlags, "DOC", kMarkdownErrorEmpty},
    {"UnclosedRun", "a run that never closes with nothing before it", "**abc", kDefaultFlags,
     "DOC[PLN\"**abc\"]", kMarkdownErrorEmphasis},
    {"InvalidUtf8", "a broken sequence with option bit 3", "ok\nbad \xC3(",
     kDefaultFlags | kMarkdownCheckUtf8, "DOC", kMarkdownErrorUtf8},
    {"InvalidUtf8Unchecked", "without bit 3 the bytes pass", "bad \xC3(", kDefaultFlags,
     "DOC[PLN\"bad \xC3(\"]", 0},
    {"GoOnAfterError", "with bit 2 the tree is built past the error", "**abc\n\n# after",
     kDefaultFlags | kMarkdownGoOnAfterError, "DOC[PAR\"**abc\" H1\"after\"]",
     kMarkdownErrorEmphasis},
};

// The lambda names each test after its row's id, so a failing row can be found, and run alone, by
// that id.
INSTANTIATE_TEST_SUITE_P(Cases, MarkupMarkdownTree, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(MarkupMarkdownParser, ANullTextIsErrorOneAndAFailedParseDropsTheOldTree) {
  MarkdownParser parser(MarkdownParserOptions{});
  ASSERT_EQ(parser.parse("text").errors, 0);
  ASSERT_NE(parser.root(), nullptr);
  // The same parser is used again on purpose: the tree of the first parse must not survive the
  // failed one.
  EXPECT_EQ(parser.parse(nullptr).errors, kMarkdownErrorNoText);
  EXPECT_EQ(parser.root(), nullptr);
  // Without a tree, translate makes no call at all, not even beginDocument.
  CallRecorder calls;
  parser.translate(calls);
  EXPECT_EQ(calls.calls, "");
}

TEST(MarkupMarkdownParser, DefaultOptionsJoinLinesWithALineFeed) {
  // joinChar is left at its default, unlike in the table's cases, so the line feed stays in the
  // node's text.
  MarkdownParser parser(MarkdownParserOptions{});
  ASSERT_EQ(parser.parse("one\ntwo").errors, 0);
  EXPECT_EQ(outline(parser.root()), "DOC[PLN\"one\ntwo\"]");
}

TEST(MarkupMarkdownParser, IndentationLevelsCountTabsAndRunsOfSpaces) {
  struct Case {
    const char* line;
    int level;
  };
  // The expected levels follow from a default tab width of 4. Six spaces make one full level and
  // the two left over add nothing; eight make two. In "  \tx" the TAB counts as a level and drops
  // the two spaces before it. In " \v x" the vertical tab neither counts nor resets, and the two
  // spaces make no full level, so the rule for any space gives 1.
  const Case cases[] = {{"x", 0},       {" x", 1},        {"   x", 1}, {"    x", 1},
                        {"      x", 1}, {"        x", 2}, {"\tx", 1},  {"\t\tx", 2},
                        {"  \tx", 1},   {"\t    x", 2},   {" \v x", 1}};
  for (const Case& c : cases) {
    MarkdownParser parser(MarkdownParserOptions{});
    ASSERT_EQ(parser.parse(c.line).errors, 0) << c.line;
    EXPECT_EQ(parser.lines().at(0).indent, c.level) << '"' << c.line << '"';
  }
}

// The place of the first error is a line of the text and a byte of that line, or -1: a text of
// line ends alone has no line (a case the fuzzer found: its place was a line past the last), and a
// place found inside a quote is counted in the quote's own line, its markers included.
TEST(MarkupMarkdownParser, TheFirstErrorLiesWithinItsLine) {
  // Lines and columns count from 0, the column in bytes of the line as it was written; -1 means
  // the error has no place.
  struct Case {
    const char* id;
    std::string text;
    unsigned char flags;
    int tabWidth;
    unsigned char errors;
    int line;
    int column;
  };
  // Longer than the bound of 64 nested quotes, so that the error falls inside the run of markers
  // and not at its end.
  const std::string deep(70, '>');
  const Case cases[] = {
      {"OnlyCarriageReturns", std::string(19, '\r'), 0x0D, 1, kMarkdownErrorEmpty, -1, -1},
      {"BrokenUtf8", "ok\nbad \xC3(", kDefaultFlags | kMarkdownCheckUtf8, 4, kMarkdownErrorUtf8, 1,
       4},
      // The 65th marker is one level beyond the bound.
      {"QuotesBeyondTheBound", deep + " x", kDefaultFlags, 4, kMarkdownErrorTooDeep, 0, 64},
      {"QuotesBeyondTheBoundInALaterLine", "x\n\n>  " + deep + " y", kDefaultFlags, 4,
       kMarkdownErrorTooDeep, 2, 66},
  };
  for (const Case& c : cases) {
    MarkdownParserOptions options;
    options.flags = c.flags;
    options.tabWidth = c.tabWidth;
    MarkdownParser parser(options);
    const MarkdownParseResult result = parser.parse(c.text.c_str());
    EXPECT_EQ(result.errors, c.errors) << c.id;
    EXPECT_EQ(result.line, c.line) << c.id;
    EXPECT_EQ(result.column, c.column) << c.id;
    // A place of -1 has no line to look up. The ASSERT_LT comes before lines().at() so that a line
    // number past the last ends the test instead of being used as an index.
    if (result.line >= 0) {
      ASSERT_LT(result.line, parser.lines().count()) << c.id;
      // The column may equal the length, which is the place just after the last byte.
      EXPECT_LE(result.column, parser.lines().at(result.line).raw.length()) << c.id;
    }
  }
}

// Nesting deeper than the bound is refused instead of recursing without end.
TEST(MarkupMarkdownParser, NestingBeyondTheBoundIsRefused) {
  // One parser serves all three texts, so the last check also shows that the errors of refused
  // parses do not carry over into the next one.
  MarkdownParser parser(MarkdownParserOptions{});
  const std::string quotes(2000, '>');
  EXPECT_EQ(parser.parse((quotes + " x").c_str()).errors, kMarkdownErrorTooDeep);

  std::string lists;
  // Item i has i TABs before it, so each item lies one level below the previous one and 200 lines
  // nest 200 lists.
  for (int i = 0; i < 200; ++i) lists += std::string(static_cast<size_t>(i), '\t') + "- x\n";
  EXPECT_EQ(parser.parse(lists.c_str()).errors, kMarkdownErrorTooDeep);

  // Nesting within the bound is fine.
  EXPECT_EQ(parser.parse((std::string(40, '>') + " x").c_str()).errors, 0);
}

TEST(MarkupMarkdownParser, TranslateWalksTheTreeWithEveryOperation) {
  MarkdownParserOptions options;
  options.joinChar = ' ';
  MarkdownParser parser(options);
  ASSERT_EQ(parser.parse("# T\n\n- a\n- b\n  1. c\n- d\n\n> q *i*\n\np **b**\n\nx\n").errors, 0);
  CallRecorder calls;
  parser.translate(calls);
  // Plain nodes give only their text. "q *i*" is plain inside the quote, so its split turns it
  // into a composite; "p **b**" is a paragraph, keeps that type and holds its runs directly. The
  // digit after "list" is the list kind: 0 bullet, 1 numbered.
  EXPECT_EQ(calls.calls,
            "doc{ h1{ 'T' }h1 list0{ item{ 'a' }item item{ 'b' list1{ item{ 'c' }item }list1 "
            "}item item{ 'd' }item }list0 quote{ comp{ 'q ' i{ 'i' }i }comp }quote par{ 'p ' b{ "
            "'b' }b }par 'x' "
            "}doc");
  // The hint is not the length of the text, which is under fifty bytes here.
  EXPECT_EQ(calls.reserved, 8192);
}

TEST(MarkupMarkdownParser, TheLogListsTheLinesAndDumpsBothTrees) {
  TUtils::TextBuilder log;
  MarkdownParserOptions options;
  options.joinChar = ' ';
  // The options hold only a pointer; log is declared before the parser and so outlives it.
  options.log = &log;
  MarkdownParser parser(options);
  ASSERT_EQ(parser.parse("# T\n\na *b*").errors, 0);
  // The first tree is dumped before the emphasis pass, with "a *b*" still in one node, the second
  // after it, with the node split into runs. The run "a " keeps its blank, so the space before
  // that line end belongs to the expected text.
  EXPECT_STREQ(log.text(),
               "   0 : [ H1 ] (   0) T\n"
               "   1 : [BLNK] (   1)\n"
               "   2 : [PLN ] (   2) a *b*\n"
               "\n\n============ Topology Tree: ============\n\n"
               "+[DOC ]\n"
               "|     +[ H1 ] : T\n"
               "|     +[PLN ] : a *b*\n"
               "\n\n"
               "\n\n============ Finalized Tree: ============\n\n"
               "+[DOC ]\n"
               "|     +[ H1 ] : T\n"
               "|     +[CMPS]\n"
               "|     |     +[PLN ] : a \n"
               "|     |     +[ITAL] : b\n"
               "\n\n");
}

TEST(MarkupMarkdownParser, EmphasisRunsFollowTheRunRules) {
  struct Case {
    const char* text;
    const char* runs;
  };
  // parseEmphasis is static and is called here without the check emphasize makes first, so texts
  // with a single marker, such as "a *b", reach it too. Type names are padded to four characters,
  // hence the space in "PLN '".
  auto show = [](const char* text) {
    std::string out;
    for (const EmphasisRun& run : MarkdownParser::parseEmphasis(text)) {
      out += std::string(markdownTypeName(run.type)) + "'" + run.text.text() + "' ";
    }
    return out;
  };
  // In "*a**b" the star at 2 cannot close the italic run because another star follows it; the one
  // at 3 is followed by 'b' and closes, leaving "a*" inside. "**a" never closes and has no text or
  // run before it, so it becomes a bold run that keeps its markers, whereas in "a *b" the piece
  // joins the pending plain text. In the last case the backslash pair is plain text, and the final
  // star has no byte after it, so it opens nothing.
  const Case cases[] = {
      {"*a*", "ITAL'a' "},
      {"**a**", "BOLD'a' "},
      {"*a* b", "ITAL'a' PLN ' b' "},
      {"a *b", "PLN 'a *b' "},
      {"**a", "BOLD'**a' "},
      {"*a*x*b*", "ITAL'a' PLN 'x' ITAL'b' "},  // the byte after a run is not examined
      {"*a**b", "ITAL'a*' PLN 'b' "},
      {"_a*_", "ITAL'a*' "},
      {"\\*a*", "PLN '\\*a*' "},
  };
  for (const Case& c : cases) EXPECT_EQ(show(c.text), c.runs) << c.text;
}

}  // namespace
