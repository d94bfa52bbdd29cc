/*
 * Joins a native radio button without text and a separate label into one control. The constructor
 * sizes the button from its mark and the measured text, then places the label. A selection takes
 * one of two routes to the event target: a release that the label receives itself, or a native
 * selection that the button's mouse handlers have marked as a label click.
 */
#include "ui/gui/WxCustomRadioButton.h"

#include "ui/gui/CreateStaticText.h"
#include "ui/gui/WxCustomStaticText.h"

namespace {
// Room after the native mark: the label starts this far right of it, and a default-sized button
// reaches this far beyond the text.
const int kLabelGap = 3;
const int kTextMargin = 6;
}  // namespace

wxCustomRadioButton::wxCustomRadioButton(wxWindow* eventTarget, wxWindow* parent, int id,
                                         const wxString& label, const wxPoint& position,
                                         const wxSize& size, long style,
                                         const wxColour& labelColour, int disabledColour)
    : eventTarget_(eventTarget) {
  // Created with no text and the default size, so that GetSize below yields the size of the bare
  // mark.
  Create(parent, id, wxEmptyString, position, wxDefaultSize, style, wxDefaultValidator,
         "radioButton");
  int tw = 0, th = 0;
  parent->GetTextExtent(label, &tw, &th);
  const wxSize own = GetSize();
  // With a mark 16 wide and text 80 wide, the button is 16 + 80 + 6 = 102 wide; the label starts
  // at 19, so the text ends at 99.
  const int width = size.GetWidth() < 0 ? own.GetWidth() + tw + kTextMargin : size.GetWidth();
  const int height = size.GetHeight() < 0 ? own.GetHeight() : size.GetHeight();
  offset_ = wxPoint(own.GetWidth() + kLabelGap, 0);
  wxRadioButton::DoSetSize(position.x, position.y, width, height, wxSIZE_AUTO);

  label_ = static_cast<wxCustomStaticText*>(createStaticText(
      true, parent, id, label, GetPosition() + offset_, wxDefaultSize, 0, disabledColour));
  if (labelColour.IsOk()) label_->SetOwnForegroundColour(labelColour);
  label_->Bind(wxEVT_LEFT_UP, &wxCustomRadioButton::onLabelLeftUp, this, id);
  // The label lets the pointer through to the button below it: a click there is the label's.
  Bind(wxEVT_LEFT_DOWN, &wxCustomRadioButton::onLeftDown, this);
  Bind(wxEVT_LEFT_UP, &wxCustomRadioButton::onLeftUp, this);
  Bind(wxEVT_RADIOBUTTON, &wxCustomRadioButton::onSelected, this);
}

wxCustomRadioButton::~wxCustomRadioButton() {
  if (label_ != nullptr) label_->Destroy();
}

void wxCustomRadioButton::onLabelLeftUp(wxMouseEvent& event) {
  // A disabled label still gets mouse events, because only its colour changes, so the button's own
  // state decides here. SetValue sends no event, hence the one built below.
  if (!IsEnabled()) return;
  SetValue(true);
  wxCommandEvent radio(wxEVT_RADIOBUTTON, event.GetId());
  radio.SetEventObject(this);
  radio.SetInt(1);
  eventTarget_->GetEventHandler()->AddPendingEvent(radio);
}

bool wxCustomRadioButton::isOverLabel(const wxPoint& point) const {
  return label_ != nullptr && wxRect(offset_, label_->GetSize()).Contains(point);
}

void wxCustomRadioButton::onLeftDown(wxMouseEvent& event) {
  // Drops the mark left by an earlier label click that selected nothing, as on a button already
  // selected.
  labelClick_ = false;
  event.Skip();
}

void wxCustomRadioButton::onLeftUp(wxMouseEvent& event) {
  // Has to be set before the native selection event arrives, because onSelected reads it.
  labelClick_ = isOverLabel(event.GetPosition());
  event.Skip();
}

void wxCustomRadioButton::onSelected(wxCommandEvent& event) {
  if (!labelClick_) {
    event.Skip();
    return;
  }
  // Selected by a click on the text: the event goes to the event target, as the label's own.
  labelClick_ = false;
  wxCommandEvent radio(wxEVT_RADIOBUTTON, event.GetId());
  radio.SetEventObject(this);
  radio.SetInt(1);
  eventTarget_->GetEventHandler()->AddPendingEvent(radio);
}

bool wxCustomRadioButton::Enable(bool enable) {
  if (label_ != nullptr) label_->Enable(enable);
  return wxRadioButton::Enable(enable);
}

bool wxCustomRadioButton::Show(bool show) {
  if (label_ != nullptr) label_->Show(show);
  return wxRadioButton::Show(show);
}

void wxCustomRadioButton::setToolTip(const wxString& text) {
  if (label_ != nullptr) label_->SetToolTip(text);
  SetToolTip(text);
}

void wxCustomRadioButton::placeLabel(int flags) {
  // Create can reach the DoSetSize override before the constructor has made the label.
  if (label_ == nullptr) return;
  const wxSize size = label_->GetSize();
  const wxPoint at = GetPosition() + offset_;
  label_->SetSize(at.x, at.y, size.GetWidth(), size.GetHeight(), flags);
}

void wxCustomRadioButton::DoSetSize(int x, int y, int width, int height, int flags) {
  // The button moves first, since placeLabel reads its new position.
  wxRadioButton::DoSetSize(x, y, width, height, flags);
  placeLabel(flags);
}
