// A cancel confirmation asked from a thread other than the GUI thread (a worker), while the GUI
// thread goes on pumping its events as the engine's loops do: the question is shown on the GUI
// thread and its answer returns to the worker; a question whose window goes first is answered no.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "engine/Installer.h"
#include "ui/gui/GuiMessageBox.h"

namespace {

using gui_test::GuiPage;

const char kDialogs[] =
    "<Welcome w=\"500\" h=\"390\"><Button x=\"400\" y=\"350\" Name=\"Next\" "
    "DialogShift=\"1\">Next</Button></Welcome>"
    "<Done w=\"500\" h=\"390\" Special=\"Finish\"/>";

// The boxes shown, each with the thread that showed it, answered with one answer.
struct BoxRecorder {
  std::mutex mutex;
  std::vector<std::string> boxes;
  std::vector<std::thread::id> threads;

  explicit BoxRecorder(int answer) {
    setGuiMessageBoxHandler([this, answer](const wxString& text, const wxString& caption, long) {
      std::lock_guard<std::mutex> lock(mutex);
      boxes.push_back(caption.utf8_string() + "|" + text.utf8_string());
      threads.push_back(std::this_thread::get_id());
      return answer;
    });
  }
};

// Runs confirmCancel on a worker while this (the GUI) thread pumps through the front end as the
// engine's loops do, until the worker has its answer; the answer, or -1 when none came in time.
int confirmFromWorker(GuiPage& p) {
  std::atomic<int> result{-1};
  std::thread worker([&] { result = p.gui.confirmCancel(); });
  wxStopWatch watch;
  while (result.load() < 0 && watch.Time() < 10000) {
    p.gui.pumpEvents();
    wxMilliSleep(1);
  }
  if (result.load() < 0) {
    // Let the worker go before failing.
    p.gui.frame()->Destroy();
    gui_test::pumpPending();
  }
  worker.join();
  return result.load();
}

TEST(GuiConfirmCancelFromAWorker, TheQuestionIsAskedOnTheGuiThreadAndItsAnswerReturns) {
  struct Case {
    const char* name;
    int runState;
    int answer;
    int expected;
    const char* box;
  };
  const Case cases[] = {
      {"yes", kRunIdle, wxYES, 1,
       "Cancel confirmation|This will cancel the installation of\nTarn\nAre you sure?"},
      {"no", kRunIdle, wxNO, 0,
       "Cancel confirmation|This will cancel the installation of\nTarn\nAre you sure?"},
      {"running", kRunStepRunning, wxOK, 0,
       "Cancel information|The installation of Tarn is running and cannot be stopped now: it "
       "will run to its end. To remove Tarn afterwards, uninstall it from the list of installed "
       "programs."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuiPage p;
    p.load(kDialogs);
    p.open();
    p.s.engine.setRunState(c.runState);
    BoxRecorder recorder(c.answer);
    EXPECT_EQ(confirmFromWorker(p), c.expected);
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.boxes, (std::vector<std::string>{c.box}));
    EXPECT_EQ(recorder.threads, (std::vector<std::thread::id>{std::this_thread::get_id()}));
    // The question only answers: the engine decides what a yes does.
    EXPECT_EQ(p.s.engine.isAborted(), 0);
    EXPECT_EQ(p.gui.waitingQuestions(), 0);
  }
}

TEST(GuiConfirmCancelFromAWorker, WithoutAWindowOrWhenItGoesFirstTheAnswerIsNo) {
  {
    SCOPED_TRACE("no window yet");
    GuiPage p;
    p.answers.push_back(wxYES);
    p.load(kDialogs);
    int result = -1;
    std::thread worker([&] { result = p.gui.confirmCancel(); });
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(p.boxes().empty());
  }
  {
    SCOPED_TRACE("the window goes before the question is asked");
    GuiPage p;
    p.answers.push_back(wxYES);
    p.load(kDialogs);
    MainFrame* frame = p.open();
    std::atomic<int> result{-1};
    std::thread worker([&] { result = p.gui.confirmCancel(); });
    // The question waits, queued to the window; the window goes before any event is processed.
    wxStopWatch watch;
    while (p.gui.waitingQuestions() == 0 && watch.Time() < 10000) wxMilliSleep(1);
    EXPECT_EQ(p.gui.waitingQuestions(), 1);
    frame->requestDestroy();
    EXPECT_TRUE(gui_test::pumpUntil([&] { return result.load() >= 0; }));
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(p.gui.frame(), nullptr);
    EXPECT_TRUE(p.boxes().empty());
  }
}

TEST(GuiConfirmCancelFromAWorker, TheWindowEndedWhileTheQuestionIsOpenGoesOnlyAfterTheAnswer) {
  GuiPage p;
  p.load(kDialogs);
  MainFrame* frame = p.open();
  int boxes = 0;
  setGuiMessageBoxHandler([&](const wxString&, const wxString&, long) {
    ++boxes;
    // While the question waits for the user, the run ends (the user cancelled on the console, say)
    // and the box's modal loop does the idle work, where the window is asked to end and windows
    // asked to end go. The window is the box's parent: it must stay until the answer.
    p.s.engine.cancelConfirmed();
    // Two rounds: in the first the window is asked to end, in the second what was scheduled for
    // destruction goes.
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(p.gui.frame(), frame);
    EXPECT_TRUE(frame->destroyRequested());
    return static_cast<int>(wxYES);
  });
  EXPECT_EQ(confirmFromWorker(p), 1);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(p.s.engine.isAborted(), 1);
  EXPECT_TRUE(gui_test::pumpUntil([&] { return p.gui.frame() == nullptr; }));
}

}  // namespace
