// The page operations of the graphical front end: building a dialog's or sub-dialog's part of the
// page (buttons, elements, fields), refreshing it when variables change, showing its elements,
// keeping named elements across sub-dialogs, storing the fields and binding the progress page.
//
// A page has the main dialog's part and, for dialogs with sub-dialogs, the current sub-dialog's
// part; sub < 0 addresses the main part. Without a window (before it is built, or after it went)
// the operations do nothing.
#include <algorithm>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "engine/ButtonSpec.h"
#include "engine/ControlSpec.h"
#include "engine/FieldSpec.h"
#include "engine/Installer.h"
#include "tutils/AsciiChars.h"
#include "ui/gui/DialogField.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageIds.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/WxCustomProgressBar.h"
#include "ui/gui/WxGUI.h"

namespace {

// Rows of the fields when a page is built, and when a refresh lays them out again.
constexpr int kFieldsTop = 65;
constexpr int kFieldsRelayoutTop = 60;
constexpr int kFieldsLeft = 25;

// The label of a status element: a label itself, or the label that a Text element's panel holds.
wxStaticText* statusLabel(wxWindow* window) {
  // The casts also settle the null case: a window that was not found gives no label. Only the
  // panel's direct children are looked at, and the first label among them wins.
  if (auto* label = dynamic_cast<wxStaticText*>(window)) return label;
  if (auto* panel = dynamic_cast<wxPanel*>(window)) {
    for (wxWindow* child : panel->GetChildren()) {
      if (auto* label = dynamic_cast<wxStaticText*>(child)) return label;
    }
  }
  return nullptr;
}

}  // namespace

// Builds the main part of a page and returns -1 only without an engine; without a window it
// reports 0, so a run without one goes on. The client size is set before the building, because
// buildFields places right- and bottom-aligned fields from the page's size.
int WxGUI::showDialog(int dialog) {
  if (!engine_) return -1;
  if (!frame_) return 0;
  frame_->SetClientSize(scaled(engine_->getDialogWidth(dialog)),
                        scaled(engine_->getDialogHeight(dialog)));
  frame_->setFocusTarget(nullptr);
  // When showFailurePage has taken over the page, the three builds are skipped, but the
  // validation, the button states and the progress binding below still run.
  if (!showFailurePage(dialog)) {
    buildButtons(dialog, -1);
    buildElements(dialog, -1);
    buildFields(dialog, -1);
  }
  const bool valid = validateFields();
  int state = engine_->getRunState();
  // Invalid input replaces whatever state there was. Valid input only takes back kRunInvalidInput,
  // so a running or busy state survives the page being shown.
  if (!valid) {
    state = kRunInvalidInput;
  } else if (state == kRunInvalidInput) {
    state = kRunIdle;
  }
  engine_->setRunState(state);
  updateButtonsFromState(dialog, -1);
  bindProgressPage();
  // Ends the page change that leaveDialog or leaveSubDialog began.
  frame_->setPageChanging(false);
  frame_->holdInputUntilDrawn();
  // A page that its activation does not show (a registration, say) still takes Enter.
  frame_->restoreFocus(false);
  return 0;
}

// Does for the sub-dialog's part what showDialog does for the main part, but keeps the window's
// size and asks for no failure page. The validation covers both parts, so an invalid field of the
// main dialog also gives kRunInvalidInput here.
int WxGUI::showSubDialog(int dialog, int subDialog) {
  if (!engine_) return -1;
  if (!frame_) return 0;
  frame_->setFocusTarget(nullptr);
  buildButtons(dialog, subDialog);
  buildElements(dialog, subDialog);
  buildFields(dialog, subDialog);
  const bool valid = validateFields();
  int state = engine_->getRunState();
  if (!valid) {
    state = kRunInvalidInput;
  } else if (state == kRunInvalidInput) {
    state = kRunIdle;
  }
  engine_->setRunState(state);
  updateButtonsFromState(dialog, subDialog);
  bindProgressPage();
  frame_->setPageChanging(false);
  frame_->holdInputUntilDrawn();
  frame_->restoreFocus(false);
  return 0;
}

void WxGUI::buildButtons(int dialog, int sub) {
  if (!frame_ || !engine_) return;
  std::vector<PageButton>& table = frame_->buttons(sub >= 0);
  for (const PageButton& button : table) {
    if (!button.window) continue;
    // The old button disappears at once but is deleted later, when the application is idle: the
    // page may be rebuilt from that button's own click, and its handler must not return into a
    // deleted window.
    button.window->Hide();
    wxTheApp->ScheduleForDestruction(button.window);
  }
  table.clear();
  int id = sub >= 0 ? kFirstSubButtonId : kFirstMainButtonId;
  const int count = engine_->getButtonCount(dialog, sub);
  for (int j = 0; j < count; ++j) {
    const ButtonSpec* spec = engine_->getButton(dialog, j, sub);
    if (!spec) continue;
    PageButton button = frame_->buildButton(*spec, id);
    // A button without a condition keeps the visibility that buildButton gave it.
    if (button.window && !button.condition.empty()) {
      button.window->Show(engine_->evaluateCondition(button.condition.c_str()) != 0);
    }
    table.push_back(button);
  }
  // Comes after the loop so that the table already holds the new buttons.
  if (frame_->themed()) frame_->updateAccelerators();
}

void WxGUI::buildElements(int dialog, int sub) {
  if (!frame_ || !engine_) return;
  // The lines the page's list has not shown yet are its own: they never reach the next page's.
  flushLogList();
  std::vector<PageElement>& table = frame_->elements(sub >= 0);
  for (const PageElement& element : table) {
    // An element can be without a window: updateElementVisibility and showElements create a
    // picture's window only when it is needed.
    if (element.window) element.window->Destroy();
  }
  table.clear();
  // The progress controls may have been among the destroyed windows.
  bindProgressPage();
  if (sub < 0) {
    int id = kFirstMainElementId;
    const int count = engine_->getControlCount(dialog, -1);
    for (int i = 0; i < count; ++i) {
      const ControlSpec* control = engine_->getControl(dialog, i, -1);
      if (control) table.push_back(frame_->buildElement(*control, id));
    }
    return;
  }
  // The retained elements join the sub-dialog's part first; a control of the same name only gives
  // them its condition and geometry.
  int id = kFirstSubElementId;
  std::vector<PageElement>& retained = frame_->retainedElements();
  for (const PageElement& element : retained) {
    table.push_back(element);
    // New elements must not reuse the id of a retained one, so the counter moves past the highest.
    // If the retained ids are kFirstSubElementId + 1 and + 4, the counter goes on at + 5.
    if (id < element.id + 1) id = element.id + 1;
  }
  // The retained elements are the first entries of the table, and this count limits the name
  // search to them. Two new controls of the same name are therefore never merged with each other.
  const size_t merged = retained.size();
  retained.clear();
  const int count = engine_->getControlCount(dialog, sub);
  for (int i = 0; i < count; ++i) {
    const ControlSpec* control = engine_->getControl(dialog, i, sub);
    if (!control) continue;
    // Points into the table, whose storage a push_back may move, so it is found anew for each
    // control and not used after the table grows.
    PageElement* kept = nullptr;
    for (size_t k = 0; k < merged && !kept; ++k) {
      if (TUtils::equalsIgnoreCase(table[k].name.c_str(), control->name.c_str())) kept = &table[k];
    }
    if (kept) {
      kept->condition = control->condition;
      frame_->placeElement(*kept, *control);
    } else {
      table.push_back(frame_->buildElement(*control, id));
    }
  }
}

// Replaces one part's fields. A record's position comes from its own coordinates and alignment, or
// from the default column and the row as it stands.
void WxGUI::buildFields(int dialog, int sub) {
  if (!frame_ || !engine_) return;
  frame_->dropFields(sub >= 0);
  frame_->fieldCommands().clear();
  auto& table = frame_->fields(sub >= 0);
  int y = scaled(kFieldsTop);
  int id = kFirstFieldId;
  const wxSize client = frame_->pageClientSize();
  const int count =
      engine_->getFieldCount(engine_->getCurrentDialog(), engine_->getCurrentSubDialog());
  for (int i = 0; i < count; ++i) {
    const FieldSpec* record = engine_->getField(dialog, i, sub);
    if (!record) continue;
    // A y of -1 leaves the row as it stands, which is scaled(65) at the start. A bottom-aligned y
    // counts upwards from the lower edge: with a client height of 400, no scaling and a y of 50,
    // the row is 350.
    if (record->y != -1) {
      y = record->vAlign == kAlignBottom ? client.GetHeight() - scaled(record->y)
                                         : scaled(record->y);
    }
    const bool visible = engine_->evaluateCondition(record->condition.c_str()) != 0;
    int x;
    // Unlike the row, the column is worked out afresh for each field. A right-aligned x is the
    // distance of the left position from the right edge: 120 in a client width of 600 gives 480
    // without scaling.
    if (record->x == -1) {
      x = scaled(kFieldsLeft);
    } else if (record->hAlign == kAlignRight) {
      x = client.GetWidth() - scaled(record->x);
    } else {
      x = scaled(record->x);
    }
    FieldSpec copy(*record);
    std::unique_ptr<DialogField> field = frame_->createField(copy, x, y, id, i, visible);
    // A record that yields no field leaves no gap in the table, so a position in the table need
    // not equal the record's index i.
    if (field) table.push_back(std::move(field));
  }
}

// Goes through the fields of both parts without stopping at the first invalid one, because each
// validation variable has to be set to "1" or "0" for conditions that read it. Without a window or
// without fields the answer is true.
bool WxGUI::validateFields() {
  if (!frame_ || !engine_) return true;
  bool all = true;
  for (bool sub : {false, true}) {
    for (auto& field : frame_->fields(sub)) {
      const bool valid = field->validate();
      if (!field->spec().validationVariable.empty()) {
        engine_->setVariable(field->spec().validationVariable.c_str(), valid ? "1" : "0");
      }
      if (!valid) all = false;
    }
  }
  return all;
}

// Gives the fields of one part their rows again, in table order. A spec whose y is not above 0
// uses the row as it stands, so the order of the table matters.
void WxGUI::layoutFields(bool sub) {
  const wxSize client = frame_->pageClientSize();
  int y = scaled(kFieldsRelayoutTop);
  for (auto& field : frame_->fields(sub)) {
    const FieldSpec& spec = field->spec();
    if (spec.y > 0) {
      y = spec.vAlign == kAlignBottom ? client.GetHeight() - scaled(spec.y) : scaled(spec.y);
    }
    field->layout(y);
  }
}

// Brings the page up to date after variables changed. The dynamic triggers run first, so the
// conditions evaluated below see what they set. With updateFlags 0 there are still the triggers,
// the validation and the button states, but no repaint.
int WxGUI::refreshDialog(int dialog, int subDialog, int updateFlags, bool focusDefault) {
  if (!engine_ || !frame_) return 0;
  const int state = engine_->getRunState();
  // Takes back an earlier kRunInvalidInput as well; the validation below sets it again if a field
  // is still invalid. A running step or a busy engine keeps its state.
  if (state != kRunStepRunning && state != kRunBusy) engine_->setRunState(kRunIdle);
  engine_->runTriggers(this, kTriggerDynamic, dialog, subDialog);
  // The triggers are given this object and may have closed the window, so the frame is tested
  // again before it is used. The same holds after refreshTaskStates.
  if (!frame_) return 0;
  // Storing has to come before reloadFields, which loads the values again and would otherwise
  // discard input that is not stored yet.
  if (updateFlags & kUpdateFields) {
    if (subDialog < 0) {
      storeDialogFields(dialog);
    } else {
      storeSubDialogFields(dialog, subDialog);
    }
    layoutFields(subDialog >= 0);
    reloadFields(dialog, subDialog);
  }
  if (!validateFields()) engine_->setRunState(kRunInvalidInput);
  if (updateFlags & kUpdateTasks) engine_->refreshTaskStates(this);
  if (!frame_) return 0;
  if (updateFlags & kUpdateControls) updateElementVisibility();
  if (updateFlags & kUpdateButtons) {
    // Both parts are refreshed whichever one was asked for, since the main dialog's buttons stay
    // beside a sub-dialog's. An empty condition leaves that property of the button as it is.
    for (bool sub : {false, true}) {
      for (const PageButton& button : frame_->buttons(sub)) {
        if (!button.window) continue;
        if (!button.condition.empty()) {
          button.window->Show(engine_->evaluateCondition(button.condition.c_str()) != 0);
        }
        if (!button.enableCondition.empty()) {
          button.window->Enable(engine_->evaluateCondition(button.enableCondition.c_str()) != 0);
        }
      }
    }
  }
  // Follows the validation and the conditions, so it works from the run state this refresh arrived
  // at.
  updateButtonsFromState(dialog, subDialog);
  if (focusDefault) frame_->restoreFocus(false);
  if (updateFlags != 0) frame_->Refresh(true);
  return 0;
}

// The main part is always reloaded, the sub-dialog's part only when there is a sub-dialog.
int WxGUI::reloadFields(int, int subDialog) {
  if (!engine_ || !frame_) return 0;
  for (bool sub : {false, true}) {
    if (sub && subDialog < 0) break;
    for (auto& field : frame_->fields(sub)) {
      field->loadValue();
      const FieldSpec& spec = field->spec();
      // Radio buttons are left out, so their enable condition is not applied by this loop.
      if (!spec.enable.empty() && spec.type != kFieldRadioButtons) {
        field->enable(engine_->evaluateCondition(spec.enable.c_str()) != 0);
      }
    }
  }
  return 0;
}

// Applies the conditions of both parts. Elements without a condition are not touched, so one that
// showElements hid stays hidden.
int WxGUI::updateElementVisibility() {
  if (!engine_ || !frame_) return 0;
  for (bool sub : {false, true}) {
    for (PageElement& element : frame_->elements(sub)) {
      if (element.condition.empty()) continue;
      if (engine_->evaluateCondition(element.condition.c_str())) {
        // A picture's window is created the first time its condition holds; createPictureWindow
        // stores it in the element, which is why the loop takes a modifiable reference.
        if (!element.window && element.isPicture()) frame_->createPictureWindow(element);
        if (element.window) element.window->Show();
      } else if (element.window) {
        element.window->Hide();
      }
    }
  }
  return 0;
}

// Shows or hides one part of the page. When hiding, conditions are not evaluated: conditional
// elements go through the last branch and the others through Show(false).
void WxGUI::showElements(int, int subDialog, bool show) {
  if (!engine_ || !frame_) return;
  for (PageElement& element : frame_->elements(subDialog >= 0)) {
    if (element.condition.empty() ||
        (show && engine_->evaluateCondition(element.condition.c_str()))) {
      if (!element.window && element.isPicture()) frame_->createPictureWindow(element);
      if (element.window) element.window->Show(show);
    } else if (element.window) {
      element.window->Hide();
    }
  }
  frame_->restoreFocus(false);
  frame_->Refresh();
  // Paints at once instead of at the next paint event, so the change is visible even if the caller
  // goes on working.
  frame_->Update();
}

// Stores the main part's fields and prepares the page for its successor. The windows stay until
// the next build replaces them.
int WxGUI::leaveDialog(int) {
  if (!engine_) return -1;
  if (!frame_) return 0;
  for (auto& field : frame_->fields(false)) field->storeValue();
  // Must come before the pending events are processed: a command still in the queue then finds no
  // field to run.
  frame_->fieldCommands().clear();
  frame_->setPageChanging(true);
  wxTheApp->ProcessPendingEvents();
  // One of the events just processed may have closed the window.
  if (frame_) frame_->resetPageState();
  return 0;
}

// Stores only the sub-dialog's fields and otherwise follows the order of leaveDialog. Removing the
// part is left to closeSubDialog.
int WxGUI::leaveSubDialog(int, int) {
  if (!engine_) return -1;
  if (!frame_) return 0;
  for (auto& field : frame_->fields(true)) field->storeValue();
  frame_->fieldCommands().clear();
  frame_->setPageChanging(true);
  wxTheApp->ProcessPendingEvents();
  if (frame_) frame_->resetPageState();
  return 0;
}

int WxGUI::storeDialogFields(int) {
  if (!engine_) return -1;
  if (!frame_) return 0;
  for (auto& field : frame_->fields(false)) field->storeValue();
  return 0;
}

// A negative sub-dialog addresses the main part, so this call can be used for either.
int WxGUI::storeSubDialogFields(int dialog, int subDialog) {
  if (!engine_) return -1;
  if (subDialog < 0) return storeDialogFields(dialog);
  if (!frame_) return 0;
  for (auto& field : frame_->fields(true)) field->storeValue();
  return 0;
}

// Removes the sub-dialog's part. Elements that are to survive must have been moved out by
// retainElement before, because every element still in the table loses its window here.
int WxGUI::closeSubDialog() {
  if (!frame_) return 0;
  flushLogList();
  for (const PageElement& element : frame_->elements(true)) {
    if (element.window) element.window->Destroy();
  }
  frame_->elements(true).clear();
  // The End triggers that follow may report: the progress controls may have been destroyed.
  bindProgressPage();
  for (const PageButton& button : frame_->buttons(true)) {
    if (!button.window) continue;
    button.window->Hide();
    wxTheApp->ScheduleForDestruction(button.window);
  }
  frame_->buttons(true).clear();
  // The commands of the fields go with them: a command of their id must reach no deleted field.
  auto& commands = frame_->fieldCommands();
  for (auto& field : frame_->fields(true)) {
    DialogField* gone = field.get();
    commands.erase(std::remove_if(commands.begin(), commands.end(),
                                  [gone](const auto& entry) { return entry.second == gone; }),
                   commands.end());
  }
  frame_->dropFields(true);
  return 0;
}

// Moves the elements of that name from the sub-dialog's table to the retained list, without
// touching their windows; the next buildElements for a sub-dialog takes them up.
int WxGUI::retainElement(const char* name) {
  if (!frame_ || !name) return 0;
  std::vector<PageElement>& sub = frame_->elements(true);
  for (size_t i = 0; i < sub.size();) {
    if (!TUtils::equalsIgnoreCase(sub[i].name.c_str(), name)) {
      ++i;
      continue;
    }
    frame_->retainedElements().push_back(sub[i]);
    // The last entry fills the gap, so the index stays where it is and that entry is tested next.
    // Retaining A from A, B, A, C gives C, B, A and then C, B; the table's order is not kept.
    sub[i] = sub.back();
    sub.pop_back();
  }
  return 0;
}

// Sets the buttons flagged kButtonDisableable to the given state. An enable condition is applied
// afterwards and has the last word, even when enable is false.
int WxGUI::enableButtons(bool enable) {
  if (!frame_ || !engine_) return 0;
  for (bool sub : {false, true}) {
    for (const PageButton& button : frame_->buttons(sub)) {
      if (!button.window) continue;
      if (button.flags & kButtonDisableable) button.window->Enable(enable);
      if (!button.enableCondition.empty()) {
        button.window->Enable(engine_->evaluateCondition(button.enableCondition.c_str()) != 0);
      }
    }
  }
  return 0;
}

// Finds the progress controls of the current page by name. All pointers are cleared first, so none
// keeps pointing at a destroyed window; whatever is missing or of another type stays null. It must
// therefore run after each step that builds or destroys elements.
void WxGUI::bindProgressPage() {
  fileListControl_ = nullptr;
  statusControl_ = nullptr;
  currentGauge_ = nullptr;
  currentBar_ = nullptr;
  overallGauge_ = nullptr;
  overallBar_ = nullptr;
  if (!frame_) return;
  fileListControl_ = dynamic_cast<wxTextCtrl*>(frame_->findElementWindow("Destfilelist"));
  // The page the list belongs to, as the tests read it (TestListDump.h).
  if (fileListControl_ && engine_) {
    const int dialog = engine_->getCurrentDialog();
    const int sub = engine_->getCurrentSubDialog();
    const DialogSpec* page = engine_->getDialog(dialog, -1);
    const DialogSpec* part = sub >= 0 ? engine_->getDialog(dialog, sub) : nullptr;
    // A page named "Setup" with a sub-dialog "Copy" gives "Setup Copy". On a page without the list
    // the previous text stays.
    listPage_ =
        (page ? page->name.str() : std::string()) + (part ? " " + part->name.str() : std::string());
  }
  // A Text element's window is the panel that holds its label: the label shows the status.
  statusControl_ = statusLabel(frame_->findElementWindow("Destination"));
  wxWindow* current = frame_->findElementWindow("Current");
  wxWindow* overall = frame_->findElementWindow("Overall");
  // Only one pair is bound, by theme; the other pair stays null.
  if (frame_->themed()) {
    currentBar_ = dynamic_cast<wxCustomProgressBar*>(current);
    overallBar_ = dynamic_cast<wxCustomProgressBar*>(overall);
  } else {
    currentGauge_ = dynamic_cast<wxGauge*>(current);
    overallGauge_ = dynamic_cast<wxGauge*>(overall);
  }
}
