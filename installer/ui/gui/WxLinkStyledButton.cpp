/*
 * Paints the hyperlink button in layers: the background first, then the label in the colour of the
 * first state that applies, so being disabled goes before having the focus.
 */
#include "ui/gui/WxLinkStyledButton.h"

#include <wx/settings.h>

wxLinkStyledButton::~wxLinkStyledButton() = default;

void wxLinkStyledButton::paint(wxDC& dc) {
  dc.Clear();
  // With a pen, DrawRectangle would also draw an outline.
  dc.SetPen(*wxTRANSPARENT_PEN);
  wxWindow* parent = GetParent();
  dc.SetBrush(wxBrush(parent != nullptr ? parent->GetBackgroundColour()
                                        : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT),
                      wxBRUSHSTYLE_SOLID));
  dc.DrawRectangle(0, 0, drawSize().GetWidth(), drawSize().GetHeight());
  wxFont font = labelFont();
  font.SetUnderlined(true);
  dc.SetFont(font);
  if (!isEnabledState()) {
    dc.SetTextForeground(disabledTextColour());
  } else if (hasFocus()) {
    dc.SetTextForeground(activeTextColour());
  } else {
    dc.SetTextForeground(GetForegroundColour());
  }
  drawLabel(dc, false);
}
