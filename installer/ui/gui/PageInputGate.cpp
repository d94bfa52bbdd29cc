/*
 * Drops key and mouse button events for the whole process from a hold until a call queued on the
 * window runs.
 */
#include "ui/gui/PageInputGate.h"

#include <wx/event.h>
#include <wx/window.h>

namespace {

// The events of a key or a mouse button: what a user does to a page.
bool isUserInput(wxEventType type) {
  return type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR ||
         type == wxEVT_CHAR_HOOK || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP ||
         type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_UP ||
         type == wxEVT_MIDDLE_DCLICK || type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP ||
         type == wxEVT_RIGHT_DCLICK || type == wxEVT_MOUSEWHEEL;
}

}  // namespace

PageInputGate::PageInputGate() { wxEvtHandler::AddFilter(this); }

PageInputGate::~PageInputGate() { wxEvtHandler::RemoveFilter(this); }

void PageInputGate::holdUntilDrawn(wxWindow* window) {
  closed_ = true;
  // Only the latest hold may open the gate: after holds 1 and 2, the call of hold 1 finds holds_
  // at 2 and leaves it closed. The call uses this object, so the gate must outlive it.
  const unsigned hold = ++holds_;
  window->CallAfter([this, hold] {
    if (hold == holds_) closed_ = false;
  });
}

int PageInputGate::FilterEvent(wxEvent& event) {
  return closed_ && isUserInput(event.GetEventType()) ? Event_Processed : Event_Skip;
}
