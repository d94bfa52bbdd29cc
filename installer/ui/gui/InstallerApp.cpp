/*
 * Runs the start-up as a chain of early exits: returning false makes wxWidgets quit without
 * entering its main loop, returning true enters it.
 */
#include "ui/gui/InstallerApp.h"

#include "engine/ActivePointers.h"
#include "tutils/SystemInfo.h"
#include "ui/gui/GuiMessageBox.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageIds.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/WxGUI.h"

bool InstallerApp::OnInit() {
  WxGUI* gui = activeWxGUI.load();
  if (!gui) return false;
  if (gui->hasError()) {
    showGuiMessageBox(wxString::FromUTF8(gui->errorText()), wxString::FromUTF8(gui->errorCaption()),
                      wxICON_ERROR);
    return false;
  }
  gui->showNotices();
  if (gui->noticesOnly()) return false;
  TUtils::platformStub();
  // Has to precede createMainFrame, which already builds the first page.
  calibratePageScale();
  frame_ = gui->createMainFrame();
  if (!frame_) return false;
  // A run that ended while the first page was built: the window goes at the first idle time.
  if (frame_->destroyRequested()) return true;
  frame_->Show();
  frame_->SetFocus();
  // Posted instead of called, so the focus is set from the event loop, once the window is shown.
  wxCommandEvent start(wxEVT_MENU, kStartCommandId);
  frame_->GetEventHandler()->AddPendingEvent(start);
  return true;
}

wxAppConsole* createInstallerApp() { return new InstallerApp; }
