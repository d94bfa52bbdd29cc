// Texts laid out in the box of a label or a button.
//
// The text's own line breaks are kept; each of its lines is broken before the word that would pass
// the box's width (a word wider than the box alone is broken between characters). When the lines
// are more than the box holds, the last line shown ends in "..." and the text is cut: its owner
// then shows the whole text as its tool tip.
#pragma once

#include <wx/string.h>

#include <functional>

struct FittedText {
  wxString text;     // the lines joined by line feeds
  bool cut = false;  // true when the text did not fit and ends in "..."
};

// Lays text out in a box of the width (pixels) that holds maxLines lines (at least one), measuring
// a line's width with measure.
FittedText fitText(const wxString& text, int width, int maxLines,
                   const std::function<int(const wxString&)>& measure);
