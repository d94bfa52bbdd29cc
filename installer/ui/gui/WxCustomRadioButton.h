// A radio button of themed pages whose text is a separate themed label (wxCustomStaticText), so
// that the text takes the theme's colours and shows the disabled state by colour.
//
// The radio button itself carries no text. Its size defaults to the native mark (bw × bh) plus the
// text's width in the parent's font and 6 pixels: (bw + tw + 6) × bh; the label lies at offset
// (bw + 3, 0) from the button's origin, over the right part of the button. The toolkit cannot hold
// a child inside a native radio button, so the label is a sibling on the same parent, placed at the
// button's position plus the offset and kept there when the button moves; it follows the button as
// a child would: destroyed with it, shown and hidden with it, enabled as asked by Enable, and given
// the same tool tip by setToolTip.
//
// A left-button release on the label of an enabled button selects the button and queues a
// wxEVT_RADIOBUTTON command event with the label's id on the event target's handler; a click on the
// mark sends the native event up the parents as any radio button does. The toolkit's label lets the
// pointer through to the button below, so a native selection by a click inside the label's area is
// taken for the label's click and goes to the event target instead. GUI thread only.
#pragma once

#include <wx/radiobut.h>

class wxCustomStaticText;

class wxCustomRadioButton : public wxRadioButton {
 public:
  // labelColour may be unset (wxNullColour): the label then keeps the default text colour.
  // disabledColour is 0x00BBGGRR.
  wxCustomRadioButton(wxWindow* eventTarget, wxWindow* parent, int id, const wxString& label,
                      const wxPoint& position, const wxSize& size, long style,
                      const wxColour& labelColour, int disabledColour);
  ~wxCustomRadioButton() override;

  // Enables the label as asked, then the button; returns what the button's Enable returns.
  bool Enable(bool enable = true) override;
  bool Show(bool show = true) override;
  // The same tool tip on the label (when there is one) and on the button.
  virtual void setToolTip(const wxString& text);

  wxCustomStaticText* label() const { return label_; }
  const wxPoint& labelOffset() const { return offset_; }

 protected:
  void DoSetSize(int x, int y, int width, int height, int flags) override;

 private:
  void placeLabel(int flags);
  bool isOverLabel(const wxPoint& point) const;
  void onLabelLeftUp(wxMouseEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);
  void onSelected(wxCommandEvent& event);

  wxCustomStaticText* label_ = nullptr;
  wxPoint offset_;
  wxWindow* eventTarget_ = nullptr;
  bool labelClick_ = false;  // the last left-button release was over the label
};
