#include "ui/gui/WxRTFCallback.h"

#include <wx/richtext/richtextctrl.h>

#include "ui/gui/AppendRichText.h"
#include "ui/rtf/RtfText.h"

namespace {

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

wxRTFCallback::~wxRTFCallback() = default;

void wxRTFCallback::prepare() {
  alignmentActive_ = false;
  activeStyles_ = 0;
  indentationActive_ = false;
  pendingBreaks_ = 0;
  afterText_ = false;
  defaultPointSize_ = control_->GetFont().GetPointSize();
  applyStyles();
}

void wxRTFCallback::flush() {
  if (pending_.empty()) return;
  appendRichText(control_, wxString::FromUTF8(rtfBytesToUtf8(pending_)));
  pending_.clear();
}

void wxRTFCallback::applyStyles() {
  for (; begun_ > 0; --begun_) control_->EndStyle();
  if (colourSet_) begun_ += control_->BeginTextColour(textColour_) ? 1 : 0;
  if (alignmentActive_) begun_ += control_->BeginAlignment(alignmentOf(alignment_)) ? 1 : 0;
  if (indentationActive_) begun_ += control_->BeginLeftIndent(indent_, 0) ? 1 : 0;
  if (activeStyles_ & kBold) begun_ += control_->BeginBold() ? 1 : 0;
  if (activeStyles_ & kItalic) begun_ += control_->BeginItalic() ? 1 : 0;
  if (activeStyles_ & kUnderline) begun_ += control_->BeginUnderline() ? 1 : 0;
}

void wxRTFCallback::addText(const char* text) {
  for (; pendingBreaks_ > 0; --pendingBreaks_) control_->AddParagraph(wxString());
  for (; text && *text; ++text) {
    if (*text == '\t' && afterText_) pending_ += ' ';
    pending_ += *text;
    afterText_ = *text != ' ' && *text != '\t';
  }
}

void wxRTFCallback::endParagraph() {
  afterText_ = false;
  flush();
  if (pendingBreaks_ > 0) control_->AddParagraph(wxString());
  pendingBreaks_ = 1;
}

void wxRTFCallback::setStyle(int kind, bool on) {
  flush();
  if (kind < 0 || kind > 2) return;
  const unsigned bit = 1u << kind;
  if (on == ((activeStyles_ & bit) != 0)) return;
  activeStyles_ ^= bit;
  applyStyles();
}

void wxRTFCallback::setFontSize(int points) {
  flush();
  wxFont font = control_->GetFont();
  font.SetPointSize(points == 0 ? defaultPointSize_ : points);
  control_->SetFont(font);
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
