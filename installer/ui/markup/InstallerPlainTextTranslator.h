// A translator that writes the markup tree as plain text for the console and plain-text views.
//
// List items get their marker ("- ", "3. ", "b. ") indented by their depth (option bit 2);
// headings are followed by two line feeds; with ANSI codes (bit 1) headings and bold or italic runs
// are wrapped in "\033[1m" and "\033[0m". With word wrap (bit 4) every text is laid out in lines of
// the wrap width: a text that fits is written as one line, a longer one is cut at single spaces
// greedily and each line but the last is spread with extra spaces; continuation lines are indented
// to the item's text. With run collection (bit 8) the runs of a paragraph or composite are
// gathered first and laid out together. Wrap widths of 0 or less leave texts unwrapped. Widths
// are counted in the columns a terminal gives the UTF-8 characters (TUtils::utf8TerminalColumns:
// East Asian wide characters two, combining marks none, others one).
#pragma once

#include "tutils/TextBuilder.h"
#include "ui/markup/QGMTranslator.h"
#include "ui/markup/TranslatorListState.h"

// Bits of PlainTextTranslatorOptions::flags.
enum PlainTextFlag : unsigned char {
  kPlainAnsiBold = 1,
  kPlainIndentItems = 2,
  kPlainWordWrap = 4,
  kPlainCollectRuns = 8,
};

struct PlainTextTranslatorOptions {
  unsigned char flags = kPlainIndentItems;
  char indentChar = '\t';
  char bullet = '-';
  int indentWidth = 1;  // indentation characters per list level
  int wrapWidth = 0;
};

class InstallerPlainTextTranslator : public QGMTranslator {
 public:
  explicit InstallerPlainTextTranslator(const PlainTextTranslatorOptions& options);

  void beginHeading(int level) override;
  void endHeading(int level) override;
  void beginList(int kind) override;
  void endList(int kind) override;
  void beginListItem() override;
  void endListItem() override;
  void beginBold() override;
  void endBold() override;
  void beginItalic() override;
  void endItalic() override;
  void beginBlockQuote() override;
  void beginParagraph() override;
  void endParagraph() override;
  void beginComposite() override;
  void endComposite() override;
  void text(const char* text) override;
  // The output block size becomes twice the hint, the collector's the hint.
  void reserve(int sizeHint) override;
  void copyResult(TUtils::CharString& out) override;
  const char* result() override;

 private:
  bool nothingOpen() const { return paragraphs_ + composites_ + bolds_ + italics_ == 0; }
  bool collecting() const { return (options_.flags & kPlainCollectRuns) != 0; }
  void beginRun(unsigned char& counter);
  void endRun(unsigned char& counter);
  // Passes the collected runs to text when nothing is open any more.
  void flushCollector();
  // Lays out one text in lines of the wrap width.
  void place(const char* text);

  unsigned char paragraphs_ = 0;
  unsigned char composites_ = 0;
  unsigned char bolds_ = 0;
  unsigned char italics_ = 0;
  PlainTextTranslatorOptions options_;
  TranslatorListState lists_;
  TUtils::TextBuilder out_;
  TUtils::TextBuilder collector_;
  bool itemStart_ = false;
  bool textSeen_ = false;
};
