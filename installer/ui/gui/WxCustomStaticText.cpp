/*
 * Swaps a label's text colour when its enabled state changes, remembering the replaced colour for
 * the way back.
 */
#include "ui/gui/WxCustomStaticText.h"

wxCustomStaticText::wxCustomStaticText(wxWindow* parent, int id, const wxString& label,
                                       const wxPoint& position, const wxSize& size, long style,
                                       int disabledColour)
    : wxStaticText(parent, id, label, position, size, style, "staticText"),
      disabledColour_(static_cast<unsigned long>(static_cast<unsigned int>(disabledColour))) {}

wxCustomStaticText::~wxCustomStaticText() = default;

void wxCustomStaticText::DoEnable(bool enable) {
  // Without this check a second disable would save the disabled colour itself, and enabling could
  // no longer restore the original.
  if (enable == enabled_) return;
  enabled_ = enable;
  if (enable) {
    SetForegroundColour(savedColour_);
  } else {
    savedColour_ = GetForegroundColour();
    SetForegroundColour(disabledColour_);
  }
}
