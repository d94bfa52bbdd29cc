// The framed page button: a filled rectangle in the constructed size with the label centred, the
// mnemonic underlined while the mnemonic display flag is set.
//
//   frame: enabled and (focused or pressed): a solid pen of the active background colour, 5 pixels
//          wide when pressed, else 3; otherwise none
//   fill:  the active background colour when enabled, hovered and not pressed, else the button's
//          own background colour
//   text:  the disabled text colour when disabled; the active text colour when hovered; else the
//          button's own foreground colour
#pragma once

#include "ui/gui/WxCustomButton.h"

class wxDialogButton : public wxCustomButton {
 public:
  using wxCustomButton::wxCustomButton;
  ~wxDialogButton() override;

  void paint(wxDC& dc) override;
};
