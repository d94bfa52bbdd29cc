#include "ui/gui/WxRichEditTranslator.h"

#include <wx/richtext/richtextctrl.h>

#include "ui/gui/AppendRichText.h"
#include "ui/gui/WxColour.h"

WxRichEditTranslator::WxRichEditTranslator(wxRichTextCtrl* control,
                                           const WxRichEditTranslatorOptions& options)
    : control_(control), options_(options) {}

void WxRichEditTranslator::flush(bool asParagraph) {
  if (pending_.length() == 0) return;
  const wxString text = wxString::FromUTF8(pending_.text(), pending_.length());
  if (asParagraph) {
    control_->AddParagraph(text);
  } else {
    appendRichText(control_, text);
  }
  pending_.clear();
}

void WxRichEditTranslator::beginDocument() {
  control_->Clear();
  if (colourOn()) control_->BeginTextColour(colourFromBgr(options_.colour));
  control_->BeginAlignment(wxTEXT_ALIGNMENT_LEFT);
}

void WxRichEditTranslator::endDocument() {
  flush(newParagraph_);
  control_->EndStyle();
}

void WxRichEditTranslator::beginHeading(int) {
  flush(false);
  control_->EndStyle();
  control_->BeginAlignment(wxTEXT_ALIGNMENT_CENTRE);
  control_->BeginBold();
}

void WxRichEditTranslator::endHeading(int) {
  flush(true);
  control_->EndStyle();
  control_->EndStyle();
  control_->AddParagraph(wxString());
  control_->BeginAlignment(wxTEXT_ALIGNMENT_LEFT);
}

void WxRichEditTranslator::beginList(int kind) {
  if (lists_.depth() == 0) newParagraph_ = true;
  lists_.push(kind);
  if (indentOn()) {
    control_->EndStyle();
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
  pending_.appendText(lists_.nextMarker().c_str());
  pending_.appendChar(' ');
  if (colourOn()) control_->BeginTextColour(colourFromBgr(options_.colour));
  if (indentOn()) {
    const int indent = (lists_.depth() - 1) * options_.indentStep;
    if (currentIndent_ >= 1) {
      control_->EndStyle();
      newParagraph_ = true;
    }
    control_->BeginLeftIndent(indent, 0);
    control_->AddParagraph(wxString());
    newParagraph_ = false;
    currentIndent_ = indent;
  }
}

void WxRichEditTranslator::endListItem() {
  flush(false);
  if (indentOn()) {
    if (currentIndent_ > 0) control_->EndStyle();
    currentIndent_ = 0;
  }
}

void WxRichEditTranslator::beginBold() {
  flush(false);
  control_->BeginBold();
}

void WxRichEditTranslator::endBold() {
  flush(false);
  control_->EndStyle();
}

void WxRichEditTranslator::beginItalic() {
  flush(false);
  control_->BeginItalic();
}

void WxRichEditTranslator::endItalic() {
  flush(false);
  control_->EndStyle();
}

void WxRichEditTranslator::beginParagraph() { control_->AddParagraph(wxString()); }

void WxRichEditTranslator::endParagraph() {
  flush(false);
  newParagraph_ = true;
}

void WxRichEditTranslator::text(const char* text) {
  if (newParagraph_) {
    control_->AddParagraph(wxString());
    newParagraph_ = false;
  }
  pending_.appendText(text);
}

void WxRichEditTranslator::reserve(int sizeHint) {
  if (sizeHint > 0) pending_.setBlockSize(sizeHint);
}
