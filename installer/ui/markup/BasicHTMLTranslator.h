// A translator that writes the markup tree as an HTML document.
//
// Headings, lists, items, quotes and paragraphs go on lines of their own, indented by the base
// level plus the nesting depth (option bit 4) and ended by the line character (bit 8); a list
// item's line stays open until block content follows it or the item ends. Bold and italic runs
// become <strong> and <em>. Texts are written with the ampersand, the double quote, '<' and '>'
// replaced by their entities; everything else passes unchanged.
#pragma once

#include <cstdint>

#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/StringRecords.h"
#include "tutils/TextBuilder.h"
#include "ui/markup/QGMTranslator.h"

// Bits of BasicHTMLTranslatorOptions::flags.
enum BasicHTMLFlag : unsigned char {
  kHtmlWriteHeader = 1,
  kHtmlWriteFooter = 2,
  kHtmlIndentLines = 4,
  kHtmlEndLines = 8,
};

struct BasicHTMLTranslatorOptions {
  unsigned char flags = kHtmlWriteHeader | kHtmlWriteFooter | kHtmlIndentLines | kHtmlEndLines;
  unsigned char indentWidth = 1;  // indentation characters per level
  unsigned char baseLevel = 2;    // level of the body's top blocks
  char indentChar = '\t';
  char lineChar = '\n';
  TUtils::CharString title;   // replaces "[Untitled]" when set
  TUtils::CharString header;  // replaces the seven header lines when set
  TUtils::CharString footer;  // replaces the two footer lines when set
};

// A pair of shared texts.
StringPair stringPairMake(const char* key, const char* value);

// The four escapes of HTML texts, built once per process: the pairs in the order ampersand, double
// quote, '<', '>', and the four keys as one text.
struct HtmlEscapeTable {
  PArray<StringPair> pairs{4};
  TUtils::CharString keys;
};
const HtmlEscapeTable& htmlEscapeTable();

// "#rrggbb" (lower-case hexadecimal) of a 0x00BBGGRR colour.
TUtils::CharString htmlColourText(int colour);

class BasicHTMLTranslator : public QGMTranslator {
 public:
  explicit BasicHTMLTranslator(const BasicHTMLTranslatorOptions& options);

  void beginDocument() override;
  void endDocument() override;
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
  void endBlockQuote() override;
  void beginParagraph() override;
  void endParagraph() override;
  void text(const char* text) override;
  // The output block size becomes twice the hint.
  void reserve(int sizeHint) override;
  void copyResult(TUtils::CharString& out) override;
  const char* result() override;

 protected:
  // The indentation character (level x width) times, with option bit 4.
  void indentLevel(int level);
  // Indents to the base level plus the depth.
  void indent();
  // The line character, with option bit 8.
  void endLine();
  // Ends an open list item's line.
  void closeItemLine();

  TUtils::TextBuilder& output() { return out_; }
  const BasicHTMLTranslatorOptions& options() const { return options_; }

 private:
  bool itemOpen_ = false;
  int depth_ = 0;
  BasicHTMLTranslatorOptions options_;
  TUtils::TextBuilder out_;
};
