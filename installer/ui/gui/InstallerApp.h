// The wxWidgets application of the graphical front end. Its start-up takes the front end to drive
// from the process-wide activeWxGUI that the program entry sets:
//   - a remembered error (WxGUI::setError) is shown instead of the window, and the start fails;
//   - the notices that wait (WxGUI::messageBox before the start) are shown, and the start ends
//     there when the front end runs for them alone (WxGUI::end of a run that was refused);
//   - otherwise the page scale is calibrated from the default GUI font, the window is built (the
//     engine shows the current dialog in it), shown and focused, and command 405 is posted, which
//     puts the keyboard focus on the default button.
// Without a front end the start fails (there would be no window to end the main loop).
#pragma once

#include <wx/app.h>

class MainFrame;

class InstallerApp : public wxApp {
 public:
  bool OnInit() override;

  MainFrame* frame() const { return frame_; }

 private:
  MainFrame* frame_ = nullptr;  // not owned
};

// The application factory handed to wxWidgets.
wxAppConsole* createInstallerApp();
