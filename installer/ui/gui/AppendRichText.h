// Appends text at the end of a rich-text control in the style that the control's style stack holds
// (BeginBold, BeginTextColour, BeginAlignment, ...).
//
// wxRichTextCtrl::AppendText moves the caret to the end first, and moving the caret replaces the
// style for new text with the style found at the caret, so text appended after a Begin... call
// would lose that style; and text written into an existing paragraph never changes the paragraph's
// own attributes. Here the character style is kept, and the first text written into an empty
// paragraph also gives it the alignment and left indentation of the style, as a paragraph added
// with that style would have.
#pragma once

#include <wx/string.h>

class wxRichTextCtrl;

void appendRichText(wxRichTextCtrl* control, const wxString& text);
