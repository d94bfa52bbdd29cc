/*
 * Drives the graphical front end from script text: loading parses the script into the test engine
 * and hands that engine to the front end, and open() builds the window from it, so a load must
 * come first. Message boxes raised meanwhile reach a handler that takes its replies from the
 * test's queue. The picture helpers stand apart and only build byte strings.
 */
#include "GuiPageFixture.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "GuiTestTools.h"
#include "ui/gui/GuiMessageBox.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/SlideShowIndex.h"

namespace gui_test {

GuiPage::GuiPage(int uninstall) : gui(uninstall) {
  setPageScale(1.0);
  resetSlideShowIndex();
  setGuiMessageBoxHandler([this](const wxString& text, const wxString& caption, long) {
    boxes_.push_back(caption.utf8_string() + "|" + text.utf8_string());
    if (answers.empty()) return static_cast<int>(wxOK);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  });
}

GuiPage::~GuiPage() {
  if (MainFrame* frame = gui.frame()) {
    // wxWidgets defers deleting a top-level window, so events are pumped while the engine and
    // front end still exist.
    frame->Destroy();
    pumpPending();
  }
  // The handler captured this object, so it must not outlive it.
  setGuiMessageBoxHandler({});
}

void GuiPage::load(const std::string& dialogs, const std::string& more,
                   const std::string& defValues) {
  loadScript(ScriptedEngine::script(dialogs, defValues, more));
}

void GuiPage::loadScript(const std::string& script, bool uninstall) {
  FakeOsInstaller& e = s.engine;
  e.guiFlag = 1;
  e.script.parse(script.c_str());
  e.readColourTheme();
  // A failure leaves only loadScript(), before the front end gets the engine; the calling test
  // runs on.
  ASSERT_EQ(e.readDialogs(uninstall), 0);
  e.readControlVariables();
  e.readExcludedVariables();
  e.prepareColourTheme();
  e.loadDefaultValues(&s.ui);
  e.currentDialog = 0;
  e.currentSubDialog = -1;
  gui.setEngine(&e);
}

MainFrame* GuiPage::open() {
  MainFrame* frame = gui.createMainFrame();
  frame->Show();
  frame->Raise();
  EXPECT_TRUE(pumpUntil([frame] { return frame->IsShownOnScreen(); }));
  settle();
  return frame;
}

void GuiPage::settle() { pumpPending(); }

wxWindow* GuiPage::element(const char* name) {
  return gui.frame() ? gui.frame()->findElementWindow(name) : nullptr;
}

std::string rawPicture(int width, int height, uint32_t argb) {
  std::string blob;
  // Lowest byte first: 0xFF102030 is stored as 30 20 10 FF.
  auto word = [&blob](uint32_t v) {
    for (int i = 0; i < 4; ++i) blob += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  word(static_cast<uint32_t>(width));
  word(static_cast<uint32_t>(height));
  for (int i = 0; i < width * height; ++i) word(argb);
  return blob;
}

std::string pngPicture(const wxImage& image) {
  wxMemoryOutputStream out;
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
  std::string blob(out.GetLength(), '\0');
  out.CopyTo(&blob[0], blob.size());
  return blob;
}

}  // namespace gui_test
