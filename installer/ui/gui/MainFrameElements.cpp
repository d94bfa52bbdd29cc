// The static elements of a page: one PageElement per control of the dialog model, with its window
// by kind (text, picture, line, rich text, progress bar, list, task list, border, slide show, HTML,
// plain text), placed by the page geometry and hidden until the page shows it.
//
// A control that shows text (a label, the three text views, a list, a task list) to which the
// script gave no width or no height would show nothing: it takes the room it has on its page
// (roomForText) among the other controls, buttons and fields of the current dialog and sub-dialog
// in the dialog model; a label then keeps only the lines its text needs.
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

#include "engine/ButtonSpec.h"
#include "engine/ControlSpec.h"
#include "engine/FieldSpec.h"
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
// The room of a text control without a size: its margin to the page's right and bottom edges, and
// its gap above the next control below it (script units).
constexpr int kTextRoomMargin = 16;
constexpr int kTextRoomGap = 8;
// The margin of the window's own report on a page (script units).
constexpr int kReportMargin = 20;
// Rows of the fields when a page is built (as WxGUI::buildFields places them).
constexpr int kFieldsTop = 65;
constexpr int kFieldsLeft = 25;

bool showsText(int kind) {
  return kind == kControlText || kind == kControlRichEditText || kind == kControlList ||
         kind == kControlTaskLB || kind == kControlHtmlEditText || kind == kControlPlainEditText;
}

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

PageBox MainFrame::roomForUnsizedText(const ControlSpec& control, const PageBox& box) {
  const wxSize client = pageClientSize();
  std::vector<PageBox> others;
  if (engine_) {
    const int dialog = engine_->getCurrentDialog();
    const int current = engine_->getCurrentSubDialog();
    // The main part is shown with each sub-dialog in turn: while it is built, all of them count.
    std::vector<int> parts{-1};
    if (current >= 0) {
      parts.push_back(current);
    } else {
      for (int sub = 0; sub < engine_->getSubDialogCount(dialog); ++sub) parts.push_back(sub);
    }
    for (int part : parts) {
      const int controls = engine_->getControlCount(dialog, part);
      for (int i = 0; i < controls; ++i) {
        const ControlSpec* other = engine_->getControl(dialog, i, part);
        if (!other || other == &control) continue;
        others.push_back(placeOnPage(other->x, other->y, other->width, other->height, other->hAlign,
                                     other->vAlign, client));
      }
      const int buttons = engine_->getButtonCount(dialog, part);
      for (int i = 0; i < buttons; ++i) {
        const ButtonSpec* button = engine_->getButton(dialog, i, part);
        if (!button) continue;
        others.push_back(placeOnPage(button->x, button->y, button->width, button->height,
                                     button->hAlign, button->vAlign, client));
      }
      // A field's row starts where its record says, else below the one before; it spans the page
      // from its column.
      int y = scaled(kFieldsTop);
      const int fields = engine_->getFieldCount(dialog, part);
      for (int i = 0; i < fields; ++i) {
        const FieldSpec* field = engine_->getField(dialog, i, part);
        if (!field) continue;
        if (field->y != -1) {
          y = field->vAlign == kAlignBottom ? client.GetHeight() - scaled(field->y)
                                            : scaled(field->y);
        }
        PageBox row;
        if (field->x == -1) {
          row.x = scaled(kFieldsLeft);
        } else {
          row.x = field->hAlign == kAlignRight ? client.GetWidth() - scaled(field->x)
                                               : scaled(field->x);
        }
        row.y = y;
        row.w = client.GetWidth() - row.x;
        row.h = 1;
        others.push_back(row);
      }
    }
  }
  return roomForText(box, control.width != 0, control.height != 0, others, client,
                     scaled(kTextRoomMargin), scaled(kTextRoomGap));
}

PageElement MainFrame::buildElement(const ControlSpec& control, int& id) {
  PageElement element;
  element.name = control.name;
  element.condition = control.condition;
  element.type = control.kind;
  element.id = id++;
  placeElement(element, control);
  if (showsText(control.kind) && (control.width == 0 || control.height == 0)) {
    const PageBox room =
        roomForUnsizedText(control, PageBox{element.x, element.y, element.w, element.h});
    element.w = room.w;
    element.h = room.h;
  }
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

PageElement MainFrame::buildReportElement(const std::string& text, int& id) {
  // Across the page from its top-left margin, down to its buttons.
  std::vector<PageBox> buttons;
  for (const PageButton& button : mainButtons_) {
    buttons.push_back(PageBox{button.x, button.y, button.w, button.h});
  }
  const int margin = scaled(kReportMargin);
  const PageBox box = roomForText(PageBox{margin, margin, 0, 0}, false, false, buttons,
                                  pageClientSize(), margin, scaled(kTextRoomGap));
  const ControlSpec control("FailureReport", kControlText, 0, 0, box.w, 0, nullptr, nullptr,
                            text.c_str(), kAlignNone, kAlignNone, kColourNone, kColourNone);
  PageElement element;
  element.name = control.name;
  element.type = control.kind;
  element.id = id++;
  element.x = box.x;
  element.y = box.y;
  element.w = box.w;
  element.h = box.h;
  element.window = createTextElement(element, control);
  if (element.window) element.window->Hide();
  return element;
}
