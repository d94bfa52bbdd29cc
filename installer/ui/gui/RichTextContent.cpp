/*
 * Collects styled text into paragraphs of runs without touching a control. The begin and end calls
 * only change the current style; each append then copies its character part into a run and its
 * alignment and indentation into a paragraph. Every piece of text goes to the last paragraph, so
 * at least one must exist.
 */
#include "ui/gui/RichTextContent.h"

bool RichTextContent::Paragraph::hasText() const {
  for (const Run& run : runs) {
    if (!run.text.empty()) return true;
  }
  return false;
}

RichTextContent::RichTextContent() { clear(); }

void RichTextContent::clear() {
  // Leaves one paragraph, never none, because appendToLast takes back() without checking.
  paragraphs_.assign(1, Paragraph());
  stack_.clear();
  current_ = Style();
  textBytes_ = 0;
}

void RichTextContent::begin(unsigned bit) {
  // Stacks the complete style, so one endStyle undoes both the bit and the value that came with
  // it.
  stack_.push_back(current_);
  current_.set |= bit;
}

void RichTextContent::beginTextColour(unsigned long rgb) {
  begin(kTextColour);
  current_.rgb = rgb;
}

void RichTextContent::beginFontSize(int points) {
  begin(kFontSize);
  current_.pointSize = points;
}

void RichTextContent::beginAlignment(int alignment) {
  begin(kAlignment);
  current_.alignment = alignment;
}

void RichTextContent::beginLeftIndent(int tenthsOfMillimetre) {
  begin(kLeftIndent);
  current_.leftIndent = tenthsOfMillimetre;
}

void RichTextContent::endStyle() {
  if (stack_.empty()) return;
  current_ = stack_.back();
  stack_.pop_back();
}

RichTextContent::Run RichTextContent::runOf(const std::string& text) const {
  Run run;
  run.style = current_;
  // Clears only the bits; the alignment and indent values are still copied but count as not set.
  run.style.set &= kCharacterBits;
  run.text = text;
  return run;
}

RichTextContent::Style RichTextContent::paragraphStyle() const {
  Style style = current_;
  style.set &= kParagraphBits;
  return style;
}

void RichTextContent::appendToLast(const std::string& text) {
  if (text.empty()) return;
  Paragraph& last = paragraphs_.back();
  if (!last.hasText()) {
    // The first text of an empty paragraph gives it the alignment and indentation of the style.
    if (current_.set & kAlignment) {
      last.style.set |= kAlignment;
      last.style.alignment = current_.alignment;
    }
    if (current_.set & kLeftIndent) {
      last.style.set |= kLeftIndent;
      last.style.leftIndent = current_.leftIndent;
    }
  }
  last.runs.push_back(runOf(text));
  textBytes_ += text.size();
}

void RichTextContent::appendText(const std::string& text) {
  size_t start = 0;
  // "a\nb" puts "a" in the last paragraph and "b" in a new one; "a\n" leaves an empty paragraph at
  // the end. Line feeds are not stored or counted in textBytes_.
  for (size_t lineFeed; (lineFeed = text.find('\n', start)) != std::string::npos;) {
    appendToLast(text.substr(start, lineFeed - start));
    addParagraph();
    start = lineFeed + 1;
  }
  appendToLast(start == 0 ? text : text.substr(start));
}

void RichTextContent::addParagraph(const std::string& text) {
  Paragraph paragraph;
  paragraph.style = paragraphStyle();
  // Adds a run even for empty text. hasText ignores it, so the first real text can still set the
  // paragraph's alignment and indentation.
  paragraph.runs.push_back(runOf(text));
  paragraphs_.push_back(std::move(paragraph));
  textBytes_ += text.size();
}
