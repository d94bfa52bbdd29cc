/*
 * Paints the button afresh on each call, choosing pen, brush and text colour from the enabled,
 * hovered, focused and pressed states before the label is drawn over the fill.
 */
#include "ui/gui/WxDialogButton.h"

namespace {
const int kFocusFrameWidth = 3;
const int kPressedFrameWidth = 5;
}  // namespace

wxDialogButton::~wxDialogButton() = default;

void wxDialogButton::paint(wxDC& dc) {
  dc.Clear();
  const bool enabled = isEnabledState();
  if (enabled && (hasFocus() || isPressed())) {
    dc.SetPen(wxPen(activeBackgroundColour(), isPressed() ? kPressedFrameWidth : kFocusFrameWidth,
                    wxPENSTYLE_SOLID));
  } else {
    dc.SetPen(*wxTRANSPARENT_PEN);
  }
  // A hovered button loses the active fill while pressed, which keeps its 5-pixel frame of the
  // same colour visible; its text stays in the active colour.
  const bool activeFill = enabled && isHovered() && !isPressed();
  dc.SetBrush(
      wxBrush(activeFill ? activeBackgroundColour() : GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
  dc.DrawRectangle(0, 0, drawSize().GetWidth(), drawSize().GetHeight());
  dc.SetFont(labelFont());
  if (!enabled) {
    dc.SetTextForeground(disabledTextColour());
  } else if (isHovered()) {
    dc.SetTextForeground(activeTextColour());
  } else {
    dc.SetTextForeground(GetForegroundColour());
  }
  drawLabel(dc, true);
}
