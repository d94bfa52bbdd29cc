/*
 * Turns the content of a rich-text control into plain values that tests can compare. The dump
 * walks the buffer's paragraphs, reduces each text run to a small style mask, merges neighbours
 * with equal masks and only then writes the marks. The colour lookup instead asks the control for
 * the style at one position.
 */
#include "RichTextDump.h"

#include <vector>

#include <wx/richtext/richtextctrl.h>

namespace gui_test {

namespace {

struct Run {
  unsigned style;
  std::string text;
};

// Bits add up: 1 bold, 2 italic, 4 underlined, so bold underlined text gives 5. An attribute that
// is not set counts as off.
unsigned styleOf(const wxRichTextAttr& attr) {
  unsigned style = 0;
  if (attr.HasFontWeight() && attr.GetFontWeight() == wxFONTWEIGHT_BOLD) style |= 1;
  if (attr.HasFontItalic() && attr.GetFontStyle() == wxFONTSTYLE_ITALIC) style |= 2;
  if (attr.HasFontUnderlined() && attr.GetFontUnderlined()) style |= 4;
  return style;
}

char alignmentLetter(const wxRichTextAttr& attr) {
  if (!attr.HasAlignment()) return 'L';
  switch (attr.GetAlignment()) {
    case wxTEXT_ALIGNMENT_CENTRE:
      return 'C';
    case wxTEXT_ALIGNMENT_RIGHT:
      return 'R';
    case wxTEXT_ALIGNMENT_JUSTIFIED:
      return 'J';
    default:
      return 'L';
  }
}

}  // namespace

std::string dumpRichText(wxRichTextCtrl* control) {
  std::string out;
  const wxRichTextObjectList& paragraphs = control->GetBuffer().GetChildren();
  bool first = true;
  for (wxRichTextObject* object : paragraphs) {
    auto* paragraph = wxDynamicCast(object, wxRichTextParagraph);
    if (!paragraph) continue;
    // Written before every paragraph but the first, so the dump has no trailing newline.
    if (!first) out += '\n';
    first = false;
    const wxRichTextAttr& attr = paragraph->GetAttributes();
    out += alignmentLetter(attr);
    if (attr.HasLeftIndent() && attr.GetLeftIndent() != 0) {
      out += "+" + std::to_string(attr.GetLeftIndent());
    }
    out += ':';
    std::vector<Run> runs;
    for (wxRichTextObject* child : paragraph->GetChildren()) {
      auto* text = wxDynamicCast(child, wxRichTextPlainText);
      // An empty run kept here would split equal neighbours and leave marks around nothing.
      if (!text || text->GetText().empty()) continue;
      // Merges in the paragraph's own formatting, so emphasis set there shows too.
      wxRichTextAttr combined = paragraph->GetCombinedAttributes(text->GetAttributes());
      const unsigned style = styleOf(combined);
      const std::string utf8 = text->GetText().utf8_string();
      if (!runs.empty() && runs.back().style == style) {
        runs.back().text += utf8;
      } else {
        runs.push_back({style, utf8});
      }
    }
    for (const Run& run : runs) {
      std::string open, close;
      if (run.style & 1) open += '*';
      if (run.style & 2) open += '/';
      if (run.style & 4) open += '_';
      close.assign(open.rbegin(), open.rend());
      out += open + run.text + close;
    }
  }
  return out;
}

wxColour richTextColourAt(wxRichTextCtrl* control, long pos) {
  wxRichTextAttr attr;
  control->GetStyle(pos, attr);
  return attr.GetTextColour();
}

}  // namespace gui_test
