/*
 * Turns the events of a structured document, such as headings, lists and emphasis, into a
 * RichTextContent. Text collects in pending_, and headings, emphasis and list items flush it
 * before they change the style stack, so it keeps the styles it arrived under. beginDocument must
 * come first: it empties the content, makes the writer for a control and begins the left alignment
 * that a heading replaces.
 */
#include "ui/gui/WxRichEditTranslator.h"

#include <wx/richtext/richtextctrl.h>

#include "ui/gui/RichTextWriter.h"
#include "ui/gui/WxColour.h"

WxRichEditTranslator::WxRichEditTranslator(wxRichTextCtrl* control,
                                           const WxRichEditTranslatorOptions& options)
    : control_(control), content_(&ownContent_), options_(options) {}

WxRichEditTranslator::WxRichEditTranslator(RichTextContent* content,
                                           const WxRichEditTranslatorOptions& options)
    : content_(content), options_(options) {}

WxRichEditTranslator::~WxRichEditTranslator() = default;

void WxRichEditTranslator::write() {
  if (writer_) writer_->write();
}

// Pending text either continues the current paragraph or, with asParagraph, is added as one of its
// own.
void WxRichEditTranslator::flush(bool asParagraph) {
  if (pending_.length() == 0) return;
  const std::string text(pending_.text(), static_cast<size_t>(pending_.length()));
  if (asParagraph) {
    content_->addParagraph(text);
  } else {
    content_->appendText(text);
  }
  pending_.clear();
  write();
}

void WxRichEditTranslator::beginDocument() {
  content_->clear();
  if (control_) {
    control_->Clear();
    writer_ = std::make_unique<RichTextWriter>(control_, content_);
  }
  if (colourOn()) content_->beginTextColour(colourFromBgr(options_.colour).GetRGB());
  content_->beginAlignment(wxTEXT_ALIGNMENT_LEFT);
}

void WxRichEditTranslator::endDocument() {
  flush(newParagraph_);
  content_->endStyle();
}

void WxRichEditTranslator::beginHeading(int) {
  flush(false);
  // Ends the left alignment; endHeading ends bold and centring and begins the left alignment
  // again, so the pair leaves the stack as deep as before.
  content_->endStyle();
  content_->beginAlignment(wxTEXT_ALIGNMENT_CENTRE);
  content_->beginBold();
}

void WxRichEditTranslator::endHeading(int) {
  flush(true);
  content_->endStyle();
  content_->endStyle();
  content_->addParagraph();
  write();
  content_->beginAlignment(wxTEXT_ALIGNMENT_LEFT);
}

void WxRichEditTranslator::beginList(int kind) {
  if (lists_.depth() == 0) newParagraph_ = true;
  lists_.push(kind);
  if (indentOn()) {
    content_->endStyle();
    newParagraph_ = true;
    currentIndent_ = 0;
  }
}

void WxRichEditTranslator::endList(int) {
  lists_.pop();
  newParagraph_ = true;
}

void WxRichEditTranslator::beginListItem() {
  flush(false);
  // The marker only waits in pending_, so a paragraph that text() starts still comes before it and
  // both share a line.
  pending_.appendText(lists_.nextMarker().c_str());
  pending_.appendChar(' ');
  if (colourOn()) content_->beginTextColour(colourFromBgr(options_.colour).GetRGB());
  if (indentOn()) {
    // The outermost list is not indented: with a step of 50, depth 1 gives 0 and depth 3 gives
    // 100.
    const int indent = (lists_.depth() - 1) * options_.indentStep;
    if (currentIndent_ >= 1) {
      content_->endStyle();
      newParagraph_ = true;
    }
    content_->beginLeftIndent(indent);
    content_->addParagraph();
    write();
    newParagraph_ = false;
    currentIndent_ = indent;
  }
}

void WxRichEditTranslator::endListItem() {
  flush(false);
  if (indentOn()) {
    if (currentIndent_ > 0) content_->endStyle();
    currentIndent_ = 0;
  }
}

void WxRichEditTranslator::beginBold() {
  flush(false);
  content_->beginBold();
}

void WxRichEditTranslator::endBold() {
  flush(false);
  content_->endStyle();
}

void WxRichEditTranslator::beginItalic() {
  flush(false);
  content_->beginItalic();
}

void WxRichEditTranslator::endItalic() {
  flush(false);
  content_->endStyle();
}

void WxRichEditTranslator::beginParagraph() {
  content_->addParagraph();
  write();
}

void WxRichEditTranslator::endParagraph() {
  flush(false);
  newParagraph_ = true;
}

void WxRichEditTranslator::text(const char* text) {
  // The break is made only when text follows, so several requests in a row give a single
  // paragraph.
  if (newParagraph_) {
    content_->addParagraph();
    write();
    newParagraph_ = false;
  }
  pending_.appendText(text);
}

void WxRichEditTranslator::reserve(int sizeHint) {
  // A hint of 0 or less keeps the buffer's block size.
  if (sizeHint > 0) pending_.setBlockSize(sizeHint);
}
