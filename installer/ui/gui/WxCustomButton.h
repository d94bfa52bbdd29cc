// The owner-drawn push button of themed pages: a panel that draws itself and behaves as a button.
//
// State: focus, hover, pressed and enabled, plus one process-wide mnemonic display flag (true while
// mnemonic underlines are shown, false at start and reset whenever a custom button is constructed).
// Every change of a state redraws the button at once (Refresh, then Update); a change of the flag
// repaints the button's parent and so every custom button on it.
//
// A click arrives at the parent as a wxEVT_BUTTON command event with the button's id, queued on the
// parent's event handler (AddPendingEvent), so it is processed after the current event. A click is
// a left-button release over the button, wherever the press happened, or Space while the button has
// the keyboard focus. The pointer grab of the toolkit delivers a release to the button that saw the
// press; a release over another custom button is handed on to that one, which clicks, and a release
// over no custom button clicks none.
//
// Keys: the Alt state of every key press sets the mnemonic display flag; Left and Up move the focus
// to the previous control of the parent, Right and Down to the next; key releases are consumed;
// other keys go on to the parents.
//
// The label's first '&' marks the mnemonic: "before", the one "mnemonic" character after the '&'
// and the rest "after"; the display label is the three together. A label given at construction
// without '&' is not split (display label = label, parts empty); SetLabel of a label without '&'
// makes the whole label "before". Drawing uses the size given at construction, not the window's.
//
// Colours given as integers are 0x00BBGGRR. GUI thread only.
#pragma once

#include <wx/dc.h>
#include <wx/panel.h>

class wxCustomButton : public wxPanel {
 public:
  // activeColours: {active background, active text}, or null for none.
  wxCustomButton(wxWindow* parent, int id, const wxString& label, const wxPoint& position,
                 const wxSize& size, int disabledTextColour, const int* activeColours, long style);
  ~wxCustomButton() override;

  // Splits the new label (the has-mnemonic flag keeps its constructed value) and redraws.
  void SetLabel(const wxString& label) override;
  // Stores the state, enables or disables the window, redraws; returns enable.
  bool Enable(bool enable = true) override;

  // Draws the button into dc; the looks are the subclasses'.
  virtual void paint(wxDC& dc) = 0;

  static bool mnemonicDisplay();

  bool hasFocus() const { return focus_; }
  bool isHovered() const { return hover_; }
  bool isPressed() const { return pressed_; }
  bool isEnabledState() const { return enabled_; }
  bool hasMnemonic() const { return hasMnemonic_; }
  const wxString& displayLabel() const { return displayLabel_; }
  const wxString& labelBefore() const { return before_; }
  const wxString& labelMnemonic() const { return mnemonic_; }
  const wxString& labelAfter() const { return after_; }
  const wxSize& drawSize() const { return size_; }

 protected:
  // The text drawn centred in the constructed size, with the mnemonic underlined when the label
  // has one and the flag is set (only the framed button asks for that).
  void drawLabel(wxDC& dc, bool withMnemonic) const;
  // The parent's font, or the system's default GUI font without a parent.
  wxFont labelFont() const;

  const wxColour& disabledTextColour() const { return disabledText_; }
  const wxColour& activeBackgroundColour() const { return activeBackground_; }
  const wxColour& activeTextColour() const { return activeText_; }

 private:
  void splitLabel(const wxString& label);
  void redraw();
  void click(int id);
  // A left-button release that the grab brought here from over this button.
  void releaseOver();

  void onPaint(wxPaintEvent& event);
  void onSetFocus(wxFocusEvent& event);
  void onKillFocus(wxFocusEvent& event);
  void onEnter(wxMouseEvent& event);
  void onLeave(wxMouseEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);
  void onKeyDown(wxKeyEvent& event);
  void onKeyUp(wxKeyEvent& event);

  bool focus_ = false;
  bool hover_ = false;
  bool pressed_ = false;
  wxPoint position_;
  wxSize size_;
  bool hasMnemonic_ = false;
  wxString displayLabel_;
  wxString before_;
  wxString mnemonic_;
  wxString after_;
  bool enabled_ = true;
  wxColour disabledText_;
  wxColour activeBackground_;
  wxColour activeText_;
  wxWindow* parent_ = nullptr;
  int id_ = wxID_ANY;
};
