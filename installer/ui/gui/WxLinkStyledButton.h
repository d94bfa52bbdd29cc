// The hyperlink button: the label centred in an underlined font on the parent's background colour,
// never with a mnemonic underline and never framed.
//
//   text: the disabled text colour when disabled; the active text colour while the button has the
//         keyboard focus (hovering does not change it); else the button's own foreground colour
#pragma once

#include "ui/gui/WxCustomButton.h"

class wxLinkStyledButton : public wxCustomButton {
 public:
  using wxCustomButton::wxCustomButton;
  ~wxLinkStyledButton() override;

  void paint(wxDC& dc) override;
};
