/*
 * Gives the field kinds their shared plumbing: scaled positions, reads of the bound variable, page
 * refreshes, colours and integer parsing. Engine and front end are both reached through page_, so
 * without a page the helpers fall back to neutral results such as a null engine, no theme or -1.
 * The base window operations act on mainControl_ and skip it while it is null.
 */
#include "ui/gui/DialogField.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include <wx/window.h>

#include "engine/InstallExchangeInfo.h"
#include "engine/InstallerUI.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/WxColour.h"
#include "ui/gui/WxGUI.h"

DialogField::DialogField(int index, const FieldSpec& spec, int spacing)
    : spacing_(spacing), index_(index), spec_(spec) {}

DialogField::~DialogField() = default;

void DialogField::onCommand(int) {}

void DialogField::create(int, int&, int&, bool show) { shown_ = show; }

void DialogField::destroy() {
  if (mainControl_) mainControl_->Destroy();
  // Clearing the pointer keeps later calls to enable, raise or destroy off the destroyed window.
  mainControl_ = nullptr;
}

void DialogField::enable(bool on) {
  enabled_ = on;
  if (mainControl_) mainControl_->Enable(on);
}

void DialogField::raise() {
  if (shown_ && mainControl_) mainControl_->Raise();
}

void DialogField::loadValue() {}

void DialogField::storeValue() {}

void DialogField::layout(int&) {}

// Offsets are scaled and truncated first, then mirrored for right or bottom alignment. With x 20,
// scale 1.5 and a client width of 800, left gives 30 and right gives 770.
wxPoint DialogField::absolutePosition() const {
  wxPoint at(0, 0);
  if (!page_) return at;
  const wxSize client = page_->pageClientSize();
  const double scale = pageScale();
  if (spec_.x > 0) {
    const int x = static_cast<int>(spec_.x * scale);
    at.x = spec_.hAlign == kAlignRight ? client.GetWidth() - x : x;
  }
  if (spec_.y > 0) {
    const int y = static_cast<int>(spec_.y * scale);
    at.y = spec_.vAlign == kAlignBottom ? client.GetHeight() - y : y;
  }
  return at;
}

InstallExchangeInfo* DialogField::engine() const { return page_ ? page_->engine() : nullptr; }

bool DialogField::themed() const {
  InstallExchangeInfo* e = engine();
  return e && e->hasColourTheme() != 0;
}

int DialogField::themeColour(int slot) const {
  InstallExchangeInfo* e = engine();
  return e ? e->getThemeColour(slot) : kColourNone;
}

int DialogField::readVariable(int size, std::string* value) const {
  value->clear();
  InstallExchangeInfo* e = engine();
  if (!e || size < 1) return -1;
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  const int result = e->getVariable(spec_.variable.c_str(), buffer.data(), size);
  // The last byte is forced to NUL, so the assignment below stops inside the buffer and yields at
  // most size - 1 bytes.
  buffer.back() = '\0';
  if (result != -1) value->assign(buffer.data());
  return result;
}

int DialogField::layoutRow(int y) const { return spec_.y >= 1 ? absolutePosition().y : y; }

wxString DialogField::labelToolTip() const {
  if (!spec_.tooltip.isEmpty()) return wxString::FromUTF8(spec_.tooltip.text());
  if (!spec_.description.empty()) return wxString::FromUTF8(spec_.description.c_str());
  return wxString();
}

// Combines the engine's usage mask with extraMask, so a caller can have parts refreshed that the
// variable's usage does not name; when both are zero the front end is not called.
void DialogField::refreshAfterChange(int extraMask, int focusFlag) {
  InstallExchangeInfo* e = engine();
  if (!e || !page_) return;
  const int dialog = e->getCurrentDialog();
  const int subDialog = e->getCurrentSubDialog();
  const int mask = e->getVariableUsage(spec_.variable.c_str(), dialog, subDialog) | extraMask;
  if (mask == 0) return;
  if (WxGUI* ui = page_->frontEnd()) ui->refreshDialog(dialog, subDialog, mask, focusFlag != 0);
}

void DialogField::onTextFocusGained(wxFocusEvent& event) {
  // Without Skip the event would stop here and the native control would miss its own focus
  // handling.
  event.Skip();
  if (page_) page_->setTextFocus(true);
}

void DialogField::onTextFocusLost(wxFocusEvent& event) {
  event.Skip();
  if (page_) page_->setTextFocus(false);
}

void setOwnForeground(wxWindow* window, bool themed, int colour) {
  if (window && themed && colour != kColourNone) {
    window->SetOwnForegroundColour(colourFromBgr(colour));
  }
}

void setOwnBackground(wxWindow* window, bool themed, int colour) {
  if (window && themed && colour != kColourNone) {
    window->SetOwnBackgroundColour(colourFromBgr(colour));
  }
}

void setStateColours(wxWindow* window, bool themed, bool valid, const ColourPair& normal,
                     const ColourPair& invalid) {
  if (!window || !themed) return;
  const ColourPair& colours = valid ? normal : invalid;
  window->SetOwnBackgroundColour(
      colours.background != kColourNone ? colourFromBgr(colours.background) : wxNullColour);
  window->SetOwnForegroundColour(
      colours.foreground != kColourNone ? colourFromBgr(colours.foreground) : wxNullColour);
}

bool leadingInt(const char* text, int* value) {
  if (!text) return false;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  long long n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    // Growth stops once n exceeds INT_MAX, so it cannot overflow long long, while the loop still
    // consumes the remaining digits. "-3000000000" reaches 3000000000, is negated and clamps to
    // INT_MIN.
    if (n <= INT_MAX) n = n * 10 + (*p - '0');
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  *value = static_cast<int>(n);
  return true;
}
