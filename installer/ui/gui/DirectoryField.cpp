#include "ui/gui/DirectoryField.h"

#include <algorithm>
#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "engine/ColourTheme.h"
#include "engine/InstallExchangeInfo.h"
#include "plat/Paths.h"
#include "tutils/FolderFault.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"
#include "ui/gui/CreateStaticText.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/WxDialogButton.h"

namespace WxFields {

namespace {

bool chooseWithDirDialog(wxWindow* parent, const std::string& start, std::string* chosen) {
  wxDirDialog dialog(parent, "Select a directory", wxString(), wxDD_DEFAULT_STYLE,
                     wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
  dialog.SetPath(wxString::FromUTF8(start));
  if (dialog.ShowModal() != wxID_OK) return false;
  *chosen = dialog.GetPath().utf8_string();
  return true;
}

DirectoryField::FolderChooser g_chooser = chooseWithDirDialog;

}  // namespace

std::string cleanedPath(const std::string& text) {
  std::string path = text;
  TUtils::cleanPath(&path[0]);
  path.resize(std::strlen(path.c_str()));
  return path;
}

void DirectoryField::setFolderChooser(FolderChooser chooser) {
  g_chooser = chooser ? chooser : chooseWithDirDialog;
}

DirectoryField::DirectoryField(int index, const FieldSpec& spec, int spacing)
    : DialogField(index, spec, spacing) {}

void DirectoryField::create(int x, int& y, int& id, bool show) {
  if (!page_) return;
  // One byte more than a path holds, so that a value that does not fit shows as such.
  std::string value;
  readVariable(TUtils::kPathBufferSize + 4, &value);
  value = cleanedPath(value);
  shown_ = show;
  const int w = spec_.width;
  const int labelWidth = w / 3;
  const int buttonWidth = static_cast<int>(30 * pageScale());
  const int boxWidth = (2 * w) / 3 - 2 * spacing_ - buttonWidth;
  wxPanel* panel = page_->panel();

  box_ = new wxTextCtrl(panel, id, wxString::FromUTF8(value), wxPoint(x + labelWidth + spacing_, y),
                        wxSize(boxWidth, -1), 0, wxDefaultValidator, "text");
  box_->Bind(wxEVT_TEXT, &DirectoryField::onTextChanged, this);
  box_->Bind(wxEVT_SET_FOCUS, &DirectoryField::onTextFocusGained, this);
  box_->Bind(wxEVT_KILL_FOCUS, &DirectoryField::onTextFocusLost, this);
  box_->Show(show);
  ++id;
  tooLong_ = static_cast<int>(value.size()) > kFieldTextMax;

  const int boxHeight = box_->GetSize().GetHeight();
  const int offset = std::max(boxHeight - page_->lineHeight(), 0) / 2;
  const bool theme = themed();
  const int inactive = themeColour(kSlotInactiveText);
  label_ = createStaticText(theme, panel, id, wxString::FromUTF8(spec_.label.c_str()),
                            wxPoint(x, y + offset), wxSize(labelWidth, -1), 0, inactive);
  const wxString tip = labelToolTip();
  if (!tip.empty()) label_->SetToolTip(tip);
  label_->Show(show);
  ++id;

  const wxPoint buttonAt(x + w - buttonWidth, y);
  const wxSize buttonSize(buttonWidth, boxHeight);
  if (theme) {
    const int active[2] = {themeColour(kSlotActiveButtonsBackground),
                           themeColour(kSlotActiveButtonsText)};
    button_ = new wxDialogButton(panel, id, "...", buttonAt, buttonSize, inactive, active,
                                 wxTAB_TRAVERSAL);
  } else {
    button_ = new wxButton(panel, id, "...", buttonAt, buttonSize, 0, wxDefaultValidator, "button");
  }
  button_->Show(show);
  const int buttonId = id;
  ++id;

  // The line that names a folder that cannot be used, under the box and the button.
  fault_ = createStaticText(theme, panel, wxID_ANY, wxString(),
                            wxPoint(x + labelWidth + spacing_, y + boxHeight + spacing_ / 4),
                            wxSize(w - labelWidth - spacing_, -1), wxST_NO_AUTORESIZE, inactive);
  fault_->Hide();

  setOwnForeground(button_, theme, spec_.buttonColours.foreground);
  setOwnBackground(button_, theme, spec_.buttonColours.background);
  setOwnForeground(label_, theme, spec_.labelColours.foreground);
  applyBoxColours();
  height_ = std::max(label_->GetSize().GetHeight(), boxHeight) + spacing_ * 3 / 2;
  if (show) y += height_;
  page_->registerFieldCommand(buttonId, this);
}

std::string DirectoryField::cleanedBoxText() const {
  return box_ ? cleanedPath(box_->GetValue().utf8_string()) : std::string();
}

void DirectoryField::onCommand(int) {
  if (!page_ || !box_ || !button_) return;
  page_->setFocusTarget(button_);
  const std::string start = plat::toHostPath(cleanedBoxText());
  std::string chosen;
  if (!g_chooser(page_->panel(), start, &chosen)) return;
  // The chooser's modal loop takes up the window's events: a page change meanwhile took this
  // field's controls with its page, and the folder belongs to no page any more.
  if (!box_) return;
  const std::string path = plat::toWindowsPath(chosen);
  // A path that does not fit is not stored: the box shows it and the field is invalid.
  InstallExchangeInfo* e = engine();
  if (e && static_cast<int>(path.size()) <= kFieldTextMax) {
    e->setVariable(spec_.variable.c_str(), path.c_str());
  }
  box_->SetValue(wxString::FromUTF8(path));
}

void DirectoryField::onTextChanged(wxCommandEvent&) {
  InstallExchangeInfo* e = engine();
  // A window that goes at the next idle time runs no more engine work (its yield would free it).
  if (!page_ || !e || !shown_ || !box_ || page_->destroyRequested()) return;
  // The refresh runs the engine, which may take up a page change that drops this field: the field
  // (and the window) stay until the handler has returned.
  MainFrame::EngineScope scope(page_);
  inChange_ = true;
  const std::string now = cleanedBoxText();
  const bool wasTooLong = tooLong_;
  tooLong_ = static_cast<int>(now.size()) > kFieldTextMax;
  if (tooLong_) {
    // The variable keeps its last path; the page learns that the field became invalid.
    if (!wasTooLong) refreshAfterChange(static_cast<int>(kUpdateFields), 0);
    inChange_ = false;
    return;
  }
  std::string old;
  const bool read = readVariable(TUtils::kPathBufferSize, &old) != -1;
  const bool emptinessChanged = read && now != old && (now.empty() || old.empty());
  // A folder that became usable, or stopped being so, changes the page's validity.
  const bool fullnessChanged =
      read && TUtils::folderFault(now).empty() != TUtils::folderFault(cleanedPath(old)).empty();
  e->setVariable(spec_.variable.c_str(), now.c_str());
  refreshAfterChange(
      emptinessChanged || fullnessChanged || wasTooLong ? static_cast<int>(kUpdateFields) : 0, 0);
  // The line under the box follows every change (a page change may have dropped the field).
  if (box_) applyBoxColours();
  inChange_ = false;
}

void DirectoryField::loadValue() {
  if (!engine() || !shown_ || inChange_ || !box_) return;
  std::string value;
  if (readVariable(TUtils::kPathBufferSize + 4, &value) == -1) return;
  value = cleanedPath(value);
  tooLong_ = static_cast<int>(value.size()) > kFieldTextMax;
  box_->ChangeValue(wxString::FromUTF8(value));
}

void DirectoryField::storeValue() {
  InstallExchangeInfo* e = engine();
  if (!e || !shown_ || !box_ || !box_->IsModified()) return;
  box_->DiscardEdits();
  const std::string path = cleanedBoxText();
  tooLong_ = static_cast<int>(path.size()) > kFieldTextMax;
  if (!tooLong_) e->setVariable(spec_.variable.c_str(), path.c_str());
}

bool DirectoryField::validate() {
  if (!shown_ || !enabled_) return true;
  // A folder without its drive (or network name) would land relative to the current folder; one
  // whose names the file system or the run's journal cannot hold would fail half way.
  const std::string path = cleanedBoxText();
  return TUtils::folderFault(path).empty() && static_cast<int>(path.size()) <= kFieldTextMax;
}

std::string DirectoryField::faultText() const {
  if (!shown_ || !enabled_) return std::string();
  const std::string path = cleanedBoxText();
  if (path.empty()) return std::string();
  if (static_cast<int>(path.size()) > kFieldTextMax) {
    return "The folder is longer than " + std::to_string(kFieldTextMax) + " bytes.";
  }
  const std::string fault = TUtils::folderFault(path);
  if (fault.empty()) return std::string();
  return "The folder \"" + TUtils::visibleText(path) + "\" " + fault + ".";
}

void DirectoryField::applyBoxColours() {
  setStateColours(box_, themed(), validate(), spec_.inputColours, spec_.invalidColours);
  if (!fault_) return;
  const std::string fault = faultText();
  fault_->SetLabel(wxString::FromUTF8(fault));
  fault_->SetToolTip(wxString::FromUTF8(fault));
  fault_->Show(!fault.empty());
  if (!fault.empty()) fault_->Raise();
}

void DirectoryField::layout(int& y) {
  if (!label_ || !box_ || !button_) return;
  InstallExchangeInfo* e = engine();
  if (!e || !e->evaluateCondition(spec_.condition.c_str())) {
    shown_ = false;
    label_->Hide();
    box_->Hide();
    button_->Hide();
    if (fault_) fault_->Hide();
    return;
  }
  shown_ = true;
  const int row = layoutRow(y);
  const int offset = std::max(box_->GetSize().GetHeight() - page_->lineHeight(), 0) / 2;
  label_->Move(label_->GetPosition().x, row + offset);
  box_->Move(box_->GetPosition().x, row);
  button_->Move(button_->GetPosition().x, row);
  if (fault_) {
    fault_->Move(fault_->GetPosition().x, row + box_->GetSize().GetHeight() + spacing_ / 4);
  }
  label_->Show();
  box_->Show();
  button_->Show();
  applyBoxColours();
  y += height_;
}

void DirectoryField::destroy() {
  if (label_) label_->Destroy();
  if (box_) box_->Destroy();
  if (fault_) fault_->Destroy();
  fault_ = nullptr;
  if (button_) {
    // The button may be the source of the command that rebuilds the page: it goes later.
    button_->Hide();
    wxTheApp->ScheduleForDestruction(button_);
  }
  label_ = nullptr;
  box_ = nullptr;
  button_ = nullptr;
}

void DirectoryField::enable(bool on) {
  enabled_ = on;
  if (label_) label_->Enable(on);
  if (box_) box_->Enable(on);
  // Validity depends on the enabled state: a disabled box never shows the invalid colours.
  if (box_) applyBoxColours();
  if (button_) button_->Enable(on);
}

void DirectoryField::raise() {
  if (!shown_) return;
  if (label_) label_->Raise();
  if (box_) box_->Raise();
  if (button_) button_->Raise();
  if (fault_ && fault_->IsShown()) fault_->Raise();
}

}  // namespace WxFields
