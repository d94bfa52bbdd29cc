/*
 * Carries the buffer's default style across the caret move by copying it first and setting it
 * again before the text is written.
 */
#include "ui/gui/AppendRichText.h"

#include <wx/richtext/richtextctrl.h>

namespace {

// The control's last paragraph when it holds no text yet.
wxRichTextParagraph* emptyLastParagraph(wxRichTextCtrl* control) {
  const wxRichTextObjectList& children = control->GetBuffer().GetChildren();
  if (children.empty()) return nullptr;
  auto* paragraph = wxDynamicCast(children.GetLast()->GetData(), wxRichTextParagraph);
  if (!paragraph || !paragraph->GetTextForRange(paragraph->GetRange()).empty()) return nullptr;
  return paragraph;
}

}  // namespace

void appendRichText(wxRichTextCtrl* control, const wxString& text) {
  wxRichTextBuffer& buffer = control->GetBuffer();
  const wxRichTextAttr style = buffer.GetDefaultStyle();
  if (wxRichTextParagraph* paragraph = emptyLastParagraph(control)) {
    wxRichTextAttr attributes = paragraph->GetAttributes();
    // Only what the style sets is taken over; the paragraph's other attributes stay as they are.
    if (style.HasAlignment()) attributes.SetAlignment(style.GetAlignment());
    if (style.HasLeftIndent()) {
      attributes.SetLeftIndent(style.GetLeftIndent(), style.GetLeftSubIndent());
    }
    paragraph->SetAttributes(attributes);
  }
  control->SetInsertionPointEnd();
  buffer.SetDefaultStyle(style);
  control->WriteText(text);
  // Set once more after writing, so the next call starts from the same style.
  buffer.SetDefaultStyle(style);
}
