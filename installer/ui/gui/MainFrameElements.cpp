// The static elements of a page: one PageElement per control of the dialog model, with its window
// by kind (text, picture, line, rich text, progress bar, list, task list, border, slide show, HTML,
// plain text), placed by the page geometry and hidden until the page shows it.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "engine/ControlSpec.h"
#include "engine/Installer.h"
#include "engine/TextCut.h"
#include "tutils/AsciiChars.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/SlideShowIndex.h"
#include "ui/gui/WxColour.h"
#include "ui/gui/WxCustomProgressBar.h"

namespace {

// A slide show's count is read from at most this many characters of its text.
constexpr int kSlideShowCountChars = 127;
// The longest alias of a slide show picture.
constexpr int kMaxAliasLength = 199;

// The decimal number at the start of the text (white space and a sign allowed), 0 when none.
int leadingNumber(const char* text) {
  const std::string head = cutText(text, kSlideShowCountChars);
  errno = 0;
  const long value = std::strtol(head.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

void MainFrame::placeElement(PageElement& element, const ControlSpec& control) {
  const PageBox box = placeOnPage(control.x, control.y, control.width, control.height,
                                  control.hAlign, control.vAlign, pageClientSize());
  element.x = box.x;
  element.y = box.y;
  element.w = box.w;
  element.h = box.h;
  element.hAlign = control.hAlign;
  element.vAlign = control.vAlign;
  if (element.window) element.window->SetSize(box.x, box.y, box.w, box.h, wxSIZE_AUTO);
}

PageElement MainFrame::buildElement(const ControlSpec& control, int& id) {
  PageElement element;
  element.name = control.name;
  element.condition = control.condition;
  element.type = control.kind;
  element.id = id++;
  placeElement(element, control);
  const wxPoint position(element.x, element.y);
  const wxSize size(element.w, element.h);
  switch (control.kind) {
    case kControlText:
      element.window = createTextElement(element, control);
      break;
    case kControlImage:
      if (control.text) {
        element.bitmap =
            preparePicture(control.text->c_str(), element.w, element.h, control.backgroundColour);
      }
      break;
    case kControlHLine:
      element.window =
          new wxStaticLine(panel_, element.id, position, size, wxLI_HORIZONTAL, "staticLine");
      break;
    case kControlRichEditText:
      element.window = createRichTextElement(element, control);
      break;
    case kControlProgress:
      if (themed()) {
        element.window =
            new wxCustomProgressBar(panel_, element.id, 100, position, size, 0, scaled(4));
      } else {
        element.window = new wxGauge(panel_, element.id, 100, position, size,
                                     wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
      }
      break;
    case kControlList: {
      auto* list = new wxTextCtrl(panel_, element.id, wxEmptyString, position, size,
                                  wxVSCROLL | wxBORDER_STATIC | wxTE_MULTILINE | wxTE_READONLY,
                                  wxDefaultValidator, "text");
      list->Hide();
      wxFont font = list->GetFont();
      font.SetPointSize(font.GetPointSize() - 1);
      list->SetFont(font);
      element.window = list;
      break;
    }
    case kControlTaskLB:
      element.window = createTaskList(element, control);
      break;
    case kControlBorder:
      element.window =
          new wxStaticBox(panel_, element.id, wxEmptyString, position, size, 0, "groupBox");
      break;
    case kControlSlideShow:
      if (!control.name.empty() && control.text) {
        const int count = leadingNumber(control.text->c_str());
        if (count >= 1) {
          const std::string alias = cutText(
              control.name.str() + std::to_string(nextSlideShowIndex(count)), kMaxAliasLength);
          element.bitmap =
              preparePicture(alias.c_str(), element.w, element.h, control.backgroundColour);
        }
      }
      break;
    case kControlHtmlEditText:
      element.window = createHtmlElement(element, control);
      break;
    case kControlPlainEditText:
      element.window = createPlainTextElement(element, control);
      break;
    default:
      break;
  }
  if (!element.window) return element;
  element.window->Hide();
  if (themed()) {
    const int kind = control.kind;
    if (control.foregroundColour != kColourNone && kind != kControlRichEditText &&
        kind != kControlTaskLB && kind != kControlHtmlEditText && kind != kControlPlainEditText) {
      element.window->SetForegroundColour(colourFromBgr(control.foregroundColour));
    }
    if (control.backgroundColour != kColourNone && kind != kControlTaskLB) {
      element.window->SetBackgroundColour(colourFromBgr(control.backgroundColour));
    }
  }
  return element;
}
