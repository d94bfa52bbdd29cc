// The one window of the graphical front end: every dialog of the install script is shown in it as
// a page, on a single panel.
//
// The frame keeps the page tables (elements, buttons and fields of the main dialog and of the
// sub-dialog, the elements retained across sub-dialogs, the field command table and the task rows)
// and the page state (default button, focus target, text-focus flag, mnemonic toggle, line
// height). The front end (WxGUI) builds the pages into these tables; the frame places the controls,
// loads the pictures and the task icons, and handles the window's events:
//
//   command 405      put the focus on the default button (posted once at start)
//   timer 403        every 1000 ms: take up a cancel request of the console control handler, run
//                    the idle work, and let wxWidgets process its events unless a step runs
//   idle             re-evaluate the element conditions at most every 1001 ms; when the engine
//                    reports aborted or finished, the window ends
//   buttons, 400     a page button, or Enter (themed pages): the default button, or the next
//                    control while a text box has the focus
//   401              Alt alone (themed pages): shows or hides the mnemonic underlines
//   close            asks the user (unless the close cannot be refused); a confirmed close aborts
//                    the engine's run without asking again, then the window ends
//
// The engine runs synchronously inside these handlers and yields to wxWidgets from its loops, so
// handlers can run nested. The window never goes while a handler that drives the engine (or waits
// for the user's answer in a modal loop) is still on the stack: it is hidden then, and destroyed
// when the outermost such handler returns; fields dropped from a page meanwhile are freed then too.
// A page change taken up inside a button's action ends that button's command.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/timer.h>

#include "tutils/RefBuffer.h"
#include "ui/gui/PageButton.h"
#include "ui/gui/PageElement.h"
#include "ui/gui/PageGeometry.h"
#include "ui/gui/PageInputGate.h"
#include "ui/gui/TaskRow.h"
#include "ui/images/ResampleImage.h"

class DialogField;
class InstallExchangeInfo;
class WxGUI;
class wxListCtrl;
class wxPanel;
struct ButtonSpec;
struct ControlSpec;
struct FieldSpec;

// The number of task states, and so of task icons.
constexpr int kTaskIconCount = 5;

class MainFrame : public wxFrame {
 public:
  // The window for the front end, titled and sized so that its client area is clientSize.
  MainFrame(WxGUI* frontEnd, const wxString& title, const wxSize& clientSize);
  ~MainFrame() override;

  WxGUI* frontEnd() const { return frontEnd_; }
  // The front end is going before the window: the window forgets it and its engine.
  void detachFrontEnd() {
    frontEnd_ = nullptr;
    engine_ = nullptr;
  }
  InstallExchangeInfo* engine() const { return engine_; }
  wxPanel* panel() const { return panel_; }
  bool themed() const;

  // --- Page tables ---
  std::vector<PageElement>& elements(bool sub) { return sub ? subElements_ : mainElements_; }
  std::vector<PageElement>& retainedElements() { return retainedElements_; }
  std::vector<PageButton>& buttons(bool sub) { return sub ? subButtons_ : mainButtons_; }
  std::vector<std::unique_ptr<DialogField>>& fields(bool sub) {
    return sub ? subFields_ : mainFields_;
  }
  std::vector<std::pair<int, DialogField*>>& fieldCommands() { return fieldCommands_; }
  // Destroys the controls of a part's fields and empties its table. The field objects go at once,
  // or, while a handler is counted (EngineScope; it may be one of the fields' own), when the
  // outermost one returns.
  void dropFields(bool sub);
  std::vector<TaskRow>& taskRows() { return taskRows_; }

  // --- Page state ---
  int defaultButtonId() const { return defaultButtonId_; }
  int lineHeight() const { return lineHeight_; }
  bool navigationForward() const { return navigationForward_; }
  bool mnemonicToggle() const { return mnemonicToggle_; }
  bool textFocus() const { return textFocus_; }
  void setTextFocus(bool on) { textFocus_ = on; }
  wxWindow* focusTarget() const { return focusTarget_; }
  void setFocusTarget(wxWindow* window) { focusTarget_ = window; }
  // After a page change: no focus target, no text focus, mnemonics off, default button 100.
  void resetPageState();
  // Set from the moment the page is left until the next one is shown: a button command that
  // arrives meanwhile (a queued click of a themed button) belonged to the page being left and is
  // dropped, so that it does not start a second page change inside the first.
  void setPageChanging(bool on) {
    pageChanging_ = on;
    if (on) ++pagesLeft_;
  }
  bool pageChanging() const { return pageChanging_; }
  // A page was shown: keys and clicks that were waiting meanwhile are dropped until the window has
  // drawn it (PageInputGate), so that none acts on a page nobody saw yet.
  void holdInputUntilDrawn() { inputGate_.holdUntilDrawn(this); }
  bool inputHeld() const { return inputGate_.closed(); }

  // --- Building a page ---
  // The client size to lay out on: the measured one; while the window has none (minimised), the
  // last good size, or the current dialog's unscaled size when there is none yet.
  wxSize pageClientSize();
  // The extent of a text in the panel's font; a null text measures (0, 0).
  wxSize textExtent(const char* text);
  // A button's label as it fits a button of the width: the label itself, or its start ending in
  // an ellipsis when it is too wide (the button then shows the whole label as its tool tip).
  // drawn: the button is drawn by this program (themed or link style), not the toolkit's.
  wxString fittedButtonLabel(const wxString& label, int width, bool drawn);
  // A new element from a control of the dialog model, taking the id counter's id (the counter
  // goes up by one whether or not a window was made). Its window, when one is made, is hidden.
  PageElement buildElement(const ControlSpec& control, int& id);
  // A label of the window's own that shows a text (a failure report) across the page, from its
  // top-left margin down to the main buttons, in as many lines as the text needs; hidden.
  PageElement buildReportElement(const std::string& text, int& id);
  // The element's box from the control's geometry; an existing window is moved and resized.
  void placeElement(PageElement& element, const ControlSpec& control);
  // A new button from a button of the dialog model, taking the id counter's id.
  PageButton buildButton(const ButtonSpec& spec, int& id);
  // Themed pages: the accelerators of the page's buttons (Alt + mnemonic), Enter and Alt.
  void updateAccelerators();
  // Builds the field of a record (a copy whose width becomes pixels here) at column x and the
  // running row y; null for a type that makes no field.
  std::unique_ptr<DialogField> createField(FieldSpec& copy, int x, int& y, int& id, int index,
                                           bool visible);
  // Records a field's control id for its commands.
  void registerFieldCommand(int id, DialogField* field);

  // --- Finding things ---
  // The first main button with that id, else the first sub button; null when none.
  PageButton* findButton(int id);
  // The window of the first element with that name (letter case ignored): main elements (a match
  // without window goes on searching), sub elements likewise, then retained elements (the first
  // match yields its window, null or not).
  wxWindow* findElementWindow(const char* name);

  // --- Focus ---
  // Gives the keyboard focus back: to the focus target, else the first shown and enabled Default
  // button (main, then sub), else the first shown and enabled button; Default buttons passed make
  // their id the default button id. Nothing when the window is not active, unless forced.
  void restoreFocus(bool force);

  // --- Pictures and task list ---
  // The image scaled to (w, h) but never beyond its page-scaled size, with the frame's weight
  // cache.
  wxImage scaleImage(const wxImage& image, int w, int h);
  // The data of an icon: the payload entry of the alias when installing; when uninstalling the
  // installed copy of the file-set entry, when it exists. Empty when there is none.
  TUtils::RefBuffer<unsigned char> loadIconData(const char* alias, int* size);
  // The picture of an Image or SlideShow element: decoded, scaled to (w, h), flattened over the
  // background colour (0x00BBGGRR, -1 white) when it has alpha, else the panel grey lifted. An
  // invalid bitmap when the payload has no such entry or it does not decode.
  wxBitmap preparePicture(const char* alias, int w, int h, int backgroundColour);
  // Gives an element with a valid bitmap its picture window (a wxStaticBitmap in its box).
  void createPictureWindow(PageElement& element);
  // Loads the five task icons; when any of them has no data, the frame has none.
  void loadTaskIcons();
  bool hasTaskIcons() const { return !taskIcons_.empty(); }
  const std::vector<wxImage>& taskIcons() const { return taskIcons_; }
  // The icons scaled to (width, height) (each below 1: the first icon's size) and made opaque over
  // the background; null without task icons. The caller owns it.
  wxImageList* makeTaskImageList(const wxColour& background, int width, int height);
  // Appends the rows of the current dialog's shown tasks; the number of rows.
  int fillTaskRows();
  // A row's state and label on its list item.
  void setTaskState(const char* name, const char* label, int state);
  // The text colour of a task in a state.
  wxColour taskTextColour(int state);

  // --- Lifetime ---
  // Counts a handler that drives the engine or waits in a modal loop, for as long as it runs (the
  // engine's loops and the message boxes run the window's events and its idle work, so other
  // handlers run nested inside it). While one is counted, a window asked to end only hides and
  // the fields dropped from a page are kept; the outermost one ends such a window and frees the
  // fields. Handlers of the fields that drive the engine hold one too.
  class EngineScope {
   public:
    explicit EngineScope(MainFrame* frame);
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

   private:
    MainFrame* frame_;
  };
  // Ends the window: at once, or, while a handler that drives the engine is on the stack, hidden
  // now and destroyed when the outermost one returns.
  void requestDestroy();
  bool destroyRequested() const { return destroyRequested_; }
  // The resampling weight cache (tests).
  ResampleWeightCache& weightCache() { return weightCache_; }

  // --- Event handlers ---
  void onStart(wxCommandEvent& event);
  void onTimer(wxTimerEvent& event);
  void onActivate(wxActivateEvent& event);
  void onIdle(wxIdleEvent& event);
  void onButton(wxCommandEvent& event);
  void onAltKey(wxCommandEvent& event);
  void onClose(wxCloseEvent& event);
  void onNavigationKey(wxNavigationKeyEvent& event);
  void onFieldCommand(wxCommandEvent& event);
  void onCharHook(wxKeyEvent& event);
  void onTaskListFocus(wxFocusEvent& event);
  // True when a child of parent other than the task list (and other lists) can take the focus.
  static bool takesFocusBesides(wxWindow* parent, wxWindow* list);
  void swallowEvent(wxEvent& event);

 private:
  // The element windows of the three text kinds, and the task list.
  // A label the script gave no height keeps only the lines its text needs (element.h shrinks).
  wxWindow* createTextElement(PageElement& element, const ControlSpec& control);
  wxWindow* createRichTextElement(const PageElement& element, const ControlSpec& control);
  wxWindow* createHtmlElement(const PageElement& element, const ControlSpec& control);
  wxWindow* createPlainTextElement(const PageElement& element, const ControlSpec& control);
  wxWindow* createTaskList(const PageElement& element, const ControlSpec& control);
  // The room of a text control to which the script gave no width or no height (box: its place
  // from the script), among the other controls, buttons and fields of the page.
  PageBox roomForUnsizedText(const ControlSpec& control, const PageBox& box);
  // The text of a text kind's payload entry, or false when its condition fails (or it names no
  // entry); markup is set when its Details ask for the markup language, missing when the payload
  // has no such entry (the view then says that its text cannot be shown).
  bool loadElementText(const ControlSpec& control, std::string* text, bool* markup, bool* missing);
  void connectFrameEvents();
  void loadApplicationIcon();

  WxGUI* frontEnd_;
  InstallExchangeInfo* engine_;
  int defaultButtonId_ = 100;
  int lineHeight_ = 0;
  bool navigationForward_ = true;
  bool passingTaskListFocus_ = false;  // onTaskListFocus is moving the focus on
  bool mnemonicToggle_ = false;
  bool textFocus_ = false;
  wxWindow* focusTarget_ = nullptr;
  wxPanel* panel_ = nullptr;

  std::vector<PageElement> mainElements_;
  std::vector<PageElement> subElements_;
  std::vector<PageElement> retainedElements_;
  std::vector<PageButton> mainButtons_;
  std::vector<PageButton> subButtons_;
  std::vector<std::unique_ptr<DialogField>> mainFields_;
  std::vector<std::unique_ptr<DialogField>> subFields_;
  std::vector<std::unique_ptr<DialogField>> droppedFields_;  // see dropFields
  std::vector<std::pair<int, DialogField*>> fieldCommands_;
  std::vector<TaskRow> taskRows_;

  std::vector<wxImage> taskIcons_;
  ResampleWeightCache weightCache_;
  wxTimer timer_;

  int engineDepth_ = 0;
  bool pageChanging_ = false;
  unsigned pagesLeft_ = 0;  // how often a page was left (setPageChanging)
  bool destroyRequested_ = false;
  PageInputGate inputGate_;
  bool destroyed_ = false;
};
