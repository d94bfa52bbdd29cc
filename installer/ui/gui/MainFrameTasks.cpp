// The task list of a page (element kind TaskLB): one row per shown task of the current dialog, with
// the icon and text colour of its state; the engine steps the states through setTaskState.
//
// The five state icons come from the payload ("icon_not_started", "icon_current",
// "icon_good_finish", "icon_bad_finish", "icon_inactive"); when any of them has no data the frame
// has none and the list shows texts only. An icon whose data does not decode shows as no icon:
// its place in the image list is filled with the list's background, so the other states keep
// their icons.
//
// The user cannot select or scroll the list with the mouse, and Tab passes over it.
#include <cstdlib>
#include <string>

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "engine/ControlSpec.h"
#include "engine/Installer.h"
#include "engine/TaskSpec.h"
#include "tutils/AsciiChars.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/WxColour.h"
#include "ui/images/DecodeImageBlob.h"

namespace {

const char* const kTaskIconAliases[kTaskIconCount] = {
    "icon_not_started", "icon_current", "icon_good_finish", "icon_bad_finish", "icon_inactive"};

// The icon as an opaque bitmap of exactly width × height over the background: each channel
// becomes int(pixel × t + background × (1 − t)) with t = alpha / 255 (1 without alpha). A smaller
// picture sits at the top left; the rest, and the whole of an invalid picture, is background.
wxBitmap opaqueIcon(const wxImage& icon, const wxColour& background, int width, int height) {
  wxImage out(width, height);
  out.SetRGB(wxRect(0, 0, width, height), background.Red(), background.Green(), background.Blue());
  if (icon.IsOk()) {
    const int w = std::min(width, icon.GetWidth());
    const int h = std::min(height, icon.GetHeight());
    const bool alpha = icon.HasAlpha();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double t = alpha ? icon.GetAlpha(x, y) / 255.0 : 1.0;
        auto blend = [t](unsigned char pixel, unsigned char back) {
          return static_cast<unsigned char>(static_cast<int>(pixel * t + back * (1 - t)));
        };
        out.SetRGB(x, y, blend(icon.GetRed(x, y), background.Red()),
                   blend(icon.GetGreen(x, y), background.Green()),
                   blend(icon.GetBlue(x, y), background.Blue()));
      }
    }
  }
  return wxBitmap(out);
}

// A key and value of a task list's Details: key = the text before the last '=', value = the
// decimal number after the first '=' (0 when there is none).
void readDetail(const std::string& piece, std::string* key, int* value) {
  const size_t last = piece.rfind('=');
  const size_t first = piece.find('=');
  *key = last == std::string::npos ? piece : piece.substr(0, last);
  *value = first == std::string::npos ? 0 : std::atoi(piece.c_str() + first + 1);
}

bool holdsOrEmpty(InstallExchangeInfo* engine, const char* condition) {
  return !condition || !*condition || engine->evaluateCondition(condition) != 0;
}

}  // namespace

void MainFrame::loadTaskIcons() {
  taskIcons_.clear();
  std::vector<wxImage> icons;
  for (const char* alias : kTaskIconAliases) {
    int size = 0;
    TUtils::RefBuffer<unsigned char> data = loadIconData(alias, &size);
    if (!data.data || size <= 0) return;
    icons.push_back(decodeImageBlob(data.data, size));
  }
  taskIcons_ = std::move(icons);
}

wxImageList* MainFrame::makeTaskImageList(const wxColour& background, int width, int height) {
  if (taskIcons_.empty()) return nullptr;
  const wxImage& first = taskIcons_[0];
  const int iconWidth = width >= 1 ? scaled(width) : first.GetWidth();
  const int iconHeight = height >= 1 ? scaled(height) : first.GetHeight();
  if (iconWidth < 1 || iconHeight < 1) return nullptr;
  auto* list = new wxImageList(iconWidth, iconHeight, false, kTaskIconCount);
  for (const wxImage& icon : taskIcons_) {
    list->Add(
        opaqueIcon(scaleImage(icon, iconWidth, iconHeight), background, iconWidth, iconHeight));
  }
  return list;
}

wxColour MainFrame::taskTextColour(int state) {
  if (themed()) {
    const int colour =
        engine_->getThemeColour(state == kTaskDisabled ? kSlotInactiveText : kSlotActiveText);
    return colour == kColourNone ? *wxWHITE : colourFromBgr(colour);
  }
  return wxSystemSettings::GetColour(state == kTaskDisabled ? wxSYS_COLOUR_GRAYTEXT
                                                            : wxSYS_COLOUR_WINDOWTEXT);
}

int MainFrame::fillTaskRows() {
  if (!engine_) return static_cast<int>(taskRows_.size());
  const int dialog = engine_->getCurrentDialog();
  const int count = engine_->getTaskCount(dialog);
  for (int i = 0; i < count; ++i) {
    const TaskSpec* task = engine_->getTask(dialog, i);
    if (!task || !holdsOrEmpty(engine_, task->showCondition.c_str())) continue;
    TaskRow row;
    row.name = task->name;
    row.label = task->unreachedLabel.empty() ? task->currentLabel : task->unreachedLabel;
    row.state = holdsOrEmpty(engine_, task->enableCondition.c_str()) ? task->state : kTaskDisabled;
    taskRows_.push_back(row);
  }
  return static_cast<int>(taskRows_.size());
}

wxWindow* MainFrame::createTaskList(const PageElement& element, const ControlSpec& control) {
  auto* list = new wxListCtrl(panel_, element.id, wxPoint(element.x, element.y),
                              wxSize(element.w, element.h),
                              wxLC_REPORT | wxLC_ALIGN_LEFT | wxLC_NO_HEADER | wxBORDER_NONE,
                              wxDefaultValidator, "listCtrl");
  // The list draws and takes input in an inner window of its own: the events are bound there.
  std::vector<wxWindow*> targets{list};
  for (wxWindow* child : list->GetChildren()) targets.push_back(child);
  for (wxWindow* target : targets) {
    target->Bind(wxEVT_SET_FOCUS, &MainFrame::onTaskListFocus, this);
    for (wxEventType type :
         {wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL, wxEVT_LEFT_DOWN,
          wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK, wxEVT_RIGHT_UP,
          wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK, wxEVT_MIDDLE_UP}) {
      target->Bind(type, &MainFrame::swallowEvent, this);
    }
  }
  if (control.backgroundColour != kColourNone) {
    list->SetBackgroundColour(colourFromBgr(control.backgroundColour));
  }
  fillTaskRows();

  int iconWidth = 0;
  int iconHeight = 0;
  std::string piece;
  const std::string details = control.details.str() + ";";
  for (char c : details) {
    if (c != ';') {
      piece += c;
      continue;
    }
    std::string key;
    int value = 0;
    readDetail(piece, &key, &value);
    if (key == "size") {
      iconWidth = iconHeight = value;
    } else if (key == "width") {
      iconWidth = value;
    } else if (key == "height") {
      iconHeight = value;
    }
    piece.clear();
  }
  const wxColour background = themed() && control.backgroundColour != kColourNone
                                  ? colourFromBgr(control.backgroundColour)
                                  : panel_->GetBackgroundColour();
  if (wxImageList* images = makeTaskImageList(background, iconWidth, iconHeight)) {
    list->AssignImageList(images, wxIMAGE_LIST_SMALL);
  }

  list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, -1);
  list->SetColumnWidth(0, element.w - 1);
  for (size_t i = 0; i < taskRows_.size(); ++i) {
    const TaskRow& row = taskRows_[i];
    wxListItem item;
    item.SetId(static_cast<long>(i));
    item.SetColumn(0);
    item.SetWidth(element.w - 1);
    item.SetImage(row.state);
    item.SetText(wxString::FromUTF8(row.label.c_str()));
    item.SetTextColour(taskTextColour(row.state));
    list->InsertItem(item);
  }
  list->Show();
  list->Update();
  list->Refresh();
  return list;
}

void MainFrame::setTaskState(const char* name, const char* label, int state) {
  auto* list = dynamic_cast<wxListCtrl*>(findElementWindow("TaskList"));
  if (!list || !name) return;
  for (size_t i = 0; i < taskRows_.size(); ++i) {
    TaskRow& row = taskRows_[i];
    if (!TUtils::equalsIgnoreCase(row.name.c_str(), name)) continue;
    row.state = state;
    const long item = static_cast<long>(i);
    if (item >= list->GetItemCount()) continue;
    list->SetItemColumnImage(item, 0, state);
    list->SetItemText(item, wxString::FromUTF8(label ? label : ""));
    list->SetItemTextColour(item, taskTextColour(state));
  }
}

void MainFrame::onTaskListFocus(wxFocusEvent& event) {
  // Tab and Shift+Tab pass over the list, in the direction of the last navigation. (The C++ cast:
  // the focus may move while a list is being destroyed, when it is no longer a list.) A page where
  // nothing else takes the focus (a step without buttons, say) leaves it on the list: navigating
  // there would only bring the focus back to the list, and again, without end.
  if (passingTaskListFocus_) return;
  for (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()); window;
       window = window->GetParent()) {
    if (dynamic_cast<wxListCtrl*>(window)) {
      wxWindow* parent = window->GetParent();
      if (parent && takesFocusBesides(parent, window)) {
        passingTaskListFocus_ = true;
        parent->NavigateIn(navigationForward_ ? wxNavigationKeyEvent::IsForward
                                              : wxNavigationKeyEvent::IsBackward);
        passingTaskListFocus_ = false;
      }
      return;
    }
  }
}

bool MainFrame::takesFocusBesides(wxWindow* parent, wxWindow* list) {
  for (wxWindow* child : parent->GetChildren()) {
    if (child == list || dynamic_cast<wxListCtrl*>(child)) continue;
    if (child->IsShown() && child->IsEnabled() && child->CanAcceptFocusFromKeyboard()) return true;
  }
  return false;
}

void MainFrame::swallowEvent(wxEvent&) {}
