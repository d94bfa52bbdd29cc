// The markup translator that makes the text of a rich-text control (the RichEditText element of a
// dialog page, when its Details ask for the markup language).
//
// It builds a RichTextContent. Text is collected in a pending builder and written ("flushed") when
// a style changes, an item begins or the document ends: appended to the last paragraph, or (only
// where the walk says so) added as a paragraph of its own. A text that arrives after a paragraph
// ended starts a new paragraph. Styles go to the content's style stack: the document opens its
// colour (option bit 1) and left alignment; a heading is centred and bold and followed by an empty
// paragraph; bold and italic runs open and close their style; list items get their marker ("- ",
// "3. ", "b. ") and, with indentation (option bit 2), a left indentation of (depth - 1) × the step
// in tenths of a millimetre. Quotes and composites write nothing of their own.
//
// Made with a control, it writes what it builds into the control as it goes (RichTextWriter); made
// with a content, it only builds it, for a control to show later (RichTextView). Texts are UTF-8.
// The control and the content are not owned; one walk per translator. GUI thread only.
#pragma once

#include <memory>

#include "tutils/TextBuilder.h"
#include "ui/gui/RichTextContent.h"
#include "ui/markup/QGMTranslator.h"
#include "ui/markup/TranslatorListState.h"

class RichTextWriter;
class wxRichTextCtrl;

// Bits of WxRichEditTranslatorOptions::flags.
enum WxRichEditFlag : unsigned char {
  kRichEditTextColour = 1,
  kRichEditIndentItems = 2,
};

struct WxRichEditTranslatorOptions {
  unsigned char flags = kRichEditIndentItems;
  int indentStep = 120;  // tenths of a millimetre per list level
  int colour = 0;        // 0x00BBGGRR, with kRichEditTextColour
};

class WxRichEditTranslator : public QGMTranslator {
 public:
  WxRichEditTranslator(wxRichTextCtrl* control, const WxRichEditTranslatorOptions& options);
  WxRichEditTranslator(RichTextContent* content, const WxRichEditTranslatorOptions& options);
  ~WxRichEditTranslator() override;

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
  void beginParagraph() override;
  void endParagraph() override;
  void text(const char* text) override;
  // The pending builder's block size becomes the hint.
  void reserve(int sizeHint) override;

 private:
  // Writes the pending text: as a paragraph of its own when asParagraph, else appended.
  void flush(bool asParagraph);
  bool colourOn() const { return (options_.flags & kRichEditTextColour) != 0; }
  bool indentOn() const { return (options_.flags & kRichEditIndentItems) != 0; }
  // Writes what the content gained into the control, when the translator writes as it goes.
  void write();

  TranslatorListState lists_{'-'};
  wxRichTextCtrl* control_ = nullptr;
  RichTextContent ownContent_;
  RichTextContent* content_;
  std::unique_ptr<RichTextWriter> writer_;
  WxRichEditTranslatorOptions options_;
  TUtils::TextBuilder pending_{16 * 1024};
  bool newParagraph_ = false;
  int currentIndent_ = 0;
};
