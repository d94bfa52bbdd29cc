// The window itself: construction, the page state, finding buttons and elements, the focus, and the
// window's own events. Building the page's controls is in MainFrameElements.cpp and
// MainFrameButtons.cpp, pictures and the task list in MainFramePictures.cpp and MainFrameTasks.cpp.
#include "ui/gui/MainFrame.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>

#include "engine/CancelRequest.h"
#include "engine/Installer.h"
#include "tutils/AsciiChars.h"
#include "ui/gui/DialogField.h"
#include "ui/gui/PageIds.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/WxColour.h"
#include "ui/gui/WxGUI.h"
#include "ui/images/DecodeImageBlob.h"

namespace {

// The engine's idle work waits this long between two runs.
constexpr long kIdleRefreshMs = 1001;
constexpr int kTimerMs = 1000;

// The last client size that was not empty (see pageClientSize).
wxSize g_lastGoodClientSize(0, 0);

bool shownAndEnabled(wxWindow* window) {
  return window && window->IsShown() && window->IsEnabled();
}

}  // namespace

MainFrame::EngineScope::EngineScope(MainFrame* frame) : frame_(frame) { ++frame_->engineDepth_; }

MainFrame::EngineScope::~EngineScope() {
  if (--frame_->engineDepth_ != 0) return;
  frame_->droppedFields_.clear();
  if (frame_->destroyRequested_ && !frame_->destroyed_) {
    frame_->destroyed_ = true;
    frame_->Destroy();
    // wxWidgets deletes the window (and leaves its main loop once it is gone) in idle time, which
    // a hidden window never asks for: ask for it here.
    wxWakeUpIdle();
  }
}

MainFrame::MainFrame(WxGUI* frontEnd, const wxString& title, const wxSize& clientSize)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN, "frame"),
      frontEnd_(frontEnd),
      engine_(frontEnd ? frontEnd->engine() : nullptr) {
  // The toolkit reports no frame metrics: the window is sized by its client area.
  SetClientSize(clientSize);
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  Centre(wxBOTH);
  SetFont(font);
  panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  panel_->SetFont(font);
  lineHeight_ = textExtent(kPageScaleSample).GetHeight();
  loadApplicationIcon();
  loadTaskIcons();
  if (engine_ && engine_->hasColourTheme()) {
    const int background = engine_->getThemeColour(kSlotDialogBackground);
    if (background != kColourNone) panel_->SetBackgroundColour(colourFromBgr(background));
    const int text = engine_->getThemeColour(kSlotActiveText);
    if (text != kColourNone) panel_->SetForegroundColour(colourFromBgr(text));
  }
  connectFrameEvents();
  timer_.SetOwner(this, kTimerId);
  timer_.Start(kTimerMs);
  if (themed()) {
    wxAcceleratorEntry enter(wxACCEL_NORMAL, WXK_RETURN, kEnterCommandId);
    SetAcceleratorTable(wxAcceleratorTable(1, &enter));
  }
  SetDoubleBuffered(true);
}

MainFrame::~MainFrame() {
  timer_.Stop();
  for (auto& field : mainFields_) field->destroy();
  for (auto& field : subFields_) field->destroy();
  if (frontEnd_) frontEnd_->frameDestroyed(this);
}

bool MainFrame::themed() const { return engine_ && engine_->hasColourTheme(); }

void MainFrame::connectFrameEvents() {
  Bind(wxEVT_MENU, &MainFrame::onStart, this, kStartCommandId);
  Bind(wxEVT_TIMER, &MainFrame::onTimer, this, kTimerId);
  Bind(wxEVT_ACTIVATE, &MainFrame::onActivate, this);
  Bind(wxEVT_IDLE, &MainFrame::onIdle, this);
  Bind(wxEVT_BUTTON, &MainFrame::onButton, this, kEnterCommandId);
  Bind(wxEVT_MENU, &MainFrame::onButton, this, kEnterCommandId);
  Bind(wxEVT_MENU, &MainFrame::onAltKey, this, kAltCommandId);
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onClose, this);
  Bind(wxEVT_NAVIGATION_KEY, &MainFrame::onNavigationKey, this);
  panel_->Bind(wxEVT_NAVIGATION_KEY, &MainFrame::onNavigationKey, this);
  Bind(wxEVT_CHAR_HOOK, &MainFrame::onCharHook, this);
  // The ids of page buttons and field controls are the same on every page: their commands are
  // connected once, for the whole range.
  const int lastButtonId = kFirstFieldId - 1;
  Bind(wxEVT_BUTTON, &MainFrame::onButton, this, kFirstMainButtonId, lastButtonId);
  Bind(wxEVT_MENU, &MainFrame::onButton, this, kFirstMainButtonId, lastButtonId);
  const int lastFieldId = kFirstMainElementId - 1;
  Bind(wxEVT_BUTTON, &MainFrame::onFieldCommand, this, kFirstFieldId, lastFieldId);
  Bind(wxEVT_CHECKBOX, &MainFrame::onFieldCommand, this, kFirstFieldId, lastFieldId);
  Bind(wxEVT_RADIOBUTTON, &MainFrame::onFieldCommand, this, kFirstFieldId, lastFieldId);
}

void MainFrame::loadApplicationIcon() {
  int size = 0;
  TUtils::RefBuffer<unsigned char> data = loadIconData("AppIcon", &size);
  if (!data.data || size <= 0) return;
  const wxImage image = decodeImageBlob(data.data, size);
  if (!image.IsOk()) return;
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  SetIcon(icon);
}

void MainFrame::resetPageState() {
  focusTarget_ = nullptr;
  textFocus_ = false;
  mnemonicToggle_ = false;
  defaultButtonId_ = kFirstMainButtonId;
}

wxSize MainFrame::pageClientSize() {
  const wxSize measured = GetClientSize();
  if (measured.GetWidth() < 1 && measured.GetHeight() < 1) {
    if (g_lastGoodClientSize.GetWidth() >= 1 && g_lastGoodClientSize.GetHeight() >= 1) {
      return g_lastGoodClientSize;
    }
    const int dialog = engine_ ? engine_->getCurrentDialog() : -1;
    g_lastGoodClientSize =
        engine_ ? wxSize(engine_->getDialogWidth(dialog), engine_->getDialogHeight(dialog))
                : wxSize(0, 0);
    return g_lastGoodClientSize;
  }
  g_lastGoodClientSize = measured;
  return measured;
}

wxSize MainFrame::textExtent(const char* text) {
  if (!text) return wxSize(0, 0);
  wxClientDC dc(panel_);
  dc.SetFont(panel_->GetFont());
  return dc.GetTextExtent(wxString::FromUTF8(text));
}

void MainFrame::dropFields(bool sub) {
  std::vector<std::unique_ptr<DialogField>>& table = fields(sub);
  for (auto& field : table) {
    field->destroy();
    if (engineDepth_ > 0) droppedFields_.push_back(std::move(field));
  }
  table.clear();
}

void MainFrame::registerFieldCommand(int id, DialogField* field) {
  fieldCommands_.emplace_back(id, field);
}

PageButton* MainFrame::findButton(int id) {
  for (PageButton& button : mainButtons_) {
    if (button.id == id) return &button;
  }
  for (PageButton& button : subButtons_) {
    if (button.id == id) return &button;
  }
  return nullptr;
}

wxWindow* MainFrame::findElementWindow(const char* name) {
  if (!name) return nullptr;
  for (const PageElement& element : mainElements_) {
    if (element.window && TUtils::equalsIgnoreCase(element.name.c_str(), name)) {
      return element.window;
    }
  }
  for (const PageElement& element : subElements_) {
    if (element.window && TUtils::equalsIgnoreCase(element.name.c_str(), name)) {
      return element.window;
    }
  }
  for (const PageElement& element : retainedElements_) {
    if (TUtils::equalsIgnoreCase(element.name.c_str(), name)) return element.window;
  }
  return nullptr;
}

void MainFrame::restoreFocus(bool force) {
  // The page's default button is chosen even while the window is not active: Enter can come before
  // the window was ever activated (or on a page that came while another window was), and it must
  // press that button, not the page's first one. Only the focus waits for the window.
  const bool focus = force || IsActive();
  if (focus && shownAndEnabled(focusTarget_)) {
    focusTarget_->SetFocus();
    return;
  }
  for (std::vector<PageButton>* table : {&mainButtons_, &subButtons_}) {
    for (const PageButton& button : *table) {
      if (!(button.flags & kButtonDefault)) continue;
      defaultButtonId_ = button.id;
      if (shownAndEnabled(button.window)) {
        if (focus) button.window->SetFocus();
        return;
      }
    }
  }
  for (std::vector<PageButton>* table : {&mainButtons_, &subButtons_}) {
    for (const PageButton& button : *table) {
      if (button.flags & kButtonDefault) defaultButtonId_ = button.id;
      if (shownAndEnabled(button.window)) {
        if (focus) button.window->SetFocus();
        return;
      }
    }
  }
}

void MainFrame::requestDestroy() {
  if (destroyRequested_) return;
  destroyRequested_ = true;
  timer_.Stop();
  if (engineDepth_ > 0) {
    Hide();
    return;
  }
  destroyed_ = true;
  Destroy();
}

// --- Events ---

void MainFrame::onStart(wxCommandEvent&) {
  EngineScope scope(this);
  restoreFocus(true);
}

void MainFrame::onTimer(wxTimerEvent&) {
  if (destroyRequested_) return;
  {
    EngineScope scope(this);
    // A cancel request of the console control handler is taken up here, on the GUI thread.
    handleCancelRequest();
  }
  wxIdleEvent idle;
  onIdle(idle);
  // The tick does not yield: it runs from the main loop, which takes the events up anyway, and a
  // click taken up inside a yield here would start its page's work where the front end cannot
  // yield again (yields never nest), leaving the window undrawn and deaf to a cancel or the
  // session's end until that work was over.
}

void MainFrame::onActivate(wxActivateEvent& event) {
  event.Skip();
  if (!event.GetActive() || destroyRequested_) return;
  panel_->SetFocus();
  Refresh(true);
  Update();
}

void MainFrame::onIdle(wxIdleEvent& event) {
  event.Skip();
  if (!engine_ || destroyRequested_) return;
  if (!engine_->isAborted() && !engine_->isFinished()) {
    static wxStopWatch watch;
    if (watch.Time() < kIdleRefreshMs) return;
    watch.Start();
    EngineScope scope(this);
    frontEnd_->refreshDialog(engine_->getCurrentDialog(), engine_->getCurrentSubDialog(),
                             kUpdateControls, false);
    return;
  }
  requestDestroy();
}

void MainFrame::onButton(wxCommandEvent& event) {
  if (!engine_ || destroyRequested_ || pageChanging_) return;
  EngineScope scope(this);
  int id = event.GetId();
  if (id == kEnterCommandId) {
    if (textFocus_) {
      wxWindow* focused = wxWindow::FindFocus();
      if (focused && focused->GetParent())
        focused->GetParent()->NavigateIn(wxNavigationKeyEvent::IsForward);
      return;
    }
    id = defaultButtonId_;
  }
  const PageButton* button = findButton(id);
  if (!button || !button->window || !button->window->IsEnabled()) return;
  // The button's record may go with the page its action changes: copy what is needed.
  const unsigned flags = button->flags;
  const std::string action = button->action.str();
  const int shift = button->shift;
  wxWindow* window = button->window;
  const unsigned page = pagesLeft_;
  if (flags & kButtonAction) {
    engine_->doButtonAction(frontEnd_, action.c_str());
    // The action's programs keep the window alive: a page change taken up meanwhile took the
    // button's page with it (its window may be gone), and the rest of the command belonged to it.
    if (pagesLeft_ != page) return;
    if (!(flags & kButtonDialogShift) && !destroyRequested_) {
      focusTarget_ = window;
      frontEnd_->refreshDialog(engine_->getCurrentDialog(), engine_->getCurrentSubDialog(), 31,
                               true);
      restoreFocus(false);
    }
  }
  if ((flags & kButtonDialogShift) && !destroyRequested_) engine_->shiftDialog(frontEnd_, shift);
}

void MainFrame::onAltKey(wxCommandEvent&) {
  mnemonicToggle_ = !mnemonicToggle_;
  PageButton* button = findButton(defaultButtonId_);
  if (!button || !button->window) return;
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.SetEventObject(button->window);
  key.m_altDown = mnemonicToggle_;
  button->window->GetEventHandler()->AddPendingEvent(key);
}

void MainFrame::onCharHook(wxKeyEvent& event) {
  // The toolkit's accelerators cannot hold Alt alone: themed pages take it here.
  if (themed() && event.GetKeyCode() == WXK_ALT && !event.ControlDown() && !event.ShiftDown()) {
    wxCommandEvent command(wxEVT_MENU, kAltCommandId);
    command.SetEventObject(this);
    onAltKey(command);
  }
  event.Skip();
}

void MainFrame::onClose(wxCloseEvent& event) {
  if (destroyRequested_) return;
  // The question's modal loop runs the timer and the idle work: the window stays until the answer.
  EngineScope scope(this);
  // A run on its finish page or one that committed is not cancelled: the window ends it as it is,
  // without a question.
  const bool nothingToCancel = engine_ && engine_->hasNothingToCancel();
  if (event.CanVeto() && !nothingToCancel && frontEnd_ && frontEnd_->confirmCancel() == 0) return;
  // A confirmed close ends the run as cancelled (the engine does not ask again); a run that has
  // already ended, or has nothing left to cancel, stays as it is.
  if (engine_ && !engine_->isAborted() && !engine_->isFinished()) engine_->cancelConfirmed();
  requestDestroy();
}

void MainFrame::onNavigationKey(wxNavigationKeyEvent& event) {
  navigationForward_ = event.GetDirection();
  event.Skip();
}

void MainFrame::onFieldCommand(wxCommandEvent& event) {
  if (destroyRequested_) return;
  for (const auto& entry : fieldCommands_) {
    if (entry.first == event.GetId()) {
      EngineScope scope(this);
      entry.second->onCommand(event.GetId());
      return;
    }
  }
}
