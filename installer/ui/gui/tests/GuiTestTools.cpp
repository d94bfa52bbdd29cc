/*
 * Works the event loop by hand, since the tests run outside a main loop: pumpPending() does a
 * fixed number of rounds, and pumpUntil() repeats it until a condition holds. Showing a frame and
 * moving the pointer build on that wait, because the window system answers later.
 */
#include "GuiTestTools.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/time.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace gui_test {

wxFont pinnedFont() { return wxFont(wxFontInfo(10).FaceName("DejaVu Sans")); }

void pumpPending() {
  // Handling one event can queue another, so a single round may not be enough.
  for (int i = 0; i < 3; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
  }
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const wxLongLong end = wxGetLocalTimeMillis() + timeoutMs;
  for (;;) {
    pumpPending();
    // Tested before the deadline, so the condition is checked at least once even with a timeout of
    // 0.
    if (done()) return true;
    if (wxGetLocalTimeMillis() > end) return false;
    // Give the X server and the toolkit a moment between rounds instead of spinning.
    wxMilliSleep(2);
  }
}

ShownFrame::ShownFrame(const wxSize& clientSize)
    : frame_(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(0, 0), wxDefaultSize)),
      panel_(new wxPanel(frame_, wxID_ANY)) {
  frame_->SetFont(pinnedFont());
  panel_->SetFont(pinnedFont());
  frame_->SetClientSize(clientSize);
  frame_->Show();
  frame_->Raise();
  EXPECT_TRUE(pumpUntil([this] { return frame_->IsShownOnScreen(); }));
  settle();
}

ShownFrame::~ShownFrame() {
  frame_->Destroy();
  pumpPending();
}

void ShownFrame::settle() {
  panel_->Layout();
  panel_->Refresh();
  panel_->Update();
  pumpPending();
}

wxImage paintedImage(wxWindow* window, const std::function<void(wxDC&)>& paint) {
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
  {
    // The inner scope releases the bitmap from the DC before it is converted.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(*wxBLACK));
    dc.Clear();
    paint(dc);
  }
  return bitmap.ConvertToImage();
}

void moveMouseTo(wxWindow* window, const wxPoint& clientPoint) {
  const wxPoint target = window->ClientToScreen(clientPoint);
  wxUIActionSimulator sim;
  sim.MouseMove(target);
  EXPECT_TRUE(pumpUntil([&] { return wxGetMousePosition() == target; }));
}

}  // namespace gui_test
