/*
 * Turns a sequence of begin, end and text calls into HTML, appended piece by piece to one text
 * builder. Two pieces of state shape the layout: the nesting depth, which sets the indentation,
 * and a flag telling that a list item's line is still open. Block openings first close such a
 * line, while inline tags and texts continue it. Calls must be properly nested, since each end
 * call takes back the depth its begin call added. beginDocument resets everything, so one object
 * can write several documents in turn.
 */
#include "ui/markup/BasicHTMLTranslator.h"

#include <cstdio>
#include <cstring>

#include "tutils/TextReplace.h"

namespace {

constexpr int64_t kOutputBlockSize = 16 * 1024;
constexpr float kOutputGrowFactor = 1.6f;

}  // namespace

StringPair stringPairMake(const char* key, const char* value) { return StringPair(key, value); }

const HtmlEscapeTable& htmlEscapeTable() {
  static const HtmlEscapeTable table = [] {
    HtmlEscapeTable t;
    // With the ampersand first, even a replacement done pair by pair can't escape the ampersand of
    // an entity it has just written.
    t.pairs.append(stringPairMake("&", "&amp;"));
    t.pairs.append(stringPairMake("\"", "&quot;"));
    t.pairs.append(stringPairMake("<", "&lt;"));
    t.pairs.append(stringPairMake(">", "&gt;"));
    // Must list the same characters as the pairs: text() searches for these keys to decide whether
    // replacing is needed at all.
    t.keys = "&\"<>";
    return t;
  }();
  return table;
}

TUtils::CharString htmlColourText(int colour) {
  char text[8];
  // Red is the lowest byte: 0x000080FF gives "#ff8000". The masks keep each part to two digits, so
  // the text and its terminator fill the 8 bytes exactly.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return TUtils::CharString(text);
}

BasicHTMLTranslator::BasicHTMLTranslator(const BasicHTMLTranslatorOptions& options)
    : options_(options), out_(kOutputBlockSize, kOutputGrowFactor) {
  htmlEscapeTable();
}

void BasicHTMLTranslator::indentLevel(int level) {
  // Levels below 1 must stop here, because a negative one would become a huge count in the
  // unsigned cast.
  if (!(options_.flags & kHtmlIndentLines) || level <= 0) return;
  out_.appendRepeated(options_.indentChar, static_cast<unsigned>(level) * options_.indentWidth);
}

void BasicHTMLTranslator::indent() { indentLevel(options_.baseLevel + depth_); }

void BasicHTMLTranslator::endLine() {
  if (options_.flags & kHtmlEndLines) out_.appendChar(options_.lineChar);
}

void BasicHTMLTranslator::closeItemLine() {
  if (!itemOpen_) return;
  endLine();
  itemOpen_ = false;
}

void BasicHTMLTranslator::beginDocument() {
  depth_ = 0;
  itemOpen_ = false;
  out_.clear();
  if (!(options_.flags & kHtmlWriteHeader)) return;
  if (!options_.header.isEmpty()) {
    // A custom header is written as it stands, with no line end or indentation added.
    out_.appendString(options_.header);
    return;
  }
  auto line = [this](int level, const char* text) {
    indentLevel(level);
    out_.appendText(text);
    endLine();
  };
  line(0, "<!DOCTYPE html>");
  line(0, "<html>");
  line(1, "<head>");
  indentLevel(2);
  out_.appendText("<title>");
  if (!options_.title.isEmpty()) {
    out_.appendString(options_.title);
  } else {
    out_.appendText("[Untitled]");
  }
  out_.appendText("</title>");
  endLine();
  line(2, "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">");
  line(1, "</head>");
  line(1, "<body>");
}

void BasicHTMLTranslator::endDocument() {
  if (!(options_.flags & kHtmlWriteFooter)) return;
  if (!options_.footer.isEmpty()) {
    out_.appendString(options_.footer);
    return;
  }
  indentLevel(1);
  out_.appendText("</body>");
  endLine();
  indentLevel(0);
  out_.appendText("</html>");
  endLine();
}

void BasicHTMLTranslator::beginHeading(int level) {
  closeItemLine();
  indent();
  // The remainder keeps the level to one digit: 12 writes h2. endHeading computes it the same way,
  // so the tags match for equal levels.
  const char tag[] = {'<', 'h', static_cast<char>('0' + level % 10), '>', '\0'};
  out_.appendText(tag);
}

void BasicHTMLTranslator::endHeading(int level) {
  const char tag[] = {'<', '/', 'h', static_cast<char>('0' + level % 10), '>', '\0'};
  out_.appendText(tag);
  endLine();
}

void BasicHTMLTranslator::beginList(int kind) {
  closeItemLine();
  indent();
  out_.appendText(kind == kListBullet     ? "<ul>"
                  : kind == kListNumbered ? "<ol>"
                                          : "<ol type=\"a\">");
  endLine();
  ++depth_;
}

void BasicHTMLTranslator::endList(int kind) {
  // The depth drops before indenting, so the closing tag lines up with its opening tag.
  --depth_;
  indent();
  out_.appendText(kind == kListBullet ? "</ul>" : "</ol>");
  endLine();
}

void BasicHTMLTranslator::beginListItem() {
  indent();
  out_.appendText("<li>");
  ++depth_;
  itemOpen_ = true;
}

void BasicHTMLTranslator::endListItem() {
  --depth_;
  // An open line takes the closing tag directly, as in "<li>text</li>". If block content has ended
  // that line, the tag starts a new one and needs its indentation.
  if (!itemOpen_) indent();
  itemOpen_ = false;
  out_.appendText("</li>");
  endLine();
}

void BasicHTMLTranslator::beginBold() { out_.appendText("<strong>"); }
void BasicHTMLTranslator::endBold() { out_.appendText("</strong>"); }
void BasicHTMLTranslator::beginItalic() { out_.appendText("<em>"); }
void BasicHTMLTranslator::endItalic() { out_.appendText("</em>"); }

void BasicHTMLTranslator::beginBlockQuote() {
  closeItemLine();
  indent();
  out_.appendText("<blockquote>");
  endLine();
  ++depth_;
}

void BasicHTMLTranslator::endBlockQuote() {
  --depth_;
  indent();
  out_.appendText("</blockquote>");
  endLine();
}

void BasicHTMLTranslator::beginParagraph() {
  closeItemLine();
  indent();
  out_.appendText("<p>");
}

void BasicHTMLTranslator::endParagraph() {
  out_.appendText("</p>");
  endLine();
}

void BasicHTMLTranslator::text(const char* text) {
  if (!text) return;
  const HtmlEscapeTable& table = htmlEscapeTable();
  // Texts without any of the keys skip the replacement and its temporary string.
  if (std::strpbrk(text, table.keys.text())) {
    out_.appendString(TUtils::replaceAll(text, table.pairs));
  } else {
    out_.appendText(text);
  }
}

void BasicHTMLTranslator::reserve(int sizeHint) {
  // Widened before doubling, so hints above half the int range don't overflow.
  if (sizeHint > 0) out_.setBlockSize(2 * static_cast<int64_t>(sizeHint));
}

void BasicHTMLTranslator::copyResult(TUtils::CharString& out) { out = out_.toCharString(); }

// The builder's text can be null; callers get an empty string instead.
const char* BasicHTMLTranslator::result() { return out_.text() ? out_.text() : ""; }
