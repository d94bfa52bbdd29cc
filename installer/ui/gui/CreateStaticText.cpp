/*
 * Both branches return a child of parent, which wxWidgets deletes together with the parent;
 * disabledColour has no effect on the plain label.
 */
#include "ui/gui/CreateStaticText.h"

#include "ui/gui/WxCustomStaticText.h"

wxStaticText* createStaticText(bool themed, wxWindow* parent, int id, const wxString& label,
                               const wxPoint& position, const wxSize& size, long style,
                               int disabledColour) {
  if (themed) {
    return new wxCustomStaticText(parent, id, label, position, size, style, disabledColour);
  }
  return new wxStaticText(parent, id, label, position, size, style, "staticText");
}
