// Keeps input typed before a page was drawn from acting on that page: keys and mouse clicks that
// were waiting while the window was busy (an Enter pressed again and again while the next page was
// being made) would otherwise reach the new page the moment it came, and press its default button
// ("I accept" on a licence) before anyone saw it.
//
// holdUntilDrawn closes the gate and opens it at the window's next idle turn (CallAfter on the
// window given): the toolkit hands out every input event already waiting, and draws the page,
// before it takes up calls queued so; those events are dropped (as handled, so that no native
// widget acts on them either). Input that comes after that reaches the page as usual. Pointer
// motion, focus and drawing pass at all times.
//
// The gate filters every event of the process while it lives (wxEvtHandler::AddFilter). GUI thread
// only.
#pragma once

#include <wx/eventfilter.h>

class wxWindow;

class PageInputGate : public wxEventFilter {
 public:
  PageInputGate();
  ~PageInputGate() override;
  PageInputGate(const PageInputGate&) = delete;
  PageInputGate& operator=(const PageInputGate&) = delete;

  // Drops input until `window`'s next idle turn; a later hold moves the opening to its own turn.
  void holdUntilDrawn(wxWindow* window);
  bool closed() const { return closed_; }

  int FilterEvent(wxEvent& event) override;

 private:
  bool closed_ = false;
  unsigned holds_ = 0;  // the hold whose turn opens the gate
};
