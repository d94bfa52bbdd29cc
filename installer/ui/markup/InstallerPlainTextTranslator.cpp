/*
 * Turns the calls of a walk over a markup tree into one growing text, out_, which result and
 * copyResult hand out. Paragraphs, composites and bold or italic runs raise a counter when they
 * begin and lower it when they end. With both run collection and word wrap on, text that arrives
 * while a counter is above zero waits in collector_, and the end call that brings them all to zero
 * sends it to the line layout as one text. Begin and end calls must therefore come in matching
 * pairs. The list state supplies markers and depth, and itemStart_ tells the layout that its first
 * line may already stand behind a marker.
 */
#include "ui/markup/InstallerPlainTextTranslator.h"

#include <cstring>
#include <string>
#include <vector>

#include "tutils/TerminalColumns.h"

namespace {

constexpr int64_t kOutputBlockSize = 16 * 1024;
constexpr int64_t kCollectorBlockSize = 256;
const char kAnsiBold[] = "\033[1m";
const char kAnsiReset[] = "\033[0m";

// Columns of UTF-8 text on a terminal (East Asian wide characters two, combining marks none).
int columnsOf(const char* text, size_t length) {
  return static_cast<int>(TUtils::utf8TerminalColumns(text, length));
}

}  // namespace

InstallerPlainTextTranslator::InstallerPlainTextTranslator(
    const PlainTextTranslatorOptions& options)
    : options_(options),
      lists_(options.bullet),
      out_(kOutputBlockSize),
      collector_(kCollectorBlockSize) {}

void InstallerPlainTextTranslator::beginHeading(int) {
  itemStart_ = false;
  if (options_.flags & kPlainAnsiBold) out_.appendText(kAnsiBold);
}

void InstallerPlainTextTranslator::endHeading(int) {
  if (options_.flags & kPlainAnsiBold) out_.appendText(kAnsiReset);
  out_.appendText("\n\n");
}

void InstallerPlainTextTranslator::beginList(int kind) {
  lists_.push(kind);
  itemStart_ = true;
  textSeen_ = false;
}

void InstallerPlainTextTranslator::endList(int) { lists_.pop(); }

void InstallerPlainTextTranslator::beginListItem() {
  itemStart_ = true;
  textSeen_ = false;
  if (options_.flags & kPlainIndentItems) {
    // The outermost list is not indented: depth 3 with an indentWidth of 2 gives (3 - 1) * 2 = 4
    // characters. The check that follows keeps a negative count from turning into a huge unsigned
    // one.
    const int n = (lists_.depth() - 1) * options_.indentWidth;
    if (n > 0) out_.appendRepeated(options_.indentChar, static_cast<unsigned>(n));
  }
  const std::string marker = lists_.nextMarker();
  out_.appendText(marker.c_str());
  out_.appendChar(' ');
}

void InstallerPlainTextTranslator::endListItem() { out_.appendChar('\n'); }

void InstallerPlainTextTranslator::beginRun(unsigned char& counter) {
  // Only the outermost begin empties the collector; an inner one must keep what the enclosing
  // paragraph or run has gathered.
  if (collecting() && nothingOpen()) collector_.clear();
  ++counter;
  if (options_.flags & kPlainAnsiBold) (collecting() ? collector_ : out_).appendText(kAnsiBold);
}

void InstallerPlainTextTranslator::endRun(unsigned char& counter) {
  if (options_.flags & kPlainAnsiBold) (collecting() ? collector_ : out_).appendText(kAnsiReset);
  // The counter drops after the reset code is written and before the flush, which does nothing
  // while anything is still open.
  if (counter > 0) --counter;
  flushCollector();
}

void InstallerPlainTextTranslator::flushCollector() {
  if (!collecting() || !nothingOpen()) return;
  // The copy is needed because the clear discards the collected text. With nothing open, text
  // passes the collector by and goes on to the output, so this call cannot collect again.
  const std::string collected = collector_.text() ? collector_.text() : "";
  collector_.clear();
  text(collected.c_str());
}

void InstallerPlainTextTranslator::beginBold() { beginRun(bolds_); }
void InstallerPlainTextTranslator::endBold() { endRun(bolds_); }
void InstallerPlainTextTranslator::beginItalic() { beginRun(italics_); }
void InstallerPlainTextTranslator::endItalic() { endRun(italics_); }

void InstallerPlainTextTranslator::beginBlockQuote() { itemStart_ = false; }

void InstallerPlainTextTranslator::beginParagraph() {
  // An item's first paragraph continues the marker's line; once the item has text, a further
  // paragraph starts on a new line and needs its first line indented too.
  if (itemStart_ && textSeen_) itemStart_ = false;
  if (collecting() && nothingOpen()) collector_.clear();
  ++paragraphs_;
}

void InstallerPlainTextTranslator::endParagraph() {
  if (paragraphs_ > 0) --paragraphs_;
  flushCollector();
  out_.appendChar('\n');
}

void InstallerPlainTextTranslator::beginComposite() {
  if (collecting() && nothingOpen()) collector_.clear();
  ++composites_;
}

void InstallerPlainTextTranslator::endComposite() {
  if (composites_ > 0) --composites_;
  flushCollector();
}

void InstallerPlainTextTranslator::text(const char* text) {
  if (!text) return;
  textSeen_ = true;
  if (!(options_.flags & kPlainWordWrap)) {
    out_.appendText(text);
  } else if (collecting() && !nothingOpen()) {
    collector_.appendText(text);
  } else {
    place(text);
  }
}

// Greedy lines: each word counts its length in columns and one space; a word that would take the
// line past the available width starts the next line. The spaces a line lacks ("extra") are spread
// over its gaps: 1 + extra / words each, one more for the first extra % words gaps; the last line
// gets none. A word longer than the width stands alone on its line.
void InstallerPlainTextTranslator::place(const char* text) {
  const int length = columnsOf(text, std::strlen(text));
  int indent = 0;
  if ((options_.flags & kPlainIndentItems) && lists_.depth() > 0) {
    indent = (lists_.depth() - 1) * options_.indentWidth + lists_.markerWidth();
  }
  // With indent 5 and wrapWidth 40, 35 columns remain for words. If nothing remains, the text is
  // written unwrapped.
  const int available = options_.wrapWidth - indent;
  if (indent + length <= options_.wrapWidth || available <= 0) {
    out_.appendText(text).appendChar('\n');
    return;
  }

  std::vector<std::string> words;
  for (const char* start = text;;) {
    const char* space = std::strchr(start, ' ');
    if (!space) {
      words.emplace_back(start);
      break;
    }
    // Two spaces in a row yield an empty word, which still counts one column for its space.
    words.emplace_back(start, static_cast<size_t>(space - start));
    start = space + 1;
  }

  struct Line {
    size_t first;
    size_t count;
    int extra;
  };
  std::vector<Line> lines;
  Line current{0, 0, 0};
  int running = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const int width = columnsOf(words[i].data(), words[i].size()) + 1;
    // A line takes its first word whatever its width, so no line is empty and the division by
    // wordsOnLine below is never by zero.
    if (current.count > 0 && running + width > available) {
      current.extra = available - running;
      lines.push_back(current);
      current = Line{i, 0, 0};
      running = 0;
    }
    ++current.count;
    running += width;
  }
  current.extra = 0;
  lines.push_back(current);

  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    if (!(l == 0 && itemStart_) && indent > 0) {
      out_.appendRepeated(options_.indentChar, static_cast<unsigned>(indent));
    }
    const int wordsOnLine = static_cast<int>(line.count);
    // An overlong word standing alone makes extra negative; it counts as zero.
    const int extra = line.extra > 0 ? line.extra : 0;
    for (size_t w = 0; w < line.count; ++w) {
      if (w > 0) {
        const int gap = static_cast<int>(w) - 1;
        // Three words of five columns in 20 available: running is 18, extra 2, so 2 / 3 adds
        // nothing and 2 % 3 gives both gaps one more space, 19 columns in all.
        int spaces = 1 + extra / wordsOnLine;
        if (gap < extra % wordsOnLine) ++spaces;
        out_.appendRepeated(' ', static_cast<unsigned>(spaces));
      }
      out_.appendText(words[line.first + w].c_str());
    }
    out_.appendChar('\n');
  }
}

void InstallerPlainTextTranslator::reserve(int sizeHint) {
  if (sizeHint <= 0) return;
  // Widened before doubling, so a large hint cannot overflow int.
  out_.setBlockSize(2 * static_cast<int64_t>(sizeHint));
  collector_.setBlockSize(sizeHint);
}

void InstallerPlainTextTranslator::copyResult(TUtils::CharString& out) {
  out = out_.toCharString();
}

const char* InstallerPlainTextTranslator::result() { return out_.text() ? out_.text() : ""; }
