// Shared helpers of the graphical tests: a shown frame with a pinned font, waiting for the
// window system, real input through wxUIActionSimulator, and reading drawn pixels.
#pragma once

#include <functional>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

namespace gui_test {

// The font every test pins, so text measurements do not depend on the machine's defaults.
wxFont pinnedFont();

// Processes window-system and pending events until done() holds or timeoutMs passes; true when it
// holds. Each round lets the window system deliver what it has.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Processes what is pending now.
void pumpPending();

// A frame at the screen's origin holding one panel with the pinned font; shown and mapped when
// constructed. Destroyed (with its children) by the destructor.
class ShownFrame {
 public:
  explicit ShownFrame(const wxSize& clientSize = wxSize(400, 300));
  ~ShownFrame();
  ShownFrame(const ShownFrame&) = delete;
  ShownFrame& operator=(const ShownFrame&) = delete;

  wxFrame* frame() const { return frame_; }
  wxPanel* panel() const { return panel_; }
  // Shows new children and waits until they are on screen.
  void settle();

 private:
  wxFrame* frame_;
  wxPanel* panel_;
};

// The window's client area as drawn by its paint handler (into a memory bitmap).
wxImage paintedImage(wxWindow* window, const std::function<void(wxDC&)>& paint);

// Moves the pointer to a point of a window (client coordinates) and waits for the move to land.
void moveMouseTo(wxWindow* window, const wxPoint& clientPoint);

}  // namespace gui_test
