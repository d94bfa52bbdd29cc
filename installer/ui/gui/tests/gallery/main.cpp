// The controls gallery: every owner-drawn control of themed pages in its states, on one window, for
// reviewers (screenshot.sh writes the picture in docs/). When everything is drawn it prints
// "ready x y width height" (the window's client area on the screen) on standard output; it runs
// until its window is closed or it is ended.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstdio>

#include "ui/gui/CreateStaticText.h"
#include "ui/gui/WxCustomProgressBar.h"
#include "ui/gui/WxCustomRadioButton.h"
#include "ui/gui/WxDialogButton.h"
#include "ui/gui/WxLinkStyledButton.h"

namespace {

// A dark theme as an install script gives it (0x00BBGGRR).
const int kInactiveText = 0x00808070;
const int kActiveColours[2] = {0x00C08030, 0x00FFFFFF};  // active background, active text
const wxColour kPage(0x2B, 0x2F, 0x36);
const wxColour kText(0xE8, 0xE8, 0xE8);
const wxColour kButton(0x40, 0x46, 0x50);
const wxColour kLink(0x70, 0xB0, 0xF0);
const wxColour kCaption(0xA0, 0xA8, 0xB0);

const int kColumn = 112;

void send(wxWindow* w, wxEventType type, bool leftDown = false) {
  wxMouseEvent e(type);
  e.SetId(w->GetId());
  e.SetEventObject(w);
  e.m_leftDown = leftDown;
  w->GetEventHandler()->ProcessEvent(e);
}

void sendFocus(wxWindow* w) {
  wxFocusEvent e(wxEVT_SET_FOCUS, w->GetId());
  e.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(e);
}

class Gallery : public wxFrame {
 public:
  Gallery() : wxFrame(nullptr, wxID_ANY, "Controls gallery", wxPoint(0, 0)) {
    const wxFont font(wxFontInfo(10).FaceName("DejaVu Sans"));
    SetFont(font);
    panel_ = new wxPanel(this, wxID_ANY);
    panel_->SetFont(font);
    panel_->SetBackgroundColour(kPage);
    panel_->SetForegroundColour(kText);
    int y = 12;
    y = dialogButtons(y);
    y = linkButtons(y);
    y = labelsAndRadios(y);
    y = progressBars(y);
    SetClientSize(wxSize(24 + 5 * kColumn, y + 8));
  }

  // Puts the controls into the states they show; called once the window is on screen, so the real
  // keyboard focus has settled on the first radio button.
  void setStates() {
    send(hovered_, wxEVT_ENTER_WINDOW);
    send(pressed_, wxEVT_ENTER_WINDOW);
    send(pressed_, wxEVT_LEFT_DOWN, true);
    sendFocus(focused_);
    sendFocus(focusedLink_);
    send(hoveredLink_, wxEVT_ENTER_WINDOW);
    disabled_->Enable(false);
    disabledLink_->Enable(false);
    disabledLabel_->Enable(false);
    disabledRadio_->Enable(false);
    // An Alt key press shows the mnemonic underlines of every framed button.
    wxKeyEvent alt(wxEVT_KEY_DOWN);
    alt.m_altDown = true;
    alt.m_keyCode = WXK_ALT;
    normal_->GetEventHandler()->ProcessEvent(alt);
  }

  wxPanel* panel() const { return panel_; }
  wxWindow* focusTarget() const { return firstRadio_; }

 private:
  int heading(int y, const wxString& text) {
    // As wide as the window: the bold text is wider than the size measured for the plain one.
    auto* t = new wxStaticText(panel_, wxID_ANY, text, wxPoint(12, y), wxSize(5 * kColumn, -1));
    t->SetFont(t->GetFont().Bold());
    t->SetForegroundColour(kText);
    return y + 22;
  }
  void caption(int x, int y, const wxString& text) {
    auto* t = new wxStaticText(panel_, wxID_ANY, text, wxPoint(x, y));
    t->SetForegroundColour(kCaption);
  }
  template <class Button>
  Button* button(int column, int y, const wxString& label, const wxString& state) {
    const int x = 12 + column * kColumn;
    auto* b = new Button(panel_, 100 + column, label, wxPoint(x, y), wxSize(100, 30), kInactiveText,
                         kActiveColours, wxTAB_TRAVERSAL);
    b->SetBackgroundColour(kButton);
    b->SetForegroundColour(kText);
    caption(x, y + 34, state);
    return b;
  }

  int dialogButtons(int y) {
    y = heading(y, "Framed buttons (mnemonic underlines shown)");
    normal_ = button<wxDialogButton>(0, y, "&Next", "normal");
    hovered_ = button<wxDialogButton>(1, y, "&Back", "hovered");
    pressed_ = button<wxDialogButton>(2, y, "&Install", "pressed");
    focused_ = button<wxDialogButton>(3, y, "&Cancel", "focused");
    disabled_ = button<wxDialogButton>(4, y, "&Finish", "disabled");
    return y + 58;
  }

  int linkButtons(int y) {
    y = heading(y, "Hyperlink buttons");
    auto* plain = button<wxLinkStyledButton>(0, y, "Licence", "normal");
    hoveredLink_ = button<wxLinkStyledButton>(1, y, "Read me", "hovered");
    focusedLink_ = button<wxLinkStyledButton>(2, y, "Release notes", "focused");
    disabledLink_ = button<wxLinkStyledButton>(3, y, "Details", "disabled");
    for (wxCustomButton* b :
         {static_cast<wxCustomButton*>(plain), hoveredLink_, focusedLink_, disabledLink_}) {
      b->SetForegroundColour(kLink);
    }
    return y + 58;
  }

  int labelsAndRadios(int y) {
    y = heading(y, "Themed labels and radio buttons");
    auto* label = createStaticText(true, panel_, wxID_ANY, "Destination folder", wxPoint(12, y),
                                   wxDefaultSize, 0, kInactiveText);
    label->SetForegroundColour(kText);
    disabledLabel_ =
        createStaticText(true, panel_, wxID_ANY, "Disabled label", wxPoint(12 + 2 * kColumn, y),
                         wxDefaultSize, 0, kInactiveText);
    disabledLabel_->SetForegroundColour(kText);
    caption(12, y + 20, "label");
    caption(12 + 2 * kColumn, y + 20, "disabled label");
    y += 44;
    firstRadio_ =
        new wxCustomRadioButton(panel_, panel_, 200, "Typical installation", wxPoint(12, y),
                                wxDefaultSize, wxRB_GROUP, kText, kInactiveText);
    new wxCustomRadioButton(panel_, panel_, 201, "Custom installation",
                            wxPoint(12 + 2 * kColumn, y), wxDefaultSize, 0, kText, kInactiveText);
    disabledRadio_ =
        new wxCustomRadioButton(panel_, panel_, 202, "Unavailable", wxPoint(12 + 4 * kColumn, y),
                                wxDefaultSize, 0, kText, kInactiveText);
    caption(12, y + 26, "selected");
    caption(12 + 2 * kColumn, y + 26, "not selected");
    caption(12 + 4 * kColumn, y + 26, "disabled");
    return y + 54;
  }

  int progressBars(int y) {
    y = heading(y, "Progress bars (value of 100)");
    const unsigned values[] = {0, 1, 25, 50, 100};
    for (int i = 0; i < 5; ++i) {
      const int x = 12 + i * kColumn;
      auto* bar =
          new wxCustomProgressBar(panel_, 300 + i, 100, wxPoint(x, y), wxSize(100, 16), 0, 4);
      bar->SetBackgroundColour(kButton);
      bar->SetForegroundColour(wxColour(0x30, 0x90, 0xE0));
      bar->setValue(values[i]);
      caption(x, y + 20, wxString::Format("%u", values[i]));
    }
    y += 44;
    // Page scale 1.5 (radius 6) and another colour pair.
    auto* wide =
        new wxCustomProgressBar(panel_, 310, 100, wxPoint(12, y), wxSize(4 * kColumn, 26), 0, 6);
    wide->SetBackgroundColour(wxColour(0x20, 0x22, 0x26));
    wide->SetForegroundColour(wxColour(0x50, 0xC0, 0x60));
    wide->setValue(70);
    caption(12 + 4 * kColumn + 8, y + 5, "70, radius 6");
    return y + 34;
  }

  wxPanel* panel_;
  wxCustomButton* normal_ = nullptr;
  wxCustomButton* hovered_ = nullptr;
  wxCustomButton* pressed_ = nullptr;
  wxCustomButton* focused_ = nullptr;
  wxCustomButton* disabled_ = nullptr;
  wxCustomButton* hoveredLink_ = nullptr;
  wxCustomButton* focusedLink_ = nullptr;
  wxCustomButton* disabledLink_ = nullptr;
  wxStaticText* disabledLabel_ = nullptr;
  wxCustomRadioButton* firstRadio_ = nullptr;
  wxCustomRadioButton* disabledRadio_ = nullptr;
};

class GalleryApp : public wxApp {
 public:
  bool OnInit() override {
    gallery_ = new Gallery;
    gallery_->Show();
    gallery_->focusTarget()->SetFocus();
    // Once the window system has shown the window: the states, a full repaint, then "ready".
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { step(); });
    timer_.Start(50);
    return true;
  }

 private:
  void step() {
    if (!gallery_->IsShownOnScreen()) return;
    if (!statesSet_) {
      gallery_->setStates();
      gallery_->Refresh();
      gallery_->Update();
      statesSet_ = true;
      return;
    }
    timer_.Stop();
    const wxRect area(gallery_->GetScreenPosition(), gallery_->GetClientSize());
    printf("ready %d %d %d %d\n", area.x, area.y, area.width, area.height);
    fflush(stdout);
  }

  Gallery* gallery_ = nullptr;
  wxTimer timer_;
  bool statesSet_ = false;
};

}  // namespace

wxIMPLEMENT_APP(GalleryApp);
