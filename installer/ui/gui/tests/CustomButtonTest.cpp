// The owner-drawn buttons: label splitting, the looks of both kinds in their states (painted into
// a memory bitmap), and real mouse and key input on a virtual X server.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <vector>

#include "GuiTestTools.h"
#include "ui/gui/WxDialogButton.h"
#include "ui/gui/WxLinkStyledButton.h"

namespace {

using gui_test::pumpUntil;

// Theme colours as the script gives them (0x00BBGGRR) and as wxColour.
const int kDisabledText = 0x00808080;
const int kActive[2] = {0x000000C0, 0x0000FFFF};  // dark red background, yellow text
const wxColour kActiveBackground(0xC0, 0, 0);
const wxColour kActiveText(0xFF, 0xFF, 0);
const wxColour kDisabledColour(0x80, 0x80, 0x80);
const wxColour kOwnBackground(0xFF, 0xFF, 0xFF);
const wxColour kOwnText(0, 0, 0xFF);

template <class Button>
Button* makeButton(wxWindow* parent, int id, const wxString& label, const wxPoint& at,
                   const wxSize& size = wxSize(100, 30)) {
  Button* b = new Button(parent, id, label, at, size, kDisabledText, kActive, wxTAB_TRAVERSAL);
  b->SetBackgroundColour(kOwnBackground);
  b->SetForegroundColour(kOwnText);
  return b;
}

void send(wxWindow* w, wxEventType type, bool leftDown = false) {
  wxMouseEvent e(type);
  e.SetId(w->GetId());
  e.SetEventObject(w);
  e.m_leftDown = leftDown;
  w->GetEventHandler()->ProcessEvent(e);
}

void sendFocus(wxWindow* w, wxEventType type) {
  wxFocusEvent e(type, w->GetId());
  e.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(e);
}

wxImage painted(wxCustomButton* b) {
  return gui_test::paintedImage(b, [b](wxDC& dc) { b->paint(dc); });
}

int countColour(const wxImage& image, const wxColour& c, const wxRect& area) {
  int n = 0;
  for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
    for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
      if (image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() &&
          image.GetBlue(x, y) == c.Blue()) {
        ++n;
      }
    }
  }
  return n;
}

// Whether a row between the frame's edges has every pixel of [x0, x1) differing from the
// background (a line drawn there).
bool hasLineUnder(const wxImage& image, int x0, int x1, const wxColour& background) {
  const int frameRows = 5;
  for (int y = frameRows; y < image.GetHeight() - frameRows; ++y) {
    bool full = x1 > x0;
    for (int x = x0; x < x1 && full; ++x) {
      full =
          !(image.GetRed(x, y) == background.Red() && image.GetGreen(x, y) == background.Green() &&
            image.GetBlue(x, y) == background.Blue());
    }
    if (full) return true;
  }
  return false;
}

class GuiButtons : public ::testing::Test {
 protected:
  gui_test::ShownFrame frame_;
  wxPanel* panel() { return frame_.panel(); }
};

TEST_F(GuiButtons, LabelSplitting) {
  struct Case {
    const char* label;
    bool viaSetLabel;
    const char* display;
    const char* before;
    const char* mnemonic;
    const char* after;
    bool hasMnemonic;
  };
  const Case cases[] = {
      {"&Next", false, "Next", "", "N", "ext", true},
      {"Ba&ck", false, "Back", "Ba", "c", "k", true},
      {"Exit&", false, "Exit", "Exit", "", "", true},
      {"A&&B", false, "A&B", "A", "&", "B", true},
      {"Plain", false, "Plain", "", "", "", false},
      {"&Install", true, "Install", "", "I", "nstall", false},
      {"Plain", true, "Plain", "Plain", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.label << (c.viaSetLabel ? " via SetLabel" : ""));
    auto* b =
        makeButton<wxDialogButton>(panel(), 100, c.viaSetLabel ? "Start" : c.label, wxPoint(0, 0));
    if (c.viaSetLabel) b->SetLabel(c.label);
    EXPECT_EQ(b->displayLabel(), c.display);
    EXPECT_EQ(b->labelBefore(), c.before);
    EXPECT_EQ(b->labelMnemonic(), c.mnemonic);
    EXPECT_EQ(b->labelAfter(), c.after);
    // SetLabel keeps the has-mnemonic flag of the construction.
    EXPECT_EQ(b->hasMnemonic(), c.hasMnemonic);
    b->Destroy();
  }
}

// The bounding box of the pixels that differ between two paintings of the same size.
wxRect differing(const wxImage& a, const wxImage& b) {
  wxRect box;
  for (int y = 0; y < a.GetHeight(); ++y) {
    for (int x = 0; x < a.GetWidth(); ++x) {
      if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
          a.GetBlue(x, y) != b.GetBlue(x, y)) {
        box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
      }
    }
  }
  return box;
}

TEST_F(GuiButtons, MnemonicIsUnderlinedOnlyWhileTheFlagIsSet) {
  auto* next = makeButton<wxDialogButton>(panel(), 100, "&Next", wxPoint(10, 10));
  auto* plain = makeButton<wxDialogButton>(panel(), 101, "Next", wxPoint(10, 50));
  frame_.settle();
  wxMemoryDC measure;
  measure.SetFont(panel()->GetFont());
  const int wN = measure.GetTextExtent("N").GetWidth();
  const int wNext = measure.GetTextExtent("Next").GetWidth();
  const int wExt = measure.GetTextExtent("ext").GetWidth();
  // Whatever the whole label's width exceeds the parts by goes after the underlined letter.
  const int gap = wNext - wN - wExt;
  const int x = (100 - (wN + wExt + gap)) / 2;

  // The keys go to the focused button (which then shows its focus frame in every painting).
  next->SetFocus();
  ASSERT_TRUE(pumpUntil([&] { return next->hasFocus(); }));
  EXPECT_FALSE(wxCustomButton::mnemonicDisplay());
  const wxImage off = painted(next);
  const wxImage plainOff = painted(plain);
  EXPECT_FALSE(hasLineUnder(off, x + 1, x + wN - 1, kOwnBackground));

  // A key pressed with Alt down sets the shared flag; the parent repaints every button.
  wxUIActionSimulator sim;
  sim.Char('q', wxMOD_ALT);
  ASSERT_TRUE(pumpUntil([] { return wxCustomButton::mnemonicDisplay(); }));
  const wxImage on = painted(next);
  EXPECT_TRUE(hasLineUnder(on, x + 1, x + wN - 1, kOwnBackground));
  // Only the letter gains a line, and the rest of the label stays where it was.
  const wxRect changed = differing(on, off);
  EXPECT_GE(changed.GetLeft(), x - 1);
  EXPECT_LE(changed.GetRight(), x + wN);
  EXPECT_LE(changed.GetHeight(), 3);
  // The same label without '&' is drawn as before the flag: centred, never underlined.
  const wxImage plainOn = painted(plain);
  EXPECT_TRUE(differing(plainOn, plainOff).IsEmpty());

  // A key without Alt clears the flag; constructing a button clears it too.
  sim.Char('q');
  ASSERT_TRUE(pumpUntil([] { return !wxCustomButton::mnemonicDisplay(); }));
  sim.Char('q', wxMOD_ALT);
  ASSERT_TRUE(pumpUntil([] { return wxCustomButton::mnemonicDisplay(); }));
  makeButton<wxDialogButton>(panel(), 102, "&Other", wxPoint(10, 90));
  EXPECT_FALSE(wxCustomButton::mnemonicDisplay());
}

TEST_F(GuiButtons, DialogButtonLooks) {
  auto* b = makeButton<wxDialogButton>(panel(), 100, "Go", wxPoint(10, 10));
  frame_.settle();
  const wxRect all(0, 0, 100, 30);
  const wxRect frameEdge(0, 10, 1, 10);  // the left edge, where a frame pen would draw

  // Plain: own background and text colour, no frame, nothing active.
  wxImage image = painted(b);
  EXPECT_EQ(countColour(image, kActiveBackground, all), 0);
  EXPECT_GT(countColour(image, kOwnText, all), 0);
  EXPECT_EQ(countColour(image, kOwnBackground, frameEdge), 10);

  // Hovered: active background fill and active text colour.
  send(b, wxEVT_ENTER_WINDOW);
  image = painted(b);
  EXPECT_TRUE(b->isHovered());
  EXPECT_GT(countColour(image, kActiveBackground, wxRect(40, 0, 20, 3)), 50);
  EXPECT_GT(countColour(image, kActiveText, all), 0);
  EXPECT_EQ(countColour(image, kOwnText, all), 0);

  // Pressed (hovered): own background inside, a 5-pixel frame of the active background.
  send(b, wxEVT_LEFT_DOWN);
  EXPECT_TRUE(b->isPressed());
  image = painted(b);
  EXPECT_EQ(countColour(image, kActiveBackground, frameEdge), 10);
  EXPECT_EQ(countColour(image, kActiveBackground, wxRect(1, 10, 1, 10)), 10);
  EXPECT_EQ(countColour(image, kOwnBackground, wxRect(10, 12, 5, 5)), 25);
  send(b, wxEVT_LEAVE_WINDOW);
  EXPECT_FALSE(b->isPressed());

  // Focused: a 3-pixel frame, narrower than the pressed one.
  sendFocus(b, wxEVT_SET_FOCUS);
  image = painted(b);
  EXPECT_EQ(countColour(image, kActiveBackground, frameEdge), 10);
  EXPECT_EQ(countColour(image, kActiveBackground, wxRect(2, 10, 1, 10)), 0);
  sendFocus(b, wxEVT_KILL_FOCUS);

  // Disabled, even when hovered and focused: disabled text, no frame, plain background.
  EXPECT_FALSE(b->Enable(false));
  EXPECT_FALSE(b->IsEnabled());
  send(b, wxEVT_ENTER_WINDOW);
  sendFocus(b, wxEVT_SET_FOCUS);
  image = painted(b);
  EXPECT_EQ(countColour(image, kActiveBackground, all), 0);
  EXPECT_EQ(countColour(image, kActiveText, all), 0);
  EXPECT_GT(countColour(image, kDisabledColour, all), 0);
  EXPECT_EQ(countColour(image, kOwnBackground, frameEdge), 10);
  EXPECT_TRUE(b->Enable(true));
  EXPECT_TRUE(b->IsEnabled());
}

TEST_F(GuiButtons, LinkButtonTakesTheActiveColourOnlyWithTheFocus) {
  panel()->SetBackgroundColour(wxColour(0x20, 0x40, 0x60));
  auto* link = makeButton<wxLinkStyledButton>(panel(), 100, "&Details", wxPoint(10, 10));
  frame_.settle();
  const wxRect all(0, 0, 100, 30);
  wxImage image = painted(link);
  EXPECT_EQ(countColour(image, wxColour(0x20, 0x40, 0x60), wxRect(0, 0, 100, 3)), 300);
  EXPECT_GT(countColour(image, kOwnText, all), 0);
  EXPECT_EQ(countColour(image, kActiveText, all), 0);
  // Underlined font: a line runs under the whole label, mnemonic display or not.
  wxMemoryDC measure;
  wxFont underlined = panel()->GetFont();
  measure.SetFont(underlined);
  const int w = measure.GetTextExtent("Details").GetWidth();
  EXPECT_TRUE(
      hasLineUnder(image, (100 - w) / 2 + 1, (100 + w) / 2 - 1, wxColour(0x20, 0x40, 0x60)));

  send(link, wxEVT_ENTER_WINDOW);
  image = painted(link);
  EXPECT_EQ(countColour(image, kActiveText, all), 0);
  EXPECT_EQ(countColour(image, kActiveBackground, all), 0);

  sendFocus(link, wxEVT_SET_FOCUS);
  image = painted(link);
  EXPECT_GT(countColour(image, kActiveText, all), 0);
  EXPECT_EQ(countColour(image, kOwnText, all), 0);

  link->Enable(false);
  image = painted(link);
  EXPECT_GT(countColour(image, kDisabledColour, all), 0);
  EXPECT_EQ(countColour(image, kActiveText, all), 0);
}

class GuiButtonInput : public GuiButtons {
 protected:
  void SetUp() override {
    a_ = makeButton<wxDialogButton>(panel(), 100, "&Alpha", wxPoint(10, 10));
    b_ = makeButton<wxDialogButton>(panel(), 101, "&Beta", wxPoint(130, 10));
    c_ = makeButton<wxLinkStyledButton>(panel(), 102, "Gamma", wxPoint(250, 10));
    panel()->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks_.push_back(e.GetId()); });
    panel()->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { parentKeys_.push_back(e.GetKeyCode()); });
    frame_.settle();
  }
  bool clickArrives() {
    return pumpUntil([this] { return !clicks_.empty(); }, 3000);
  }
  // Lets whatever would still arrive arrive.
  void drain() {
    pumpUntil([] { return false; }, 300);
  }

  wxCustomButton* a_;
  wxCustomButton* b_;
  wxCustomButton* c_;
  std::vector<int> clicks_;
  std::vector<int> parentKeys_;
  wxUIActionSimulator sim_;
};

TEST_F(GuiButtonInput, PressAndReleaseOnOneButtonClicksIt) {
  gui_test::moveMouseTo(b_, wxPoint(50, 15));
  ASSERT_TRUE(pumpUntil([&] { return b_->isHovered(); }));
  sim_.MouseDown();
  ASSERT_TRUE(pumpUntil([&] { return b_->isPressed(); }));
  sim_.MouseUp();
  ASSERT_TRUE(clickArrives());
  drain();
  EXPECT_EQ(clicks_, std::vector<int>{101});
  EXPECT_FALSE(b_->isPressed());
}

TEST_F(GuiButtonInput, PressOnOneButtonAndReleaseOnAnotherClicksTheSecond) {
  gui_test::moveMouseTo(a_, wxPoint(50, 15));
  sim_.MouseDown();
  ASSERT_TRUE(pumpUntil([&] { return a_->isPressed(); }));
  gui_test::moveMouseTo(c_, wxPoint(50, 15));
  EXPECT_FALSE(a_->isPressed());
  sim_.MouseUp();
  ASSERT_TRUE(clickArrives());
  drain();
  EXPECT_EQ(clicks_, std::vector<int>{102});
  EXPECT_FALSE(a_->isPressed());
  EXPECT_FALSE(c_->isPressed());
}

TEST_F(GuiButtonInput, ReleaseOverNoButtonClicksNone) {
  gui_test::moveMouseTo(a_, wxPoint(50, 15));
  sim_.MouseDown();
  ASSERT_TRUE(pumpUntil([&] { return a_->isPressed(); }));
  gui_test::moveMouseTo(panel(), wxPoint(200, 200));
  sim_.MouseUp();
  drain();
  EXPECT_TRUE(clicks_.empty());
  EXPECT_FALSE(a_->isPressed());
}

TEST_F(GuiButtonInput, SpaceClicksArrowsMoveOtherKeysGoToTheParent) {
  a_->SetFocus();
  ASSERT_TRUE(pumpUntil([&] { return a_->hasFocus(); }));
  sim_.Char(WXK_SPACE);
  ASSERT_TRUE(clickArrives());
  EXPECT_EQ(clicks_, std::vector<int>{100});

  struct Step {
    int key;
    wxCustomButton* focused;
  };
  const Step steps[] = {{WXK_RIGHT, b_}, {WXK_DOWN, c_}, {WXK_LEFT, b_}, {WXK_UP, a_}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    sim_.Char(s.key);
    EXPECT_TRUE(pumpUntil([&] { return s.focused->hasFocus(); }));
  }

  sim_.Char('x');
  ASSERT_TRUE(pumpUntil([&] { return !parentKeys_.empty(); }));
  drain();
  EXPECT_EQ(parentKeys_, std::vector<int>{'X'});
  EXPECT_EQ(clicks_, std::vector<int>{100});
}

TEST_F(GuiButtonInput, ADisabledButtonTakesNoClick) {
  b_->Enable(false);
  gui_test::moveMouseTo(a_, wxPoint(50, 15));
  sim_.MouseDown();
  ASSERT_TRUE(pumpUntil([&] { return a_->isPressed(); }));
  gui_test::moveMouseTo(b_, wxPoint(50, 15));
  sim_.MouseUp();
  drain();
  EXPECT_TRUE(clicks_.empty());
}

}  // namespace
