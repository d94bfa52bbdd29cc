// The text elements of a page: a label (Text), and the three views of a payload text (rich text,
// HTML, plain text) in their native format or in the markup language.
//
// The three views load their text only when the control's Condition holds when the page is built;
// otherwise they get no window. Details equal to "QuillMarkdown" (letter case ignored) select the
// markup language. A text that cannot be shown is never left out without a word: a view whose
// entry the payload lacks, or whose markup the parser refuses, says that its text cannot be shown;
// an RTF text the reader cannot read whole shows as far as it was read, then a line saying that the
// rest cannot be shown (ui/PageTextNotices.h).
//
// The rich-text view builds its text off the control in one pass (RichTextContent) and shows it a
// slice at a time (RichTextView): the page appears at once, however long its licence.
//
// Links in the HTML view open in the desktop's browser (http, https and mailto only); the view
// itself never navigates away from the page's text.
//
// A label's text wraps within its box; a text longer than the box ends in an ellipsis and shows
// whole as the label's tool tip.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/html/htmlwin.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "engine/ControlSpec.h"
#include "engine/Installer.h"
#include "plat/Shell.h"
#include "tutils/AsciiChars.h"
#include "tutils/TextFileUtf8.h"
#include "ui/gui/ColourHtmlBody.h"
#include "ui/gui/FitText.h"
#include "ui/PageTextNotices.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/RichTextContent.h"
#include "ui/gui/RichTextView.h"
#include "ui/gui/RtfRichText.h"
#include "ui/gui/WxColour.h"
#include "ui/gui/WxRichEditTranslator.h"
#include "ui/markup/InstallerHTMLTranslator.h"
#include "ui/markup/InstallerPlainTextTranslator.h"
#include "ui/markup/MarkdownParser.h"
#include "ui/rtf/RtfText.h"

namespace {

// The words of a Details text, split at ';'.
std::vector<std::string> detailWords(const char* details) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = details ? details : ""; *p; ++p) {
    if (*p == ';') {
      words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  words.push_back(word);
  return words;
}

std::string withoutCarriageReturns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// The payload's bytes as wxWidgets text: UTF-8, any other byte read as Windows-1252.
wxString payloadText(const std::string& bytes) { return wxString::FromUTF8(rtfBytesToUtf8(bytes)); }

// Parses markup with the options of the page's views; false when the parser refuses the text.
bool parseMarkup(MarkdownParser& parser, const std::string& text) {
  return parser.parse(text.c_str()).errors == 0;
}

MarkdownParserOptions pageMarkupOptions() {
  MarkdownParserOptions options;
  options.joinChar = ' ';
  return options;
}

bool isExternalLink(const wxString& href) {
  const std::string link = href.utf8_string();
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    const size_t n = std::char_traits<char>::length(scheme);
    if (link.size() > n) {
      bool same = true;
      for (size_t i = 0; i < n && same; ++i) same = TUtils::asciiLower(link[i]) == scheme[i];
      if (same) return true;
    }
  }
  return false;
}

}  // namespace

wxWindow* MainFrame::createTextElement(PageElement& element, const ControlSpec& control) {
  const wxString text =
      control.text ? wxString::FromUTF8(withoutCarriageReturns(*control.text)) : wxString();
  auto* panel = new wxPanel(panel_, element.id, wxPoint(element.x, element.y),
                            wxSize(element.w, element.h), wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  panel->Hide();
  long alignment = 0;
  bool bold = false;
  bool italics = false;
  for (const std::string& word : detailWords(control.details.c_str())) {
    if (TUtils::equalsIgnoreCase(word.c_str(), "center")) {
      alignment = wxALIGN_CENTRE_HORIZONTAL;
    } else if (TUtils::equalsIgnoreCase(word.c_str(), "right")) {
      alignment = wxALIGN_RIGHT;
    } else if (TUtils::equalsIgnoreCase(word.c_str(), "bold")) {
      bold = true;
    } else if (TUtils::equalsIgnoreCase(word.c_str(), "italics")) {
      italics = true;
    }
  }
  auto* label = new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition,
                                 wxSize(element.w, element.h), alignment, "staticText");
  if (bold || italics) {
    wxFont font = label->GetFont();
    if (bold) font.SetWeight(wxFONTWEIGHT_BOLD);
    if (italics) font.SetStyle(wxFONTSTYLE_ITALIC);
    label->SetFont(font);
  }
  if (themed() && control.foregroundColour != kColourNone) {
    label->SetForegroundColour(colourFromBgr(control.foregroundColour));
  }
  // The text wraps within the box, in the label's own font; what the box cannot hold ends in an
  // ellipsis, and the whole text is the label's tool tip.
  const int lineHeight = std::max(1, label->GetTextExtent("Ag").GetHeight());
  const auto measure = [label](const wxString& line) {
    return label->GetTextExtent(line).GetWidth();
  };
  if (control.height == 0) {
    // No height from the script: the lines the text needs, within the room the page has.
    const FittedText whole = fitText(text, element.w, std::max(1, element.h / lineHeight), measure);
    const int lines = static_cast<int>(whole.text.Freq('\n')) + 1;
    element.h = std::min(element.h, std::max(lineHeight, lines * lineHeight));
    panel->SetSize(element.w, element.h);
    label->SetSize(element.w, element.h);
  }
  const FittedText fitted = fitText(text, element.w, element.h / lineHeight, measure);
  if (fitted.text != text) label->SetLabel(fitted.text);
  if (fitted.cut) label->SetToolTip(text);
  return panel;
}

bool MainFrame::loadElementText(const ControlSpec& control, std::string* text, bool* markup,
                                bool* missing) {
  if (!engine_ || !engine_->evaluateCondition(control.condition.c_str())) return false;
  if (!control.text) return false;
  *markup = TUtils::equalsIgnoreCase(control.details.c_str(), "QuillMarkdown");
  int size = 0;
  TUtils::RefBuffer<unsigned char> data = engine_->readPayloadFile(control.text->c_str(), &size);
  *missing = !data.data || size < 0;
  if (*missing) return true;
  // A text its editor marked (UTF-16 as Windows saves "Unicode" text, UTF-8 with its mark) is read
  // as the UTF-8 it stands for.
  *text = TUtils::textFileUtf8(reinterpret_cast<const char*>(data.data), static_cast<size_t>(size));
  return true;
}

wxWindow* MainFrame::createRichTextElement(const PageElement& element, const ControlSpec& control) {
  std::string text;
  bool markup = false;
  bool missing = false;
  if (!loadElementText(control, &text, &markup, &missing)) return nullptr;
  auto* view = new RichTextView(panel_, element.id, wxPoint(element.x, element.y),
                                wxSize(element.w, element.h));
  view->Hide();
  auto content = std::make_unique<RichTextContent>();
  if (missing) {
    if (themed()) {
      content->beginTextColour(colourFromBgr(engine_->getThemeColour(kSlotActiveText)).GetRGB());
    }
    content->appendText(kTextNotShown);
  } else if (!markup) {
    const wxColour textColour = colourFromBgr(engine_->getThemeColour(kSlotActiveText));
    content = richTextOfRtf(text, view, themed() ? &textColour : nullptr);
  } else {
    MarkdownParser parser(pageMarkupOptions());
    WxRichEditTranslatorOptions options;
    if (themed()) {
      options.flags |= kRichEditTextColour;
      options.colour = control.foregroundColour != kColourNone
                           ? control.foregroundColour
                           : engine_->getThemeColour(kSlotActiveText);
    }
    if (parseMarkup(parser, text)) {
      WxRichEditTranslator translator(content.get(), options);
      parser.translate(translator);
    } else {
      if (themed()) content->beginTextColour(colourFromBgr(options.colour).GetRGB());
      content->appendText(kTextNotShown);
    }
  }
  view->show(std::move(content));
  view->Show();
  return view;
}

wxWindow* MainFrame::createHtmlElement(const PageElement& element, const ControlSpec& control) {
  std::string text;
  bool markup = false;
  bool missing = false;
  if (!loadElementText(control, &text, &markup, &missing)) return nullptr;
  auto* view = new wxHtmlWindow(panel_, element.id, wxPoint(element.x, element.y),
                                wxSize(element.w, element.h), wxHW_SCROLLBAR_AUTO, "htmlWindow");
  view->Bind(wxEVT_HTML_LINK_CLICKED, [](wxHtmlLinkEvent& event) {
    const wxString href = event.GetLinkInfo().GetHref();
    if (isExternalLink(href)) plat::shellOpen(href.utf8_string());
  });
  std::string page;
  if (missing) {
    page = std::string("<p>") + kTextNotShown + "</p>";
    if (themed()) page = colourHtmlBody(page, engine_->getThemeColour(kSlotActiveText));
  } else if (!markup) {
    page = text;
    if (themed()) page = colourHtmlBody(page, engine_->getThemeColour(kSlotActiveText));
  } else {
    MarkdownParser parser(pageMarkupOptions());
    if (!parseMarkup(parser, text)) {
      page = std::string("<p>") + kTextNotShown + "</p>";
    } else {
      InstallerHTMLTranslatorOptions options;
      options.html.flags &= static_cast<unsigned char>(~(kHtmlIndentLines | kHtmlEndLines));
      options.flags |= kHtmlFontSize;
      options.fontSize = 2;
      if (themed()) {
        options.flags |= kHtmlFontColour;
        options.colour = control.foregroundColour != kColourNone
                             ? control.foregroundColour
                             : engine_->getThemeColour(kSlotActiveText);
      }
      InstallerHTMLTranslator translator(options);
      parser.translate(translator);
      if (const char* result = translator.result()) page = result;
    }
  }
  view->SetPage(payloadText(page));
  return view;
}

wxWindow* MainFrame::createPlainTextElement(const PageElement& element,
                                            const ControlSpec& control) {
  std::string text;
  bool markup = false;
  bool missing = false;
  if (!loadElementText(control, &text, &markup, &missing)) return nullptr;
  auto* view = new wxTextCtrl(panel_, element.id, wxEmptyString, wxPoint(element.x, element.y),
                              wxSize(element.w, element.h),
                              wxVSCROLL | wxBORDER_STATIC | wxTE_MULTILINE | wxTE_READONLY,
                              wxDefaultValidator, "text");
  view->Hide();
  if (missing) {
    view->AppendText(kTextNotShown);
  } else if (!markup) {
    view->AppendText(payloadText(withoutCarriageReturns(text)));
  } else {
    MarkdownParser parser(pageMarkupOptions());
    if (!parseMarkup(parser, text)) {
      view->AppendText(kTextNotShown);
    } else {
      PlainTextTranslatorOptions options;
      options.indentChar = ' ';
      options.indentWidth = 2;
      InstallerPlainTextTranslator translator(options);
      parser.translate(translator);
      if (const char* result = translator.result()) view->AppendText(wxString::FromUTF8(result));
    }
  }
  if (themed()) view->SetForegroundColour(colourFromBgr(engine_->getThemeColour(kSlotActiveText)));
  return view;
}
