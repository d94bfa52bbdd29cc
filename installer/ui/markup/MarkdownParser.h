// The parser of the installer's markup language ("QuillMarkdown") for dialog texts.
//
// A text becomes a tree of MarkdownNodes in three steps:
//   1. Lines. Carriage returns are removed and the text is cut at its line feeds. A line of white
//      space only is blank; any other line is classified by what starts it once its leading white
//      space is skipped: "a. " to "z. " (alphabetic item, option bit 1), "#" to "######" (heading;
//      further '#' stay in the text), "* ", "+ ", "- " (bullet item), digits and ". " (numbered
//      item), ">" (quote line; one blank after it is dropped) or plain text. Its indentation level
//      counts TABs and runs of tab-width spaces; a few spaces alone make level 1.
//   2. Blocks. Each block starts at a line and ends where findBlockEnd says: plain lines become a
//      paragraph (PAR, when the block holds a blank line) or plain text (PLN); list lines a list
//      with items, whose further lines are built as blocks inside the item; a quote's lines are
//      parsed again by a nested parser (option bit 0 off, tab width 2) whose root becomes the
//      quote.
//   3. Emphasis. Every text with two or more unescaped '*' or '_' is split into runs: italic
//      (*x* or _x_), bold (**x** or __x__) and plain; otherwise the escapes "\\", "\*", "\_",
//      "\#", "\+", "\-" and "\." lose their backslash.
// Errors come back as flags only; with option bit 2 clear the first error stops the block pass and
// the emphasis pass is skipped, and callers then show nothing. Nesting (quotes in quotes, lists in
// lists, runs in runs) is bounded by kMaxMarkdownNesting; a deeper text is refused with
// kMarkdownErrorTooDeep.
#pragma once

#include <memory>
#include <vector>

#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/TextBuilder.h"
#include "ui/markup/MarkdownNode.h"

class QGMTranslator;

// Option bits of MarkdownParserOptions::flags.
enum MarkdownOptionFlag : unsigned char {
  kMarkdownListContinuesParagraph = 1,  // a list line right under paragraph text joins it
  kMarkdownAlphaItems = 2,              // "a. " to "z. " start alphabetic list items
  kMarkdownGoOnAfterError = 4,          // build as much as possible despite errors
  kMarkdownCheckUtf8 = 8,               // every line must be valid UTF-8
};

struct MarkdownParserOptions {
  unsigned char flags = kMarkdownListContinuesParagraph | kMarkdownAlphaItems;
  int tabWidth = 4;                    // spaces that make one indentation level
  char joinChar = '\n';                // put between the lines joined into one text
  TUtils::TextBuilder* log = nullptr;  // when set: a line listing and two tree dumps
};

// Error bits of MarkdownParseResult::errors; nested steps OR theirs in.
enum MarkdownError : unsigned char {
  kMarkdownErrorNoText = 1,       // null text
  kMarkdownErrorEmpty = 2,        // empty text or empty range
  kMarkdownErrorLineType = 8,     // unexpected line type
  kMarkdownErrorEmphasis = 0x10,  // emphasis that cannot be split
  kMarkdownErrorUtf8 = 0x20,      // invalid UTF-8 (option bit 3)
  kMarkdownErrorTooDeep = 0x40,   // nesting beyond kMaxMarkdownNesting
};

// Levels of nested quotes, lists and emphasis runs that a text may have.
constexpr int kMaxMarkdownNesting = 64;

struct MarkdownParseResult {
  unsigned char errors = 0;
  int line = -1;    // line (0-based) of the first error, -1 when unknown
  int column = -1;  // byte in that line, -1 when unknown
};

// One line of the text.
struct MarkdownLine {
  TUtils::CharString raw;   // the whole line, indentation included
  TUtils::CharString text;  // the content after the line's marker; null when none
  int type = kMarkdownNone;
  int indent = 0;  // indentation level
};

// One run of an emphasis split.
struct EmphasisRun {
  TUtils::CharString text;
  int type = kMarkdownPlain;  // kMarkdownPlain, kMarkdownBold or kMarkdownItalic
};

class MarkdownParser {
 public:
  explicit MarkdownParser(const MarkdownParserOptions& options);
  ~MarkdownParser();
  MarkdownParser(const MarkdownParser&) = delete;
  MarkdownParser& operator=(const MarkdownParser&) = delete;

  // Builds a new tree from a NUL-terminated UTF-8 text; the previous tree is deleted first (also
  // when the text is refused). Flags 0 mean success.
  MarkdownParseResult parse(const char* text);
  // Walks the tree and calls the translator; nothing without a tree.
  void translate(QGMTranslator& translator) const;

  // The tree of the last parse; null before one or after a refused text.
  const MarkdownNode* root() const { return root_.get(); }
  // The line records of the last parse.
  const PArray<MarkdownLine>& lines() const { return lines_; }

  // Index of the last line of the block that begins at line start, searching no further than line
  // last (the end of the range being built).
  int findBlockEnd(int start, int last) const;
  // The runs of an emphasis split of the text, in order.
  static std::vector<EmphasisRun> parseEmphasis(const char* text);

 private:
  // A nested parser for a quote: nesting one deeper, emphasis left to the outer parser.
  MarkdownParser(const MarkdownParserOptions& options, int nesting);

  void splitLines(const char* text);
  void checkUtf8();
  void buildBlocks(int first, int last, MarkdownNode* parent, int nesting);
  void buildList(int first, int last, MarkdownNode* list, int nesting);
  std::unique_ptr<MarkdownNode> buildQuote(int first, int last, int nesting);
  void emphasize(MarkdownNode* node, int depth);
  bool stopped() const;
  void setError(unsigned char error, int line, int column);
  void logLines() const;
  void logTree(const char* heading) const;

  MarkdownParserOptions options_;
  bool inlinePass_ = true;
  int nesting_ = 0;  // quotes around this parser's text
  TUtils::TextBuilder scratch_;
  std::unique_ptr<MarkdownNode> root_;
  PArray<MarkdownLine> lines_{100};
  MarkdownParseResult result_;
};
