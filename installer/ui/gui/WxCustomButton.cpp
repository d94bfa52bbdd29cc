/*
 * Turns mouse, focus and key events on a panel into button states and queued clicks. The focus,
 * hover and press handlers store their state and redraw, which runs onPaint and the subclass's
 * paint at once; a subclass can place its text with drawLabel. The label is kept in three parts so
 * that the mnemonic can be drawn underlined between the other two.
 */
#include "ui/gui/WxCustomButton.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {

// Shared by every custom button; written and read on the GUI thread only.
bool g_mnemonicDisplay = false;

}  // namespace

bool wxCustomButton::mnemonicDisplay() { return g_mnemonicDisplay; }

wxCustomButton::wxCustomButton(wxWindow* parent, int id, const wxString& label,
                               const wxPoint& position, const wxSize& size, int disabledTextColour,
                               const int* activeColours, long style)
    : position_(position),
      size_(size),
      hasMnemonic_(label.Find('&') != wxNOT_FOUND),
      disabledText_(static_cast<unsigned long>(static_cast<unsigned int>(disabledTextColour))),
      parent_(parent),
      id_(id) {
  g_mnemonicDisplay = false;
  // Two entries are read and copied, so the array need not outlive the call; with null both
  // colours stay invalid.
  if (activeColours != nullptr) {
    activeBackground_ =
        wxColour(static_cast<unsigned long>(static_cast<unsigned>(activeColours[0])));
    activeText_ = wxColour(static_cast<unsigned long>(static_cast<unsigned>(activeColours[1])));
  }
  if (hasMnemonic_) {
    splitLabel(label);
  } else {
    displayLabel_ = label;
  }
  Create(parent, id, position, size, style, "panel");
  // Painting goes through a buffer that covers the whole client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);

  Bind(wxEVT_PAINT, &wxCustomButton::onPaint, this);
  Bind(wxEVT_SET_FOCUS, &wxCustomButton::onSetFocus, this);
  Bind(wxEVT_KILL_FOCUS, &wxCustomButton::onKillFocus, this);
  Bind(wxEVT_ENTER_WINDOW, &wxCustomButton::onEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &wxCustomButton::onLeave, this);
  Bind(wxEVT_LEFT_DOWN, &wxCustomButton::onLeftDown, this, id);
  Bind(wxEVT_LEFT_UP, &wxCustomButton::onLeftUp, this, id);
  Bind(wxEVT_KEY_DOWN, &wxCustomButton::onKeyDown, this);
  Bind(wxEVT_KEY_UP, &wxCustomButton::onKeyUp, this);
}

wxCustomButton::~wxCustomButton() = default;

// "Save &as" gives "Save ", "a" and "s". In "A && B" the second '&' is itself the mnemonic, so "A
// & B" is shown; after a final '&' the last two parts are empty.
void wxCustomButton::splitLabel(const wxString& label) {
  const int amp = label.Find('&');
  if (amp == wxNOT_FOUND) {
    before_ = label;
    mnemonic_.clear();
    after_.clear();
  } else {
    before_ = label.Left(amp);
    mnemonic_ = label.Mid(amp + 1, 1);
    after_ = label.Mid(amp + 2);
  }
  displayLabel_ = before_ + mnemonic_ + after_;
}

void wxCustomButton::SetLabel(const wxString& label) {
  splitLabel(label);
  redraw();
}

bool wxCustomButton::Enable(bool enable) {
  // Stored before the base call, so that a repaint which that call sets off already sees the new
  // state.
  enabled_ = enable;
  wxPanel::Enable(enable);
  redraw();
  return enable;
}

void wxCustomButton::redraw() {
  Refresh(true, nullptr);
  // Refresh only marks the area; Update paints it now, before the event loop turns again.
  Update();
}

void wxCustomButton::click(int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(this);
  // Queuing copies the event, so the local one may go. It also lets the calling handler finish,
  // including its redraw, before the parent acts on the click and perhaps destroys the button.
  parent_->GetEventHandler()->AddPendingEvent(event);
}

void wxCustomButton::onPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this, wxBUFFER_CLIENT_AREA);
  paint(dc);
}

void wxCustomButton::onSetFocus(wxFocusEvent& event) {
  focus_ = true;
  redraw();
  event.Skip();
}

void wxCustomButton::onKillFocus(wxFocusEvent& event) {
  focus_ = false;
  redraw();
  event.Skip();
}

void wxCustomButton::onEnter(wxMouseEvent& event) {
  hover_ = true;
  // A press dragged in from elsewhere shows as pressed, since its release here will click.
  pressed_ = event.LeftIsDown();
  redraw();
}

void wxCustomButton::onLeave(wxMouseEvent&) {
  hover_ = false;
  pressed_ = false;
  redraw();
}

void wxCustomButton::onLeftDown(wxMouseEvent&) {
  if (!pressed_) {
    pressed_ = true;
    redraw();
  }
}

// Called by the button that held the pointer; the click carries this button's id, not the
// caller's.
void wxCustomButton::releaseOver() {
  pressed_ = false;
  click(GetId());
  redraw();
}

void wxCustomButton::onLeftUp(wxMouseEvent& event) {
  if (GetClientRect().Contains(event.GetPosition())) {
    pressed_ = false;
    click(event.GetId());
    redraw();
    return;
  }
  // Released elsewhere: the release belongs to the custom button under the pointer, if any.
  pressed_ = false;
  redraw();
  // The lookup wants screen coordinates. The cast gives null both for no window and for one of
  // another kind.
  wxWindow* under = wxFindWindowAtPoint(ClientToScreen(event.GetPosition()));
  if (wxCustomButton* other = dynamic_cast<wxCustomButton*>(under)) {
    // A release on this button's own border is outside the client area but can still find this
    // window; it does not click.
    if (other != this && other->IsEnabled()) other->releaseOver();
  }
}

void wxCustomButton::onKeyDown(wxKeyEvent& event) {
  if (event.AltDown() != g_mnemonicDisplay) {
    g_mnemonicDisplay = event.AltDown();
    parent_->Refresh();
  }
  switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_UP:
      GetParent()->NavigateIn(wxNavigationKeyEvent::IsBackward);
      return;
    case WXK_RIGHT:
    case WXK_DOWN:
      GetParent()->NavigateIn(wxNavigationKeyEvent::IsForward);
      return;
    case WXK_SPACE:
      // Space clicks on the key press and leaves the pressed state alone.
      click(GetId());
      return;
    default:
      event.Skip();
      // Key events do not climb to parent windows by default, so Skip alone would end the search
      // at this window.
      event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  }
}

void wxCustomButton::onKeyUp(wxKeyEvent&) {}

wxFont wxCustomButton::labelFont() const {
  return parent_ != nullptr ? parent_->GetFont()
                            : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

void wxCustomButton::drawLabel(wxDC& dc, bool withMnemonic) const {
  const int w = size_.GetWidth();
  const int h = size_.GetHeight();
  if (withMnemonic && hasMnemonic_ && g_mnemonicDisplay) {
    wxCoord w0, h0, w1, h1, w2, h2, w3, h3;
    dc.GetTextExtent(displayLabel_, &w0, &h0);
    dc.GetTextExtent(before_, &w1, &h1);
    dc.GetTextExtent(mnemonic_, &w2, &h2);
    dc.GetTextExtent(after_, &w3, &h3);
    // The parts measured singly can differ in width from the whole label, and the difference is
    // spread over the joins. A whole of 60 with parts of 20, 10 and 28 leaves 2, so each of two
    // joins gets 1; with an empty first or last part the single join gets it all.
    const int n = before_.empty() || after_.empty() ? 1 : 2;
    const int gap = (w0 - w1 - w2 - w3) / n;
    const int gapBefore = before_.empty() ? 0 : gap;
    const int gapAfter = after_.empty() ? 0 : gap;
    const int total = w1 + w2 + w3 + gapBefore + gapAfter;
    const int line = std::max(h1, std::max(h2, h3));
    // With those widths in a button 100 wide, the parts start at 20, 41 and 52 and end at 80, as
    // the whole label would.
    int x = (w - total) / 2;
    const int y = (h - line) / 2;
    wxFont font = dc.GetFont();
    dc.DrawText(before_, x, y);
    x += w1 + gapBefore;
    font.SetUnderlined(true);
    dc.SetFont(font);
    dc.DrawText(mnemonic_, x, y);
    x += w2 + gapAfter;
    // Reset before the last part, which also leaves the dc with a plain font.
    font.SetUnderlined(false);
    dc.SetFont(font);
    dc.DrawText(after_, x, y);
    return;
  }
  wxCoord tw, th;
  dc.GetTextExtent(displayLabel_, &tw, &th);
  dc.DrawText(displayLabel_, (w - tw) / 2, (h - th) / 2);
}
