// The graphical front end's own operations: yielding from the engine's loops, the progress page's
// log list, status and gauges, message boxes, remembered errors, and closing the window.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "engine/ActivePointers.h"
#include "engine/CancelRequest.h"
#include "engine/Installer.h"
#include "ui/gui/PageIds.h"

namespace {

using gui_test::GuiPage;

const char kNext[] = "<Button x=\"400\" y=\"350\" Name=\"Next\" DialogShift=\"1\">Next</Button>";

std::string page(const std::string& name, const std::string& inside = "",
                 const std::string& attributes = "") {
  return "<" + name + " w=\"500\" h=\"390\" " + attributes + ">" + kNext + inside + "</" + name +
         ">";
}

// A welcome page, the copy step, the registration and a finish page.
std::string copyStepPages() {
  return page("Welcome") + page("CopyProgress") + page("RegisterApplication") +
         page("Done", "", "Special=\"Finish\"");
}

// Presses a button of the main dialog as a click would.
void press(MainFrame* frame, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(click);
}

TEST(GuiFrontEnd, PumpEventsYieldsAtMostOncePerIntervalAndNeverInsideItsOwnYield) {
  GuiPage p;
  WxGUI& gui = p.gui;
  const int before = gui.yieldCount();
  ASSERT_TRUE(gui_test::pumpUntil([&] {
    gui.pumpEvents();
    return gui.yieldCount() > before;
  }));
  const int once = gui.yieldCount();
  gui.pumpEvents();
  gui.pumpEventsNow();
  EXPECT_EQ(gui.yieldCount(), once);

  // A handler that the yield runs pumps again after the interval: it returns at once.
  int nested = -1;
  wxTheApp->CallAfter([&] {
    wxStopWatch watch;
    while (watch.Time() <= kYieldIntervalMs + 5) {
    }
    gui.pumpEvents();
    nested = gui.yieldCount();
  });
  ASSERT_TRUE(gui_test::pumpUntil([&] {
    gui.pumpEvents();
    return nested >= 0;
  }));
  EXPECT_EQ(nested, once + 1);
}

TEST(GuiFrontEnd, LogLinesReachTheListOnlyWhenFlushed) {
  GuiPage p;
  p.load(page("Ready") + page("Copy",
                              "<List Name=\"Destfilelist\" x=\"10\" y=\"10\" w=\"300\" "
                              "h=\"200\"/>"));
  MainFrame* frame = p.open();
  // No list on this page: nothing is collected.
  p.gui.addLogLine("lost", false);
  press(frame, kFirstMainButtonId);
  p.settle();
  auto* list = dynamic_cast<wxTextCtrl*>(p.element("Destfilelist"));
  ASSERT_NE(list, nullptr);
  p.gui.addLogLine(nullptr, true);
  EXPECT_EQ(list->GetValue().utf8_string(), "");

  p.gui.addLogLine("one", false);
  p.gui.addLogLine("two", false);
  EXPECT_EQ(list->GetValue().utf8_string(), "");
  p.gui.addLogLine(nullptr, true);
  EXPECT_EQ(list->GetValue().utf8_string(), "one\ntwo\n");
  p.gui.addLogLine("three", true);
  EXPECT_EQ(list->GetValue().utf8_string(), "one\ntwo\nthree\n");
  // Clearing the list keeps what is collected and not yet written.
  p.gui.addLogLine("four", false);
  p.gui.clearLog();
  EXPECT_EQ(list->GetValue().utf8_string(), "");
  p.gui.addLogLine(nullptr, true);
  EXPECT_EQ(list->GetValue().utf8_string(), "four\n");
}

TEST(GuiFrontEnd, ProgressPageShowsStatusAndBothGauges) {
  GuiPage p;
  p.load(page("Copy",
              "<Text Name=\"Destination\" x=\"10\" y=\"10\" w=\"300\" h=\"20\"/>"
              "<Progress Name=\"Current\" x=\"10\" y=\"40\" w=\"300\" h=\"20\"/>"
              "<Progress Name=\"Overall\" x=\"10\" y=\"70\" w=\"300\" h=\"20\"/>"));
  p.open();
  p.gui.setStatusText("Copying C:\\Tarn\\a.txt");
  p.gui.setCurrentProgress(40);
  p.gui.setOverallProgress(7);
  wxWindow* status = p.element("Destination");
  ASSERT_NE(status, nullptr);
  std::string label;
  for (wxWindow* child : status->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child)) label = text->GetLabel().utf8_string();
  }
  EXPECT_EQ(label, "Copying C:\\Tarn\\a.txt");
  auto* current = dynamic_cast<wxGauge*>(p.element("Current"));
  auto* overall = dynamic_cast<wxGauge*>(p.element("Overall"));
  ASSERT_NE(current, nullptr);
  ASSERT_NE(overall, nullptr);
  EXPECT_EQ(current->GetValue(), 40);
  EXPECT_EQ(overall->GetValue(), 7);
}

TEST(GuiFrontEnd, ProgressElementsOfAClosedSubDialogAreWrittenNoMore) {
  GuiPage p;
  p.load(
      "<Steps Special=\"HasSubDialogs\" w=\"500\" h=\"390\">"
      "<TaskList><Copy/></TaskList><SubDialogs><Copy>"
      "<List Name=\"Destfilelist\" x=\"10\" y=\"10\" w=\"300\" h=\"200\"/>"
      "<Text Name=\"Destination\" x=\"10\" y=\"220\" w=\"300\" h=\"20\"/>"
      "<Progress Name=\"Current\" x=\"10\" y=\"250\" w=\"300\" h=\"20\"/>"
      "<Progress Name=\"Overall\" x=\"10\" y=\"280\" w=\"300\" h=\"20\"/>"
      "</Copy></SubDialogs></Steps>");
  p.open();
  p.s.engine.goToSubDialog(0, 0, &p.gui);
  auto* list = dynamic_cast<wxTextCtrl*>(p.element("Destfilelist"));
  ASSERT_NE(list, nullptr);
  p.gui.addLogLine("copied", true);
  EXPECT_EQ(list->GetValue().utf8_string(), "copied\n");

  // Leaving the dialog closes the sub-dialog's part before the End triggers run, and those may
  // report: the destroyed elements take nothing more.
  p.gui.closeSubDialog();
  p.gui.addLogLine("after", true);
  p.gui.setStatusText("after");
  p.gui.setCurrentProgress(50);
  p.gui.setOverallProgress(50);
  p.gui.clearLog();
}

TEST(GuiFrontEnd, AClickQueuedForAPageBeingLeftIsDropped) {
  GuiPage p;
  p.load(page("A", "<Border Name=\"OnA\" x=\"10\" y=\"10\" w=\"30\" h=\"20\"/>") +
             page("B", "<Border Name=\"OnB\" x=\"10\" y=\"10\" w=\"30\" h=\"20\"/>") +
             page("C", "<Border Name=\"OnC\" x=\"10\" y=\"10\" w=\"30\" h=\"20\"/>") + page("D"),
         "<ColourTheme><DialogBackground>F4F6F8</DialogBackground></ColourTheme>");
  MainFrame* frame = p.open();
  // A double click on the themed Next button queues both clicks before the first is taken; the
  // page change of the first takes up the queue while it leaves the page. The second click was
  // on the page being left: it must not start a second page change inside the first, which left
  // the engine on C while the window showed B.
  for (int i = 0; i < 2; ++i) {
    wxCommandEvent click(wxEVT_BUTTON, kFirstMainButtonId);
    click.SetEventObject(frame->findButton(kFirstMainButtonId)->window);
    frame->panel()->GetEventHandler()->AddPendingEvent(click);
  }
  p.settle();
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 1);
  EXPECT_EQ(p.element("OnA"), nullptr);
  EXPECT_NE(p.element("OnB"), nullptr);
  EXPECT_EQ(p.element("OnC"), nullptr);
  // The new page takes clicks again.
  press(frame, kFirstMainButtonId);
  p.settle();
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 2);
  EXPECT_NE(p.element("OnC"), nullptr);
}

TEST(GuiFrontEnd, MessageBoxKindsAndTheirAnswers) {
  struct Case {
    int kind;
    int answer;
    int expected;
  };
  const Case cases[] = {
      {0, wxOK, 1},  {0, wxCANCEL, 0}, {1, wxOK, 1}, {1, wxCANCEL, 1},
      {2, wxYES, 1}, {2, wxNO, 0},     {7, wxOK, 0},
  };
  GuiPage p;
  for (const Case& c : cases) {
    p.answers.push_back(c.answer);
    EXPECT_EQ(p.gui.messageBox("Go on?", c.kind), c.expected) << c.kind << " " << c.answer;
  }
  ASSERT_EQ(p.boxes().size(), std::size(cases));
  EXPECT_EQ(p.boxes().front(), "Installation|Go on?");
}

TEST(GuiFrontEnd, OnlyTheFirstErrorIsRememberedAndItIsCut) {
  WxGUI gui(0);
  EXPECT_FALSE(gui.hasError());
  const std::string longText(600, 'x');
  gui.setError(longText.c_str(), "Setup");
  gui.setError("second", "Other");
  EXPECT_EQ(gui.errorText(), std::string(kErrorTextSize - 1, 'x'));
  EXPECT_EQ(gui.errorCaption(), "Setup");
}

TEST(GuiFrontEnd, ClosingTheWindowAsksUnlessTheRunCannotBeStopped) {
  struct Case {
    const char* name;
    int uninstall;   // the front end of an uninstallation
    int dialog;      // 0 the first page, 1 the finish page
    bool committed;  // the installation registered itself
    int runState;
    int answer;
    const char* box;  // "" none
    bool closes;
    bool aborted;  // the run ends as cancelled
  };
  const std::string running =
      "Cancel information|The installation of Tarn is running and cannot be stopped now: it will "
      "run to its end. To remove Tarn afterwards, uninstall it from the list of installed "
      "programs.";
  const Case cases[] = {
      {"running", 0, 0, false, kRunStepRunning, wxYES, running.c_str(), false, false},
      {"busy", 0, 0, false, kRunBusy, wxYES,
       "Cancel information|The installer is busy and cannot be interrupted", false, false},
      {"answered no", 0, 0, false, kRunIdle, wxNO,
       "Cancel confirmation|This will cancel the installation of\nTarn\nAre you sure?", false,
       false},
      {"answered yes", 0, 0, false, kRunIdle, wxYES,
       "Cancel confirmation|This will cancel the installation of\nTarn\nAre you sure?", true, true},
      {"an uninstallation's page", 1, 0, false, kRunIdle, wxNO,
       "Cancel confirmation|This will cancel the uninstallation of\nTarn\nAre you sure?", false,
       false},
      {"an uninstallation running", 1, 0, false, kRunStepRunning, wxYES,
       "Cancel information|The uninstallation of Tarn is running and cannot be stopped now: it "
       "will run to its end.",
       false, false},
      // Nothing is left to cancel: the window ends the run as it is, without a question.
      {"the finish page", 0, 1, false, kRunIdle, wxNO, "", true, false},
      {"after the commit", 0, 0, true, kRunIdle, wxNO, "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuiPage p(c.uninstall);
    p.load(page("Welcome") + page("Done", "", "Special=\"Finish\""));
    if (c.dialog == 1) p.s.engine.currentDialog = 1;
    MainFrame* frame = p.open();
    p.s.engine.registered = c.committed ? 1 : 0;
    p.s.engine.setRunState(c.runState);
    p.answers.push_back(c.answer);
    frame->Close();
    p.settle();
    EXPECT_EQ(p.boxes(), (c.box[0] ? std::vector<std::string>{c.box} : std::vector<std::string>{}));
    EXPECT_EQ(p.gui.frame() == nullptr, c.closes);
    // A confirmed close cancels the run without the engine asking again; a run with nothing left
    // to cancel ends as it is.
    EXPECT_EQ(p.s.engine.isAborted(), c.aborted ? 1 : 0);
    EXPECT_EQ(p.s.engine.isFinished(), c.closes && !c.aborted ? 1 : 0);
    EXPECT_TRUE(p.s.engine.cancelThreads.empty());
  }
}

TEST(GuiFrontEnd, EnterPressesTheDefaultButtonOnThemedPagesUnlessATextBoxHasTheFocus) {
  const std::string dialogs = page("Welcome") + page("Done", "", "Special=\"Finish\"");
  {
    SCOPED_TRACE("unthemed");
    GuiPage p;
    p.load(dialogs);
    MainFrame* frame = p.open();
    const wxAcceleratorTable* table = frame->GetAcceleratorTable();
    EXPECT_TRUE(!table || !table->IsOk());
  }
  GuiPage p;
  p.load(dialogs, "<ColourTheme><DialogBackground>F4F6F8</DialogBackground></ColourTheme>");
  MainFrame* frame = p.open();
  ASSERT_TRUE(frame->themed());
  ASSERT_NE(frame->GetAcceleratorTable(), nullptr);
  EXPECT_TRUE(frame->GetAcceleratorTable()->IsOk());
  auto command = [&](int id) {
    wxCommandEvent key(wxEVT_MENU, id);
    key.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(key);
    p.settle();
  };
  // Alt alone shows and hides the mnemonics.
  command(kAltCommandId);
  EXPECT_TRUE(frame->mnemonicToggle());
  command(kAltCommandId);
  EXPECT_FALSE(frame->mnemonicToggle());

  frame->setTextFocus(true);
  command(kEnterCommandId);
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 0);
  frame->setTextFocus(false);
  command(kEnterCommandId);
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 1);
}

// Enter is taken as soon as the window shows, before the window is activated or its start command
// has put the focus anywhere, and again on a page that came while another window was active: it
// presses the page's default button, never the first button of the page (here Cancel and Back).
TEST(GuiFrontEnd, EnterPressesTheDefaultButtonBeforeTheWindowWasEverActive) {
  const char cancel[] = "<Button x=\"300\" y=\"350\" Name=\"Cancel\">Cancel</Button>";
  const char back[] = "<Button x=\"200\" y=\"350\" Name=\"Back\">Back</Button>";
  auto withFirst = [](const char* name, const char* first) {
    return "<" + std::string(name) + " w=\"500\" h=\"390\">" + first + kNext + "</" + name + ">";
  };
  GuiPage p;
  p.load(withFirst("Welcome", cancel) + withFirst("License", back) + withFirst("Ready", back),
         "<ColourTheme><DialogBackground>F4F6F8</DialogBackground></ColourTheme>");
  MainFrame* frame = p.open();
  ASSERT_TRUE(frame->themed());
  auto enter = [&] {
    // As the window's accelerator sends it, the focus wherever it is.
    wxCommandEvent key(wxEVT_MENU, kEnterCommandId);
    key.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(key);
    p.settle();
  };
  for (int page : {1, 2}) {
    SCOPED_TRACE(page);
    enter();
    EXPECT_EQ(p.s.engine.getCurrentDialog(), page);
    EXPECT_EQ(p.s.engine.isAborted(), 0);
    EXPECT_TRUE(p.boxes().empty());
  }
}

// What the console control handler does on SIGINT: it only posts a request; the window's timer
// takes it up on the GUI thread, where the engine asks for confirmation.
TEST(GuiFrontEnd, APostedCancelRequestIsTakenUpByTheTimerOnTheGuiThread) {
  for (int answer : {static_cast<int>(wxNO), static_cast<int>(wxYES)}) {
    SCOPED_TRACE(answer == wxYES ? "yes" : "no");
    GuiPage p;
    p.load(page("Welcome") + page("Done", "", "Special=\"Finish\""));
    p.open();
    activeEngine = &p.s.engine;
    activeFrontEnd = &p.gui;
    p.answers.push_back(answer);
    postCancelRequest();
    EXPECT_TRUE(gui_test::pumpUntil([&] { return !cancelRequestPending() && !p.boxes().empty(); }));
    p.settle();
    activeEngine = nullptr;
    activeFrontEnd = nullptr;
    EXPECT_EQ(p.boxes(), (std::vector<std::string>{"Cancel confirmation|This will cancel the "
                                                   "installation of\nTarn\nAre you sure?"}));
    EXPECT_EQ(p.s.engine.cancelThreads, (std::vector<std::thread::id>{std::this_thread::get_id()}));
    EXPECT_EQ(p.s.engine.isAborted(), answer == wxYES ? 1 : 0);
    // An aborted run ends the window at the next idle time or timer tick.
    if (answer == wxYES) {
      EXPECT_TRUE(gui_test::pumpUntil([&] { return p.gui.frame() == nullptr; }));
    } else {
      EXPECT_NE(p.gui.frame(), nullptr);
    }
  }
}

TEST(GuiFrontEnd, AForcedCloseDuringTheCopyStepCancelsTheRunAndNothingFollows) {
  GuiPage p;
  p.load(copyStepPages());
  MainFrame* frame = p.open();
  bool closedDuringCopy = false;
  p.s.engine.duringInstall = [&] {
    EXPECT_EQ(p.s.engine.getRunState(), kRunStepRunning);
    frame->Close(true);  // cannot be refused
    // The engine is still inside the step: the window only hides until the step returns.
    closedDuringCopy = p.gui.frame() != nullptr && !frame->IsShown();
  };
  press(frame, kFirstMainButtonId);
  p.settle();
  EXPECT_TRUE(closedDuringCopy);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(p.gui.frame(), nullptr);
  EXPECT_EQ(p.s.engine.isAborted(), 1);
  EXPECT_TRUE(p.s.osCalled("install()"));
  EXPECT_FALSE(p.s.osCalled("registerUninstallEntry()"));
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 1);
}

// The copy step's page has a Next that is not Disableable, so it stays enabled while files are
// copied: a click on it, the Enter key or another button taken up in the step's yield leaves the
// page and the variables as they are (the registration must not run inside the unfinished step);
// Cancel still asks, and is refused while the step runs. Once the step is over, Next goes on.
TEST(GuiFrontEnd, ButtonsTakenUpDuringTheCopyStepLeaveThePageAndTheVariablesAlone) {
  GuiPage p;
  p.load(page("Welcome") +
             page("CopyProgress",
                  "<Button x=\"300\" y=\"350\" Name=\"Mode\" "
                  "Action=\"[MODE]='custom'\">Mode</Button>"
                  "<Button x=\"200\" y=\"350\" Name=\"Cancel\">Cancel</Button>") +
             page("RegisterApplication") + page("Done", "", "Special=\"Finish\""),
         "", "<Value Name=\"MODE\" DataType=\"value\">plain</Value>");
  MainFrame* frame = p.open();
  int dialogDuringStep = -1;
  p.s.engine.duringInstall = [&] {
    press(frame, kFirstMainButtonId);      // Next
    press(frame, kFirstMainButtonId + 1);  // Mode
    press(frame, kFirstMainButtonId + 2);  // Cancel: asked, refused while the step runs
    wxCommandEvent enter(wxEVT_MENU, kEnterCommandId);
    enter.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(enter);
    dialogDuringStep = p.s.engine.getCurrentDialog();
  };
  press(frame, kFirstMainButtonId);
  p.settle();
  p.s.engine.duringInstall = nullptr;
  EXPECT_EQ(dialogDuringStep, 1);
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 1);
  EXPECT_FALSE(p.s.osCalled("registerUninstallEntry()"));
  EXPECT_EQ(p.s.value("MODE"), "plain");
  EXPECT_EQ(p.s.engine.isAborted(), 0);
  EXPECT_EQ(p.boxes(), (std::vector<std::string>{
                           "Cancel information|The installation of Tarn is running and cannot be "
                           "stopped now: it will run to its end. To remove Tarn afterwards, "
                           "uninstall it from the list of installed programs."}));
  // After the step, the page's buttons work as usual.
  press(frame, kFirstMainButtonId + 1);
  EXPECT_EQ(p.s.value("MODE"), "custom");
  press(frame, kFirstMainButtonId);
  p.settle();
  EXPECT_TRUE(p.s.osCalled("registerUninstallEntry()"));
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 2);
}

// A click that waits in the queue when the window's timer ticks is taken up by the main loop, not
// inside a yield of the tick: the copy step it starts yields to the window as it writes (a step
// started inside a yield could not yield again, so the window would not be drawn and a cancel or
// the session's end not taken up until the step was over).
TEST(GuiFrontEnd, AStepStartedByAClickThatWaitedForTheTimerYieldsToTheWindow) {
  GuiPage p;
  p.load(copyStepPages());
  MainFrame* frame = p.open();
  int yieldsInStep = 0;
  p.s.engine.duringInstall = [&] {
    const int before = p.gui.yieldCount();
    wxStopWatch watch;
    while (watch.Time() < 4 * kYieldIntervalMs) {
      p.gui.pumpEvents();
      wxMilliSleep(5);
    }
    yieldsInStep = p.gui.yieldCount() - before;
  };
  wxCommandEvent click(wxEVT_BUTTON, kFirstMainButtonId);
  click.SetEventObject(frame);
  frame->GetEventHandler()->AddPendingEvent(click);
  // The tick comes after the interval in which the front end does not yield again.
  wxMilliSleep(kYieldIntervalMs + 5);
  wxTimer timer;
  wxTimerEvent tick(timer);
  frame->onTimer(tick);
  p.settle();
  EXPECT_TRUE(p.s.osCalled("install()"));
  EXPECT_GE(yieldsInStep, 2);
  EXPECT_EQ(p.s.engine.getCurrentDialog(), 1);
}

// The session ends while the copy step writes: the timer takes the termination up inside the
// step's yield and the run ends as a confirmed close does, without any box (a CTRL-C then is
// refused with one).
TEST(GuiFrontEnd, TheSessionsEndDuringTheCopyStepEndsTheRunWithoutAQuestion) {
  GuiPage p;
  p.load(copyStepPages());
  MainFrame* frame = p.open();
  dropCancelRequest();
  activeEngine = &p.s.engine;
  activeFrontEnd = &p.gui;
  bool endedDuringCopy = false;
  p.s.engine.duringInstall = [&] {
    postTerminationRequest();
    // The step yields to the window from its loops, as the copy does between files.
    endedDuringCopy = gui_test::pumpUntil([&] {
      p.gui.pumpEvents();
      return p.s.engine.isAborted() != 0;
    });
    endedDuringCopy = endedDuringCopy && !frame->IsShown();
  };
  press(frame, kFirstMainButtonId);
  p.settle();
  activeEngine = nullptr;
  activeFrontEnd = nullptr;
  dropCancelRequest();
  EXPECT_TRUE(endedDuringCopy);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_TRUE(p.s.engine.cancelThreads.empty());
  EXPECT_EQ(p.gui.frame(), nullptr);
  EXPECT_TRUE(p.s.osCalled("install()"));
  EXPECT_FALSE(p.s.osCalled("registerUninstallEntry()"));
}

}  // namespace
