// The common base of the fields of a dialog page: one object per Field element of the script,
// bound to one install variable, shown in controls on the page's panel.
//
// The page builder (MainFrame::createField) constructs a field of the record's type, sets its
// page, calls create at the running row and raise; the front end then drives it through the
// operations below (load and store the value, lay it out again, validate it, pass it its
// commands). The base acts on the main control only (the kinds that have one); each kind builds
// and handles its own controls. A field is an event handler so that it can be the sink of its
// controls' events. GUI thread only.
#pragma once

#include <memory>

#include <wx/event.h>

#include "engine/FieldSpec.h"

class MainFrame;
class wxWindow;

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

 protected:
  int spacing_;
  int index_;
  bool shown_ = false;
  bool enabled_ = true;
  wxWindow* mainControl_ = nullptr;
  int height_ = 0;
  MainFrame* page_ = nullptr;
  FieldSpec spec_;
};

// The field of a record's type (Directory 30, CheckBox 31, RadioButtons 32, InstallParameter 34,
// EditBox 36 with trimming, Password 37), constructed from its index in the dialog's field list,
// the record (width in pixels) and the spacing; null for a type that makes no field.
std::unique_ptr<DialogField> makeDialogField(int index, const FieldSpec& spec, int spacing);
