// The label factory of the page and the fields: a themed label (wxCustomStaticText, which shows
// its disabled state in disabledColour, 0x00BBGGRR) when themed, else a plain wxStaticText with the
// window name "staticText".
#pragma once

#include <wx/stattext.h>

wxStaticText* createStaticText(bool themed, wxWindow* parent, int id, const wxString& label,
                               const wxPoint& position, const wxSize& size, long style,
                               int disabledColour);
