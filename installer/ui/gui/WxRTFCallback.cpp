/*
 * Turns the RTF reader's calls into text and styles of a RichTextContent. Text gathers in pending_
 * until flush moves it on, and setters such as setStyle flush before applyStyles rebuilds the
 * style stack, so earlier text keeps its look. setControl and setContent decide whether a writer
 * passes the content on to the control; prepare has to follow them, since it reads the control's
 * font.
 */
#include "ui/gui/WxRTFCallback.h"

#include <wx/richtext/richtextctrl.h>

#include "ui/gui/RichTextWriter.h"
#include "ui/rtf/RtfText.h"

namespace {

// Any value other than 1 to 3 is aligned left, including the 0 that resetFormatting sets.
wxTextAttrAlignment alignmentOf(int alignment) {
  switch (alignment) {
    case 1:
      return wxTEXT_ALIGNMENT_CENTRE;
    case 2:
      return wxTEXT_ALIGNMENT_RIGHT;
    case 3:
      return wxTEXT_ALIGNMENT_JUSTIFIED;
    default:
      return wxTEXT_ALIGNMENT_LEFT;
  }
}

}  // namespace

wxRTFCallback::wxRTFCallback() = default;
wxRTFCallback::~wxRTFCallback() = default;

void wxRTFCallback::setControl(wxRichTextCtrl* control) {
  control_ = control;
  // A writer exists only for the sink's own content. setContent calls this again, so the two
  // setters may come in either order.
  writer_ = content_ == &ownContent_ && control
                ? std::make_unique<RichTextWriter>(control, content_)
                : nullptr;
}

void wxRTFCallback::setContent(RichTextContent* content) {
  content_ = content ? content : &ownContent_;
  setControl(control_);
}

void wxRTFCallback::write() {
  if (writer_) writer_->write();
}

void wxRTFCallback::prepare() {
  alignmentActive_ = false;
  activeStyles_ = 0;
  indentationActive_ = false;
  pendingBreaks_ = 0;
  afterText_ = false;
  pointSize_ = 0;
  defaultPointSize_ = control_ ? control_->GetFont().GetPointSize() : 0;
  applyStyles();
}

void wxRTFCallback::flush() {
  if (pending_.empty()) return;
  content_->appendText(rtfBytesToUtf8(pending_));
  pending_.clear();
  write();
}

void wxRTFCallback::applyStyles() {
  // begun_ counts what the last call pushed, so exactly those styles are popped.
  for (; begun_ > 0; --begun_) content_->endStyle();
  auto begin = [this](auto call) {
    call();
    ++begun_;
  };
  if (colourSet_) begin([&] { content_->beginTextColour(textColour_.GetRGB()); });
  if (alignmentActive_) begin([&] { content_->beginAlignment(alignmentOf(alignment_)); });
  if (indentationActive_) begin([&] { content_->beginLeftIndent(indent_); });
  if (pointSize_ != 0) begin([&] { content_->beginFontSize(pointSize_); });
  if (activeStyles_ & kBold) begin([&] { content_->beginBold(); });
  if (activeStyles_ & kItalic) begin([&] { content_->beginItalic(); });
  if (activeStyles_ & kUnderline) begin([&] { content_->beginUnderline(); });
}

void wxRTFCallback::addText(const char* text) {
  for (; pendingBreaks_ > 0; --pendingBreaks_) content_->addParagraph();
  for (; text && *text; ++text) {
    // "a", TAB, "b" becomes "a", space, TAB, "b"; a second TAB in a row gets no space.
    if (*text == '\t' && afterText_) pending_ += ' ';
    pending_ += *text;
    afterText_ = *text != ' ' && *text != '\t';
  }
  write();
}

void wxRTFCallback::endParagraph() {
  afterText_ = false;
  flush();
  // Two ends in a row add one paragraph here and keep one pending, so an empty line within the
  // text survives.
  if (pendingBreaks_ > 0) content_->addParagraph();
  pendingBreaks_ = 1;
  write();
}

void wxRTFCallback::setStyle(int kind, bool on) {
  flush();
  if (kind < 0 || kind > 2) return;
  // Kinds 0, 1 and 2 give the bits 1, 2 and 4 of StyleBit.
  const unsigned bit = 1u << kind;
  if (on == ((activeStyles_ & bit) != 0)) return;
  activeStyles_ ^= bit;
  applyStyles();
}

void wxRTFCallback::setFontSize(int points) {
  flush();
  // 0, or the control's own size: the control's font.
  const int size = points == defaultPointSize_ ? 0 : points;
  if (size == pointSize_) return;
  pointSize_ = size;
  applyStyles();
}

void wxRTFCallback::setAlignment(int alignment) {
  flush();
  alignmentActive_ = true;
  alignment_ = alignment;
  applyStyles();
}

void wxRTFCallback::resetFormatting() {
  flush();
  alignmentActive_ = true;
  alignment_ = 0;
  indentationActive_ = false;
  activeStyles_ = 0;
  applyStyles();
  setFontSize(0);
}

void wxRTFCallback::setLeftIndent(int tenthsOfMillimetre) {
  indentationActive_ = true;
  indent_ = tenthsOfMillimetre;
  applyStyles();
}

void wxRTFCallback::finish() { flush(); }

void wxRTFCallback::setTextColour(const wxColour& colour) {
  colourSet_ = true;
  textColour_ = colour;
  applyStyles();
}
