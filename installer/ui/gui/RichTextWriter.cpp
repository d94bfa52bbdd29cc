/*
 * Turns content paragraphs and runs into buffer objects, resuming where the last call stopped.
 * write completes the paragraph begun last, then begins new ones; fill adds the text objects and
 * moves next_, from which the following paragraph takes its start. The buffer's ranges are set
 * once at the end, over everything written so far.
 */
#include "ui/gui/RichTextWriter.h"

#include <wx/richtext/richtextctrl.h>

#include "ui/gui/RichTextContent.h"

namespace {

using Style = RichTextContent::Style;

// Only the flagged attributes are set; the others stay unset, so the text takes them from its
// paragraph and the buffer.
wxRichTextAttr characterAttributes(const Style& style) {
  wxRichTextAttr attr;
  if (style.set & RichTextContent::kBold) attr.SetFontWeight(wxFONTWEIGHT_BOLD);
  if (style.set & RichTextContent::kItalic) attr.SetFontStyle(wxFONTSTYLE_ITALIC);
  if (style.set & RichTextContent::kUnderline) attr.SetFontUnderlined(true);
  if (style.set & RichTextContent::kTextColour) {
    wxColour colour;
    colour.SetRGB(static_cast<wxUint32>(style.rgb));
    attr.SetTextColour(colour);
  }
  if (style.set & RichTextContent::kFontSize) attr.SetFontPointSize(style.pointSize);
  return attr;
}

void setParagraphAttributes(wxRichTextParagraph* paragraph, const Style& style) {
  // Starts from the paragraph's present attributes, so what the style does not set is kept.
  wxRichTextAttr attr = paragraph->GetAttributes();
  if (style.set & RichTextContent::kAlignment) {
    attr.SetAlignment(static_cast<wxTextAttrAlignment>(style.alignment));
  }
  if (style.set & RichTextContent::kLeftIndent) attr.SetLeftIndent(style.leftIndent, 0);
  paragraph->SetAttributes(attr);
}

}  // namespace

RichTextWriter::RichTextWriter(wxRichTextCtrl* control, const RichTextContent* content)
    : control_(control), content_(content) {}

bool RichTextWriter::done() const {
  const auto& paragraphs = content_->paragraphs();
  // Runs count too, because the last paragraph can gain some after it was begun.
  return paragraphs_ == paragraphs.size() && runs_ == paragraphs.back().runs.size();
}

// lastStart_ must already be this paragraph's start. The runs are appended before the range is
// calculated, as the range is counted from the children.
void RichTextWriter::fill(wxRichTextParagraph* paragraph, size_t index, size_t from) {
  const RichTextContent::Paragraph& source = content_->paragraphs()[index];
  for (size_t r = from; r < source.runs.size(); ++r) {
    const RichTextContent::Run& run = source.runs[r];
    wxRichTextAttr attr = characterAttributes(run.style);
    // The paragraph owns the text object from here on.
    paragraph->AppendChild(new wxRichTextPlainText(
        wxString::FromUTF8(run.text.data(), run.text.size()), paragraph, &attr));
  }
  runs_ = source.runs.size();
  setParagraphAttributes(paragraph, source.style);
  // The paragraph's positions and its children's, as the buffer's range update sets them; the
  // next paragraph begins after its end (which stands for the paragraph's own end).
  long end = lastStart_;
  // "abc" begun at 0 has its text at 0 to 2 and its end at 3, so next_ becomes 4; an empty
  // paragraph still takes one position.
  paragraph->CalculateRange(lastStart_, end);
  next_ = end + 1;
}

bool RichTextWriter::write(size_t paragraphs) {
  wxRichTextBuffer& buffer = control_->GetBuffer();
  const auto& source = content_->paragraphs();
  const long from = paragraphs_ > 0 ? lastStart_ : 0;
  // Late runs go in before a new paragraph begins, because they push next_ on.
  if (paragraphs_ > 0 && runs_ < source[paragraphs_ - 1].runs.size()) {
    fill(last_, paragraphs_ - 1, runs_);
  } else if (paragraphs_ > 0) {
    // Without new runs the positions stand, but the style may have changed since.
    setParagraphAttributes(last_, source[paragraphs_ - 1].style);
  }
  for (size_t made = 0; paragraphs_ < source.size() && made < paragraphs; ++made) {
    wxRichTextParagraph* paragraph = nullptr;
    // Reusing this paragraph keeps an empty line from standing above the text.
    if (paragraphs_ == 0 && !buffer.GetChildren().empty()) {
      // The buffer's own first paragraph.
      paragraph = wxDynamicCast(buffer.GetChildren().GetFirst()->GetData(), wxRichTextParagraph);
    }
    if (!paragraph) {
      paragraph = new wxRichTextParagraph(&buffer);
      buffer.AppendChild(paragraph);
    }
    last_ = paragraph;
    lastStart_ = next_;
    ++paragraphs_;
    fill(paragraph, paragraphs_ - 1, 0);
  }
  // The buffer's own positions hold its text; as every top-level object, it takes one position
  // itself.
  buffer.SetRange(wxRichTextRange(0, 0));
  // After "abc" and "de" the paragraphs span 0 to 3 and 4 to 6, next_ is 7 and the range ends at
  // 6.
  buffer.SetOwnRange(wxRichTextRange(0, next_ - 1));
  // What changed is laid out when the control next lays out its text.
  buffer.Invalidate(wxRichTextRange(from, next_ - 1));
  return done();
}
