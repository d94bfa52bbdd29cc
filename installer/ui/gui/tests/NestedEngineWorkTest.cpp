// Handlers whose engine work yields (an action's program runs while the window's events are
// pumped): a page change or the end of the window taken up meanwhile, inside that work, must leave
// the handler that started it nothing freed to come back to.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "engine/ActivePointers.h"
#include "engine/CancelRequest.h"
#include "engine/Installer.h"
#include "ui/gui/DirectoryField.h"
#include "ui/gui/EditBoxField.h"
#include "ui/gui/GuiMessageBox.h"
#include "ui/gui/PageIds.h"

namespace {

using gui_test::GuiPage;

const char kNext[] = "<Button x=\"400\" y=\"350\" Name=\"Next\" DialogShift=\"1\">Next</Button>";

std::string page(const std::string& name, const std::string& inside = "") {
  return "<" + name + " w=\"500\" h=\"390\">" + kNext + inside + "</" + name + ">";
}

std::string border(const std::string& name, const std::string& condition = "") {
  return "<Border Name=\"" + name + "\" x=\"10\" y=\"10\" w=\"30\" h=\"20\"" +
         (condition.empty() ? "" : " Condition=\"" + condition + "\"") + "/>";
}

// Presses a button of the page as a click would.
void press(MainFrame* frame, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(click);
}

// What the engine's yield does while an action's program runs: the user's click on Next is taken
// up, and then the idle work (windows scheduled for destruction go).
void clickNextDuringTheYield(MainFrame* frame) {
  press(frame, kFirstMainButtonId);
  wxTheApp->ProcessIdle();
}

TEST(GuiNestedWork, APageChangeTakenUpWhileATextFieldRefreshesThePageLeavesTheFieldWhole) {
  struct Case {
    const char* type;
  };
  for (const Case& c : {Case{"EditBox"}, Case{"Directory"}}) {
    SCOPED_TRACE(c.type);
    GuiPage p;
    // The text feeds an element's condition, so a change refreshes the page, which runs the
    // dialog's Dynamic trigger: actions whose program keeps the window alive.
    p.load(page("A", std::string("<Field Type=\"") + c.type + "\" Label=\"Value\">VALUE</Field>" +
                         border("Typed", "[VALUE]!=''") +
                         "<Trigger EvaluateOn=\"Dynamic\" Type=\"RunActions\" Value=\"Check\"/>") +
           page("B", border("OnB")) + page("C"));
    MainFrame* frame = p.open();
    int checks = 0;
    p.s.engine.duringActions = [&](const std::string& tag) {
      if (tag == "Check" && checks++ == 0) clickNextDuringTheYield(frame);
    };
    ASSERT_EQ(frame->fields(false).size(), 1u);
    DialogField* field = frame->fields(false)[0].get();
    wxTextCtrl* box = nullptr;
    if (auto* edit = dynamic_cast<WxFields::EditBoxField*>(field)) box = edit->textBox();
    if (auto* folder = dynamic_cast<WxFields::DirectoryField*>(field)) box = folder->textBox();
    ASSERT_NE(box, nullptr);
    // The user types: the box reports its new text. The field's handler is still running when
    // the page it belongs to is replaced.
    box->ChangeValue("typed");
    wxCommandEvent changed(wxEVT_TEXT, box->GetId());
    changed.SetEventObject(box);
    changed.SetString("typed");
    box->GetEventHandler()->ProcessEvent(changed);
    p.settle();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(p.s.engine.getCurrentDialog(), 1);
    EXPECT_NE(p.element("OnB"), nullptr);
    EXPECT_TRUE(p.gui.frame()->fields(false).empty());
  }
}

TEST(GuiNestedWork, AButtonWhosePageChangedDuringItsActionDoesNoMoreForThatPage) {
  struct Case {
    const char* name;
    const char* attributes;  // of the button pressed first
  };
  const Case cases[] = {
      {"action", "Action=\"Run:Check\""},
      {"action and shift", "Action=\"Run:Check\" DialogShift=\"1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuiPage p;
    p.load(page("A", std::string("<Button x=\"300\" y=\"350\" Name=\"Check\" ") + c.attributes +
                         ">Check</Button>" + border("OnA")) +
           page("B", border("OnB")) + page("C", border("OnC")) + page("D"));
    MainFrame* frame = p.open();
    int checks = 0;
    p.s.engine.duringActions = [&](const std::string& tag) {
      if (tag == "Check" && checks++ == 0) clickNextDuringTheYield(frame);
    };
    press(frame, kFirstMainButtonId + 1);
    p.settle();
    EXPECT_EQ(checks, 1);
    // The click taken up during the action moved to B; the page of the pressed button is gone,
    // and with it the rest of its command (the focus on the button, its own shift).
    EXPECT_EQ(p.s.engine.getCurrentDialog(), 1);
    EXPECT_NE(p.element("OnB"), nullptr);
    EXPECT_EQ(p.element("OnC"), nullptr);
    EXPECT_EQ(frame->focusTarget(), nullptr);
    frame->restoreFocus(true);
    // The new page works as usual.
    press(frame, kFirstMainButtonId);
    p.settle();
    EXPECT_EQ(p.s.engine.getCurrentDialog(), 2);
    EXPECT_NE(p.element("OnC"), nullptr);
  }
}

TEST(GuiNestedWork, TheWindowEndedWhileItsCloseQuestionIsOpenGoesOnlyAfterTheAnswer) {
  GuiPage p;
  p.load(page("Welcome") + page("Done"));
  MainFrame* frame = p.open();
  activeEngine = &p.s.engine;
  activeFrontEnd = &p.gui;
  // While the close question waits for the user, a cancel request of the console (CTRL-C) is
  // taken up by the window's timer and confirmed: the run is aborted and the window asked to end.
  // The question's modal loop does the idle work, where windows that were asked to end go.
  std::vector<std::string> boxes;
  setGuiMessageBoxHandler([&](const wxString& text, const wxString&, long) {
    boxes.push_back(text.utf8_string());
    if (boxes.size() == 1) {
      postCancelRequest();
      wxTimer timer(frame, kTimerId);
      wxTimerEvent tick(timer);
      frame->GetEventHandler()->ProcessEvent(tick);
      wxTheApp->ProcessIdle();
      EXPECT_NE(p.gui.frame(), nullptr);
    }
    return static_cast<int>(wxYES);
  });
  frame->Close();
  activeEngine = nullptr;
  activeFrontEnd = nullptr;
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(p.s.engine.isAborted(), 1);
  EXPECT_TRUE(gui_test::pumpUntil([&] { return p.gui.frame() == nullptr; }));
}

TEST(GuiNestedWork, TheWindowEndedWhileItsFirstPageIsBuiltGoesAfterTheBuild) {
  GuiPage p;
  // The first page's choice field corrects its variable while it is built (the first option may
  // not be chosen): the page refreshes, which runs the dialog's Dynamic trigger, whose actions'
  // program keeps the window alive.
  p.load(page("A",
              "<Field Type=\"RadioButtons\" Label=\"Pick\" Content=\"one;two\" "
              "Enable=\"0|1\">PICK</Field>" +
                  border("Second", "[PICK]==1") +
                  "<Trigger EvaluateOn=\"Dynamic\" Type=\"RunActions\" Value=\"Check\"/>") +
             page("B"),
         "", "<Value Name=\"PICK\" DataType=\"value\">0</Value>");
  activeEngine = &p.s.engine;
  activeFrontEnd = &p.gui;
  p.answers.push_back(wxYES);
  int checks = 0;
  p.s.engine.duringActions = [&](const std::string& tag) {
    if (tag != "Check" || checks++ > 0) return;
    // A cancel request of the console, taken up by the window's timer and confirmed; then the
    // idle work, where windows that were asked to end go.
    postCancelRequest();
    MainFrame* building = p.gui.frame();
    wxTimer timer(building, kTimerId);
    wxTimerEvent tick(timer);
    building->GetEventHandler()->ProcessEvent(tick);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(p.gui.frame(), building);
  };
  MainFrame* frame = p.gui.createMainFrame();
  activeEngine = nullptr;
  activeFrontEnd = nullptr;
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(p.s.engine.isAborted(), 1);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->destroyRequested());
  EXPECT_TRUE(gui_test::pumpUntil([&] { return p.gui.frame() == nullptr; }));
}

TEST(GuiNestedWork, ATextChangeAfterTheWindowWasAskedToEndRunsNothing) {
  GuiPage p;
  p.load(page("A", "<Field Type=\"EditBox\" Label=\"Value\">VALUE</Field>" +
                       border("Typed", "[VALUE]!=''") +
                       "<Trigger EvaluateOn=\"Dynamic\" Type=\"RunActions\" Value=\"Check\"/>") +
         page("B"));
  MainFrame* frame = p.open();
  int checks = 0;
  p.s.engine.duringActions = [&](const std::string& tag) {
    if (tag == "Check") ++checks;
    wxTheApp->ProcessIdle();
  };
  auto* edit = dynamic_cast<WxFields::EditBoxField*>(frame->fields(false)[0].get());
  ASSERT_NE(edit, nullptr);
  wxTextCtrl* box = edit->textBox();
  // The run ended (the window goes at the next idle time), and a change of the box is taken up
  // before that: it must not start the engine's work, whose yield would free the window under it.
  frame->requestDestroy();
  box->ChangeValue("typed");
  wxCommandEvent changed(wxEVT_TEXT, box->GetId());
  changed.SetEventObject(box);
  changed.SetString("typed");
  box->GetEventHandler()->ProcessEvent(changed);
  EXPECT_EQ(checks, 0);
  EXPECT_TRUE(gui_test::pumpUntil([&] { return p.gui.frame() == nullptr; }));
}

// The folder chooser of the next test: its modal loop takes up the user's click on Next and the
// idle work, and then the user picks a folder.
MainFrame* g_chooserFrame = nullptr;
bool chooseAfterAClickOnNext(wxWindow*, const std::string&, std::string* chosen) {
  clickNextDuringTheYield(g_chooserFrame);
  *chosen = "/opt/tarn";
  return true;
}

TEST(GuiNestedWork, AFolderChosenAfterItsPageWasLeftGoesNowhere) {
  GuiPage p;
  p.load(page("A", "<Field Type=\"Directory\" Label=\"Folder\">DIR</Field>") +
         page("B", border("OnB")) + page("C"));
  p.s.engine.setVariable("DIR", "C:\\Apps");
  MainFrame* frame = p.open();
  auto* folder = dynamic_cast<WxFields::DirectoryField*>(frame->fields(false)[0].get());
  ASSERT_NE(folder, nullptr);
  g_chooserFrame = frame;
  WxFields::DirectoryField::setFolderChooser(chooseAfterAClickOnNext);
  // The browse button pressed: the chooser is open while the page is left, and its answer comes
  // back to a field whose controls went with the page.
  press(frame, folder->browseButton()->GetId());
  WxFields::DirectoryField::setFolderChooser(nullptr);
  p.settle();
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 1);
  EXPECT_NE(p.element("OnB"), nullptr);
  char value[256] = {};
  ASSERT_NE(p.s.engine.getVariable("DIR", value, sizeof value), -1);
  EXPECT_STREQ(value, "C:\\Apps");
}

}  // namespace
