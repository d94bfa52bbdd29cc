// A label of themed pages that shows its disabled state by a colour: disabling saves the current
// text colour and sets the disabled colour, enabling puts the saved colour back. The native control
// is never disabled, only recoloured. Created with the window name "staticText"; the disabled
// colour is 0x00BBGGRR.
#pragma once

#include <wx/stattext.h>

class wxCustomStaticText : public wxStaticText {
 public:
  wxCustomStaticText(wxWindow* parent, int id, const wxString& label, const wxPoint& position,
                     const wxSize& size, long style, int disabledColour);
  ~wxCustomStaticText() override;

  bool enabledState() const { return enabled_; }
  const wxColour& disabledColour() const { return disabledColour_; }

 protected:
  void DoEnable(bool enable) override;

 private:
  bool enabled_ = true;
  wxColour disabledColour_;
  wxColour savedColour_;
};
