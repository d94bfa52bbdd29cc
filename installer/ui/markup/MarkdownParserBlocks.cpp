// The block pass of the markup parser: where each block ends, and the nodes built from its lines.
#include <string>
#include <vector>

#include "ui/markup/MarkdownParser.h"

namespace {

// The states of the block-end search.
enum class BlockState { kContinue, kAfterBlank, kDeeper, kLazy };

bool isList(int type) { return isMarkdownListType(type); }

}  // namespace

// Walks the lines after the block's first one with a small state machine (Continue, After-blank,
// Deeper, Lazy): a blank line, plain text that continues lazily, lines indented deeper and list
// items that follow one another keep the block going; a line indented less, or a different kind of
// line at the block's own indentation, ends it. The search never passes `last`, the end of the
// range the caller builds, so that a list item's blocks stay inside the item.
int MarkdownParser::findBlockEnd(int start, int last) const {
  if (last >= lines_.count()) last = lines_.count() - 1;
  const MarkdownLine& first = lines_.at(start);
  const int t = first.type;
  const int indent = first.indent;
  if (t == kMarkdownBlank || isMarkdownHeading(t)) return start;
  if (start >= last) return start;

  const bool listContinues = (options_.flags & kMarkdownListContinuesParagraph) != 0;
  BlockState state = BlockState::kContinue;
  bool blankSeen = false;
  for (int i = start + 1; i <= last; ++i) {
    const int c = lines_.at(i).type;
    const int n = lines_.at(i).indent;
    bool ends = false;
    switch (state) {
      case BlockState::kContinue:
        if (c == kMarkdownBlank) {
          state = BlockState::kAfterBlank;
          blankSeen = true;
        } else if (c == kMarkdownPlain) {
          state = BlockState::kLazy;
        } else if (n < indent) {
          ends = true;
        } else if (t == kMarkdownPlain &&
                   (c == kMarkdownBlockQuote || (isList(c) && !listContinues))) {
          ends = true;
        } else {
          state = n > indent ? BlockState::kDeeper : BlockState::kContinue;
        }
        break;
      case BlockState::kAfterBlank:
        if (c == kMarkdownBlank) {
          // stays
        } else if (n < indent) {
          ends = true;
        } else if (n > indent) {
          state = BlockState::kDeeper;
        } else if (c == t && t != kMarkdownPlain) {
          state = BlockState::kContinue;
        } else {
          ends = true;
        }
        break;
      case BlockState::kDeeper:
        if (c == kMarkdownBlank) {
          state = BlockState::kAfterBlank;
          blankSeen = true;
        } else if (n >= indent) {
          // stays
        } else if (c == kMarkdownPlain) {
          state = BlockState::kLazy;
        } else {
          ends = true;
        }
        break;
      case BlockState::kLazy:
        if (c == kMarkdownPlain) {
          // stays
        } else if (c == kMarkdownBlank) {
          state = BlockState::kAfterBlank;
          blankSeen = true;
        } else if (t == kMarkdownPlain && c == kMarkdownBlockQuote) {
          ends = true;
        } else if (n < indent) {
          ends = true;
        } else if (n > indent) {
          state = BlockState::kDeeper;
        } else if (c == t) {
          state = BlockState::kContinue;
        } else if (!blankSeen && isList(t) && isList(c) &&
                   ((t == kMarkdownBulletList) != (c == kMarkdownBulletList))) {
          state = BlockState::kContinue;
        } else if (t == kMarkdownPlain && listContinues && !blankSeen && isList(c)) {
          state = BlockState::kLazy;
        } else {
          ends = true;
        }
        break;
    }
    if (ends) return i - 1;
  }
  // A single blank line that ends the range is left out.
  return state == BlockState::kAfterBlank ? last - 1 : last;
}

void MarkdownParser::buildBlocks(int first, int last, MarkdownNode* parent, int nesting) {
  if (last < first) {
    // A range past the last line (a text of line ends only has no line) names no line.
    setError(kMarkdownErrorEmpty, first < lines_.count() ? first : -1, -1);
    return;
  }
  for (int i = first; i <= last && i < lines_.count();) {
    const MarkdownLine& line = lines_.at(i);
    if (line.type == kMarkdownBlank) {
      ++i;
      continue;
    }
    int end = i;
    std::unique_ptr<MarkdownNode> node;
    if (line.type == kMarkdownPlain) {
      end = findBlockEnd(i, last);
      scratch_.clear();
      scratch_.appendString(line.text);
      bool hasBlank = false;
      for (int j = i + 1; j <= end; ++j) {
        const MarkdownLine& next = lines_.at(j);
        if (next.type == kMarkdownBlank) hasBlank = true;
        if (next.text.isEmpty()) continue;
        scratch_.appendChar(options_.joinChar);
        scratch_.appendString(next.type == kMarkdownPlain ? next.text : next.raw);
      }
      node = std::make_unique<MarkdownNode>(hasBlank ? kMarkdownParagraph : kMarkdownPlain,
                                            scratch_.toCharString());
    } else if (isList(line.type)) {
      end = findBlockEnd(i, last);
      node = std::make_unique<MarkdownNode>(line.type, TUtils::CharString());
      buildList(i, end, node.get(), nesting);
    } else if (isMarkdownHeading(line.type)) {
      node = std::make_unique<MarkdownNode>(line.type, line.text);
    } else if (line.type == kMarkdownBlockQuote) {
      end = findBlockEnd(i, last);
      node = buildQuote(i, end, nesting);
    } else {
      setError(kMarkdownErrorLineType, i, 0);
    }
    if (node) parent->addChild(std::move(node));
    if (stopped()) return;
    i = end + 1;
  }
}

// Items start at the lines of the list's own indentation that are of the list's kind, or of any
// list kind while no blank line has been passed. An item's text is its first line's text with the
// plain lines right after it; its other lines are built as blocks inside the item.
void MarkdownParser::buildList(int first, int last, MarkdownNode* list, int nesting) {
  if (nesting + 1 > kMaxMarkdownNesting) {
    setError(kMarkdownErrorTooDeep, first, 0);
    return;
  }
  const int indent = lines_.at(first).indent;
  std::vector<int> starts;
  int blanks = 0;
  for (int j = first; j <= last; ++j) {
    const MarkdownLine& line = lines_.at(j);
    if (line.type == kMarkdownBlank) {
      ++blanks;
      continue;
    }
    if (line.indent == indent && (line.type == list->type || (blanks == 0 && isList(line.type)))) {
      starts.push_back(j);
    }
  }
  const int items = static_cast<int>(starts.size());
  const int textType = blanks != 0 && blanks >= items - 1 ? kMarkdownParagraph : kMarkdownPlain;

  for (int k = 0; k < items; ++k) {
    const int start = starts[static_cast<size_t>(k)];
    const int end = k + 1 < items ? starts[static_cast<size_t>(k) + 1] - 1 : last;
    scratch_.clear();
    scratch_.appendString(lines_.at(start).text);
    int j = start + 1;
    for (; j <= end && lines_.at(j).type == kMarkdownPlain; ++j) {
      scratch_.appendChar(options_.joinChar);
      scratch_.appendString(lines_.at(j).text);
    }
    auto item = std::make_unique<MarkdownNode>(kMarkdownListItem, TUtils::CharString());
    item->addChild(textType, scratch_.toCharString());
    if (j <= end) buildBlocks(j, end, item.get(), nesting + 1);
    if (stopped()) return;
    list->addChild(std::move(item));
  }
}

// The quote's content is the text of its lines up to the last one with content (a blank line that
// ends the block would only add a line break, and turn a closing paragraph of the quote into PAR),
// each followed by a line feed. A nested parser reads it; its root becomes the quote.
std::unique_ptr<MarkdownNode> MarkdownParser::buildQuote(int first, int last, int nesting) {
  if (nesting + 1 > kMaxMarkdownNesting) {
    setError(kMarkdownErrorTooDeep, first, 0);
    return nullptr;
  }
  while (last > first && lines_.at(last).type == kMarkdownBlank) --last;
  std::string content;
  for (int j = first; j <= last; ++j) {
    const char* text = lines_.at(j).text.text();
    if (text) content += text;
    content += '\n';
  }

  MarkdownParserOptions nestedOptions = options_;
  nestedOptions.flags &= static_cast<unsigned char>(~kMarkdownListContinuesParagraph);
  nestedOptions.tabWidth = 2;
  MarkdownParser nested(nestedOptions, nesting + 1);
  const MarkdownParseResult r = nested.parse(content.c_str());
  if (r.errors) {
    // The nested line is the quote line's text, which ends its raw line: a byte of it lies that
    // many bytes further in the raw line.
    const int line = r.line >= 0 && first + r.line <= last ? first + r.line : first;
    int column = r.line >= 0 && first + r.line <= last ? r.column : -1;
    if (column >= 0) column += lines_.at(line).raw.length() - lines_.at(line).text.length();
    setError(r.errors, line, column);
  }
  std::unique_ptr<MarkdownNode> quote = std::move(nested.root_);
  if (!quote) quote = std::make_unique<MarkdownNode>();
  quote->type = kMarkdownBlockQuote;
  return quote;
}
