// The text of a rich-text view from an RTF text, as the page's RichEditText shows it: the RTF
// reader's conversion through its rich-text sink (wxRTFCallback) into a content built off the
// control, in one pass. A text the reader cannot read whole gives the part it read, then a line in
// italics saying that the rest cannot be shown (ui/PageTextNotices.h).
#pragma once

#include <memory>
#include <string>

#include "ui/gui/RichTextContent.h"

class wxColour;
class wxRichTextCtrl;

// control: the view the content is for (its font gives the default size; not written to);
// colour: the theme's text colour, or null.
std::unique_ptr<RichTextContent> richTextOfRtf(const std::string& rtf, wxRichTextCtrl* control,
                                               const wxColour* colour);
