// A readable picture of a rich-text control's content for assertions: one line per paragraph,
//   <alignment>[+<left indent>]:<runs>
// with alignment L, C, R or J, the left indentation in tenths of a millimetre when not 0, and the
// paragraph's text in which bold runs are wrapped in '*', italic runs in '/' and underlined runs in
// '_' (adjacent runs of the same style are joined first). Lines are joined by '\n'.
#pragma once

#include <string>

#include <wx/colour.h>

class wxRichTextCtrl;

namespace gui_test {

std::string dumpRichText(wxRichTextCtrl* control);
// The text colour of the character at pos.
wxColour richTextColourAt(wxRichTextCtrl* control, long pos);

}  // namespace gui_test
