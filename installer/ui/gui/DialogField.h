// The common base of the fields of a dialog page: one object per Field element of the script,
// bound to one install variable, shown in controls on the page's panel.
//
// The page builder (MainFrame::createField) constructs a field of the record's type, sets its
// page, calls create at the running row and raise; the front end then drives it through the
// operations below (load and store the value, lay it out again, validate it, pass it its
// commands). The base acts on the main control only (the kinds that have one); each kind builds
// and handles its own controls. A field is an event handler so that it can be the sink of its
// controls' events. GUI thread only.
//
// Values pass between the fields and the engine as UTF-8 texts. A path or text that a field reads
// or writes holds at most kFieldTextMax bytes; a read never cuts inside a UTF-8 character.
#pragma once

#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/gdicmn.h>

#include "engine/FieldSpec.h"
#include "tutils/PathText.h"

class InstallExchangeInfo;
class MainFrame;
class wxWindow;

// The longest text (bytes, NUL not counted) a text field reads, shows or writes: one path buffer.
constexpr int kFieldTextMax = TUtils::kPathBufferSize - 1;

class DialogField : public wxEvtHandler {
 public:
  // index: the field's position in the dialog's field list; spec: a copy of its record whose
  // width is in pixels already (and a positive height scaled); spacing: the gap between controls,
  // int(8 × page scale).
  DialogField(int index, const FieldSpec& spec, int spacing);
  ~DialogField() override;

  // A command (button, check box, radio button) of a control the field registered with the page.
  virtual void onCommand(int id);
  // Builds the controls at column x and row y; each control takes the next window id. When show
  // is set, y grows by the field's height.
  virtual void create(int x, int& y, int& id, bool show);
  // Destroys the controls (base: the main control).
  virtual void destroy();
  // Enables or disables every control (base: the main control).
  virtual void enable(bool on);
  // Raises every control of a shown field to the top of the window order (base: the main
  // control).
  virtual void raise();
  // Shows the variable's current value.
  virtual void loadValue();
  // Writes the control's value into the variable.
  virtual void storeValue();
  // Re-evaluates the Condition, shows or hides the field and moves it to the running row y.
  virtual void layout(int& y);
  // Whether the field's input is acceptable.
  virtual bool validate() = 0;

  void setPage(MainFrame* page) { page_ = page; }
  MainFrame* page() const { return page_; }
  const FieldSpec& spec() const { return spec_; }
  int index() const { return index_; }
  int spacing() const { return spacing_; }
  bool shown() const { return shown_; }
  bool enabled() const { return enabled_; }
  int height() const { return height_; }

  // The field's x and y on the page client area (W, H) at the page scale: x' = W - x·s for
  // HAlign right, else x·s (only for x > 0, else 0); y' likewise with VAlign bottom (only for
  // y > 0, else 0).
  wxPoint absolutePosition() const;

 protected:
  // The page's engine, or null without page.
  InstallExchangeInfo* engine() const;
  // Whether the script has a colour theme.
  bool themed() const;
  // A theme colour slot of the engine (0x00BBGGRR or -1).
  int themeColour(int slot) const;
  // The variable's value read as into a buffer of `size` bytes (cut on a character boundary); the
  // engine's result (-1: missing, value empty).
  int readVariable(int size, std::string* value) const;
  // The row of layout: y, or the absolute row for a spec y of at least 1.
  int layoutRow(int y) const;
  // The tool tip of a label: Tooltip, else Description, else none (empty).
  wxString labelToolTip() const;
  // The update mask of the variable for the current page, with extraMask added; a non-zero mask
  // asks the front end to refresh the page (focusFlag 1: focus back afterwards).
  void refreshAfterChange(int extraMask, int focusFlag);

  // The focus handlers of the text boxes: the event continues, the page's text-focus flag
  // follows.
  void onTextFocusGained(wxFocusEvent& event);
  void onTextFocusLost(wxFocusEvent& event);

  int spacing_;
  int index_;
  bool shown_ = false;
  bool enabled_ = true;
  wxWindow* mainControl_ = nullptr;
  int height_ = 0;
  MainFrame* page_ = nullptr;
  FieldSpec spec_;
};

// The colour of a field attribute applies only with a theme and when it is given (not -1).
void setOwnForeground(wxWindow* window, bool themed, int colour);
void setOwnBackground(wxWindow* window, bool themed, int colour);
// With a theme, the colours of a text box (or text) for its valid or invalid state; a colour the
// state does not give goes back to the default, so that no colour of the other state stays behind.
void setStateColours(wxWindow* window, bool themed, bool valid, const ColourPair& normal,
                     const ColourPair& invalid);

// The leading decimal integer of a text, as the C format "%d" reads it (leading white space and a
// sign allowed); false when there is none. Values beyond the int range saturate.
bool leadingInt(const char* text, int* value);

// The field of a record's type (Directory 30, CheckBox 31, RadioButtons 32, InstallParameter 34,
// EditBox 36 with trimming, Password 37), constructed from its index in the dialog's field list,
// the record (width in pixels) and the spacing; null for a type that makes no field.
std::unique_ptr<DialogField> makeDialogField(int index, const FieldSpec& spec, int spacing);
