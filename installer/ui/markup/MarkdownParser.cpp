/*
 * Drives a parse from text to tree and replays the finished tree to a translator. parse resets the
 * state of the previous run, splits the lines, optionally checks their UTF-8, builds the blocks
 * under a document node and lastly splits emphasis; each step reports through setError, and
 * stopped decides whether the building steps still run. translate can be called any number of
 * times afterwards, but it does not look at the error flags, so callers must check the result of
 * parse first.
 */
#include "ui/markup/MarkdownParser.h"

#include <cstring>

#include "ui/markup/QGMTranslator.h"

namespace {

constexpr int64_t kScratchBlockSize = 8192;
constexpr float kScratchGrowFactor = 1.6f;

// Calls the translator for the node and its subtree.
void walk(const MarkdownNode& node, QGMTranslator& t) {
  const int type = node.type;
  switch (type) {
    case kMarkdownDocument:
      t.beginDocument();
      break;
    case kMarkdownParagraph:
      t.beginParagraph();
      break;
    case kMarkdownBold:
      t.beginBold();
      break;
    case kMarkdownItalic:
      t.beginItalic();
      break;
    case kMarkdownBulletList:
    case kMarkdownNumberedList:
    case kMarkdownAlphaList:
      // The list types are consecutive, so the translator receives 0 for bullets, 1 for numbers
      // and 2 for letters.
      t.beginList(type - kMarkdownBulletList);
      break;
    case kMarkdownListItem:
      t.beginListItem();
      break;
    case kMarkdownBlockQuote:
      t.beginBlockQuote();
      break;
    case kMarkdownComposite:
      t.beginComposite();
      break;
    default:
      // Type 13 gives level 13 - 11 + 1 = 3.
      if (isMarkdownHeading(type)) t.beginHeading(type - kMarkdownHeading1 + 1);
      break;
  }
  if (!node.text.isEmpty()) t.text(node.text.text());
  for (int i = 0; i < node.childCount(); ++i) walk(*node.child(i), t);
  switch (type) {
    case kMarkdownDocument:
      t.endDocument();
      break;
    case kMarkdownParagraph:
      t.endParagraph();
      break;
    case kMarkdownBold:
      t.endBold();
      break;
    case kMarkdownItalic:
      t.endItalic();
      break;
    case kMarkdownBulletList:
    case kMarkdownNumberedList:
    case kMarkdownAlphaList:
      t.endList(type - kMarkdownBulletList);
      break;
    case kMarkdownListItem:
      t.endListItem();
      break;
    case kMarkdownBlockQuote:
      t.endBlockQuote();
      break;
    case kMarkdownComposite:
      t.endComposite();
      break;
    default:
      if (isMarkdownHeading(type)) t.endHeading(type - kMarkdownHeading1 + 1);
      break;
  }
}

void dump(const MarkdownNode& node, int depth, TUtils::TextBuilder& log) {
  for (int i = 0; i < depth; ++i) log.appendText("|     ");
  log.appendText("+[").appendText(markdownTypeName(node.type)).appendChar(']');
  if (!node.text.isEmpty()) log.appendText(" : ").appendString(node.text);
  log.appendChar('\n');
  for (int i = 0; i < node.childCount(); ++i) dump(*node.child(i), depth + 1, log);
}

}  // namespace

MarkdownParser::MarkdownParser(const MarkdownParserOptions& options) : MarkdownParser(options, 0) {}

MarkdownParser::MarkdownParser(const MarkdownParserOptions& options, int nesting)
    : options_(options),
      inlinePass_(nesting == 0),
      nesting_(nesting),
      scratch_(kScratchBlockSize, kScratchGrowFactor) {}

MarkdownParser::~MarkdownParser() = default;

bool MarkdownParser::stopped() const {
  return result_.errors != 0 && (options_.flags & kMarkdownGoOnAfterError) == 0;
}

void MarkdownParser::setError(unsigned char error, int line, int column) {
  // The position stays that of the first error, while the flags of later ones are still added.
  if (result_.errors == 0) {
    result_.line = line;
    result_.column = column;
  }
  result_.errors |= error;
}

MarkdownParseResult MarkdownParser::parse(const char* text) {
  result_ = MarkdownParseResult();
  root_.reset();
  lines_.init(100);
  if (!text) {
    setError(kMarkdownErrorNoText, -1, -1);
    return result_;
  }
  if (!*text) {
    setError(kMarkdownErrorEmpty, -1, -1);
    return result_;
  }
  const int64_t length = static_cast<int64_t>(std::strlen(text));
  // The block size is only ever raised here, and translate later passes it on as the size hint.
  if (length > scratch_.blockSize()) scratch_.setBlockSize(length);

  splitLines(text);
  if (options_.log) logLines();
  if (options_.flags & kMarkdownCheckUtf8) checkUtf8();
  // The root exists even when the UTF-8 check has stopped the parse, so the tree is then a bare
  // document node.
  root_ = std::make_unique<MarkdownNode>(kMarkdownDocument, TUtils::CharString());
  // Starting from nesting_ makes the levels around a quote count towards the limit inside it.
  if (!stopped()) buildBlocks(0, lines_.count() - 1, root_.get(), nesting_);
  if (options_.log) logTree("\n\n============ Topology Tree: ============\n\n");
  if (inlinePass_ && !stopped()) emphasize(root_.get(), 0);
  if (options_.log) logTree("\n\n============ Finalized Tree: ============\n\n");
  return result_;
}

void MarkdownParser::translate(QGMTranslator& translator) const {
  if (!root_) return;
  const int64_t hint = scratch_.blockSize();
  translator.reserve(hint > INT32_MAX ? INT32_MAX : static_cast<int>(hint));
  walk(*root_, translator);
}

void MarkdownParser::logLines() const {
  TUtils::TextBuilder& log = *options_.log;
  for (int i = 0; i < lines_.count(); ++i) {
    const MarkdownLine& line = lines_.at(i);
    // The number in parentheses is the index of the last line of a block starting at this line.
    log.appendFormat("%4d : [%s] (%4d)", i, markdownTypeName(line.type),
                     findBlockEnd(i, lines_.count() - 1));
    if (!line.text.isEmpty()) log.appendChar(' ').appendString(line.text);
    log.appendChar('\n');
  }
}

void MarkdownParser::logTree(const char* heading) const {
  TUtils::TextBuilder& log = *options_.log;
  log.appendText(heading);
  if (root_) dump(*root_, 0, log);
  log.appendText("\n\n");
}
