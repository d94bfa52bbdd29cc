// A page's rich text built off the control and shown a slice at a time: the writer makes the
// buffer's objects with the positions the buffer's own range update gives them; the view shows the
// first slice at once and the rest between the window's events, to the same text as written at
// once; the input gate drops the keys that waited while a page was made.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/richtext/richtextctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestTools.h"
#include "RichTextDump.h"
#include "ui/gui/PageInputGate.h"
#include "ui/gui/RichTextContent.h"
#include "ui/gui/RichTextView.h"
#include "ui/gui/RichTextWriter.h"

namespace {

// Every object's range, depth first: the buffer's, its paragraphs', their children's.
std::vector<std::string> ranges(wxRichTextCtrl* control) {
  std::vector<std::string> out;
  auto text = [](const wxRichTextRange& r) {
    return std::to_string(r.GetStart()) + ".." + std::to_string(r.GetEnd());
  };
  wxRichTextBuffer& buffer = control->GetBuffer();
  out.push_back("buffer " + text(buffer.GetRange()) + " own " + text(buffer.GetOwnRange()));
  for (wxRichTextObject* paragraph : buffer.GetChildren()) {
    out.push_back(" paragraph " + text(paragraph->GetRange()));
    auto* composite = wxDynamicCast(paragraph, wxRichTextCompositeObject);
    if (!composite) continue;
    for (wxRichTextObject* child : composite->GetChildren()) {
      out.push_back("  run " + text(child->GetRange()));
    }
  }
  return out;
}

// A licence-like text: headings, paragraphs of several styled runs, an empty paragraph, a list
// item indented, a centred line.
std::unique_ptr<RichTextContent> licence(int sections) {
  auto content = std::make_unique<RichTextContent>();
  content->beginTextColour(0x362B1D);
  for (int s = 0; s < sections; ++s) {
    content->beginAlignment(wxTEXT_ALIGNMENT_CENTRE);
    content->beginBold();
    content->addParagraph(std::to_string(s + 1) + ". Section");
    content->endStyle();
    content->endStyle();
    content->addParagraph();
    content->appendText("The licensee ");
    content->beginItalic();
    content->appendText("may");
    content->endStyle();
    content->appendText(" install the software caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xB8 \xE4\xB8\xAD.");
    content->beginLeftIndent(120);
    content->addParagraph("- one copy");
    content->endStyle();
    content->addParagraph();
  }
  return content;
}

TEST(GuiRichTextWriter, ObjectsGetThePositionsTheBufferWouldGiveThem) {
  gui_test::ShownFrame frame;
  for (size_t slice : {size_t(1), size_t(3), size_t(1000)}) {
    SCOPED_TRACE("slice of " + std::to_string(slice));
    auto* control =
        new wxRichTextCtrl(frame.panel(), wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(300, 200));
    const std::unique_ptr<RichTextContent> content = licence(5);
    RichTextWriter writer(control, content.get());
    while (!writer.write(slice)) {
    }
    const std::vector<std::string> written = ranges(control);
    control->GetBuffer().UpdateRanges();
    EXPECT_EQ(written, ranges(control));
    EXPECT_EQ(writer.end(), control->GetLastPosition() + 1);
    control->Destroy();
  }
  // Written as it is built: runs join the last paragraph written, which takes its alignment from
  // its first text.
  auto* control =
      new wxRichTextCtrl(frame.panel(), wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(300, 200));
  RichTextContent content;
  RichTextWriter writer(control, &content);
  content.beginAlignment(wxTEXT_ALIGNMENT_RIGHT);
  writer.write();
  content.appendText("a");
  writer.write();
  content.beginBold();
  content.appendText("b");
  writer.write();
  content.addParagraph("c");
  writer.write();
  EXPECT_EQ(gui_test::dumpRichText(control), "R:a*b*\nR:*c*");
  const std::vector<std::string> written = ranges(control);
  control->GetBuffer().UpdateRanges();
  EXPECT_EQ(written, ranges(control));
  control->Destroy();
}

// The view shows the beginning of a long text at once and the rest between the window's events:
// an event queued after the view was shown is handled before the text is whole, and the text ends
// as the same text written at once.
TEST(GuiRichTextView, ALongTextAppearsAtOnceAndFillsBetweenEvents) {
  gui_test::ShownFrame frame(wxSize(520, 300));
  auto* view = new RichTextView(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(500, 280));
  view->show(licence(300));
  EXPECT_FALSE(view->filled());
  const std::string first = gui_test::dumpRichText(view);
  // The control's own first paragraph, then the text.
  EXPECT_EQ(first.rfind("L:\nC:*1. Section*\nL:The licensee /may/ install", 0), 0u) << first;
  bool handledWhileFilling = false;
  bool handled = false;
  auto* button = new wxButton(frame.panel(), wxID_ANY, "Cancel");
  button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
    handled = true;
    handledWhileFilling = !view->filled();
  });
  button->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, button->GetId()));
  ASSERT_TRUE(gui_test::pumpUntil([&] { return view->filled(); }, 600000));
  EXPECT_TRUE(handled);
  EXPECT_TRUE(handledWhileFilling);

  auto* whole =
      new wxRichTextCtrl(frame.panel(), wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(500, 280));
  const std::unique_ptr<RichTextContent> content = licence(300);
  RichTextWriter(whole, content.get()).write();
  EXPECT_EQ(gui_test::dumpRichText(view), gui_test::dumpRichText(whole));
  EXPECT_EQ(view->GetLastPosition(), whole->GetLastPosition());
  // Laid out slice by slice, the text takes the height it takes laid out at once: the scroll bar
  // reaches its end.
  whole->LayoutContent();
  EXPECT_EQ(view->GetVirtualSize().y, whole->GetVirtualSize().y);
  EXPECT_GT(view->GetVirtualSize().y, 10 * view->GetClientSize().y);
}

// Keys and clicks that were waiting when a page was shown are dropped; those that come after the
// window's next idle turn reach it.
TEST(GuiPageInputGate, InputThatWaitedForThePageIsDropped) {
  gui_test::ShownFrame frame;
  auto* button = new wxButton(frame.panel(), wxID_ANY, "I accept");
  std::vector<std::string> seen;
  button->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { seen.push_back("key"); });
  button->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { seen.push_back("click"); });
  button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { seen.push_back("command"); });
  auto queue = [button](wxEvent* event) {
    event->SetEventObject(button);
    button->GetEventHandler()->QueueEvent(event);
  };
  PageInputGate gate;
  queue(new wxKeyEvent(wxEVT_KEY_DOWN));  // typed while the page was being made
  queue(new wxMouseEvent(wxEVT_LEFT_DOWN));
  gate.holdUntilDrawn(frame.frame());
  EXPECT_TRUE(gate.closed());
  queue(new wxCommandEvent(wxEVT_BUTTON, button->GetId()));  // no input: it passes
  gui_test::pumpPending();
  EXPECT_FALSE(gate.closed());
  queue(new wxKeyEvent(wxEVT_KEY_DOWN));  // after the page was drawn
  gui_test::pumpPending();
  EXPECT_EQ(seen, (std::vector<std::string>{"command", "key"}));
}

}  // namespace
