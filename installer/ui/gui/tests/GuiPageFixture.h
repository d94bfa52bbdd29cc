// A graphical front end on the test engine (the install engine with scripted operating-system
// answers) for the page tests: the script's dialogs are read as the start-up reads them for a
// graphical front end (colour theme first), the page scale is 1.0, and message boxes are answered
// by the test and recorded instead of shown.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <wx/image.h>

#include "engine/testing/ScriptedEngine.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/WxGUI.h"

namespace gui_test {

class GuiPage {
 public:
  explicit GuiPage(int uninstall = 0);
  ~GuiPage();
  GuiPage(const GuiPage&) = delete;
  GuiPage& operator=(const GuiPage&) = delete;

  // Reads the dialogs (and what else the script holds) and makes dialog 0 current.
  void load(const std::string& dialogs, const std::string& more = "",
            const std::string& defValues = "");
  // The same for a whole install script (its Dialogs, or its UninstallDialogs with `uninstall`).
  void loadScript(const std::string& script, bool uninstall = false);
  // Builds the window for the current dialog (the engine enters it) and shows it.
  MainFrame* open();
  // Processes pending events.
  void settle();

  // The window of the element of that name, or null.
  wxWindow* element(const char* name);
  // Every box shown so far, as "caption|text".
  const std::vector<std::string>& boxes() const { return boxes_; }
  // Answers of the next boxes (wxOK when none is left).
  std::deque<int> answers;

  ScriptedEngine s;
  WxGUI gui;

 private:
  std::vector<std::string> boxes_;
};

// A raw picture blob (the payload's own format) of a single colour 0xAARRGGBB.
std::string rawPicture(int width, int height, uint32_t argb);
// A PNG blob of the image.
std::string pngPicture(const wxImage& image);

}  // namespace gui_test
