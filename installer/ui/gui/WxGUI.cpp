// The graphical front end's run, its questions and messages, progress, status and log. The page
// operations are in WxGUIPage.cpp.
#include "ui/gui/WxGUI.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "engine/BoxText.h"
#include "engine/CancelRequest.h"
#include "engine/DialogSpec.h"
#include "engine/Installer.h"
#include "engine/RunningStepNotice.h"
#include "engine/TextCut.h"
#include "plat/Shell.h"
#include "tutils/ProgramPath.h"
#include "tutils/TerminalPrint.h"
#include "ui/gui/CancelQuestion.h"
#include "ui/gui/GuiMessageBox.h"
#include "ui/gui/InstallerApp.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/PageIds.h"
#include "ui/gui/PageScale.h"
#include "ui/gui/TestListDump.h"
#include "ui/gui/WaitOnTestHold.h"
#include "ui/gui/WxCustomProgressBar.h"

namespace {

// The program's path handed to wxWidgets is at most this many characters.
constexpr size_t kProgramPathChars = 520;
// The product's full name in the window title and in the cancel question.
constexpr int kTitleNameBuffer = 400;
constexpr int kCancelNameChars = 200;
constexpr int kHelpUrlBuffer = 4096;

// Without a display the window cannot open: what to do instead, for each road.
const char kNoDisplayInstall[] =
    "The installer cannot open its window: no display is available. To install on the console, "
    "run the installer again with -gui=0.\n";
const char kNoDisplayUninstall[] =
    "The uninstaller cannot open its window: no display is available. To uninstall on the "
    "console, run the uninstall command again with -gui=0.\n";

#ifndef NDEBUG
// Builds with assertions: a wxWidgets assertion ends the program, so that tests see it.
void abortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg) {
  std::fprintf(stderr, "wxWidgets assertion failed in %s (%s:%d): %s %s\n", func.utf8_str().data(),
               file.utf8_str().data(), line, cond.utf8_str().data(), msg.utf8_str().data());
  std::abort();
}
#endif

}  // namespace

WxGUI::WxGUI(int uninstall) : GenericUI(0, 0), uninstallFlag_(uninstall) { yieldWatch_.Start(); }

WxGUI::~WxGUI() {
  {
    std::lock_guard<std::mutex> lock(questionMutex_);
    questionFrame_ = nullptr;
    dropQuestionsLocked();
  }
  if (frame_) frame_->detachFrontEnd();
}

int WxGUI::run() {
  ran_ = true;
#ifdef NDEBUG
  wxSetAssertHandler(nullptr);
#else
  wxSetAssertHandler(abortOnAssert);
#endif
  wxLog::SetLogLevel(wxLOG_Info);
  const char* program = programPath();
  std::wstring path = wxString::FromUTF8(program ? program : "").ToStdWstring();
  if (path.size() > kProgramPathChars) path.resize(kProgramPathChars);
  std::vector<wchar_t> argument(path.begin(), path.end());
  argument.push_back(L'\0');
  wchar_t* argv[] = {argument.data(), nullptr};
  int argc = 1;
  wxApp::SetInitializerFunction(createInstallerApp);
  bool started = false;
  {
    // The toolkit's own complaint (a log line about its display variable) is not the user's: the
    // message below says what happened and what to do.
    wxLogNull quiet;
    started = wxEntryStart(argc, argv);
  }
  if (!started) {
    TUtils::printLaidOut(uninstallFlag_ ? kNoDisplayUninstall : kNoDisplayInstall,
                         TUtils::ConsoleStream::kError);
    return -1;
  }
  int result = -1;
  if (wxTheApp->CallOnInit()) result = wxTheApp->OnRun();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

int WxGUI::end() {
  if (windowBuilt_) {
    tellOutcomeOnTerminal();
    // A failed run that ended without its final page (a broken walk through the dialogs, say):
    // the report comes in a box of its own.
    const std::string report = engine_ && !failureShown_ ? engine_->getFailureReport() : "";
    if (!report.empty()) {
      failureShown_ = true;
      notices_.push_back({report, failureCaption(), wxOK | wxICON_ERROR});
    }
  } else if (ran_) {
    return 0;
  }
  if (notices_.empty()) return 0;
  // The run was refused before the window came, or its window has gone: the notices are shown by
  // themselves.
  noticesOnly_ = true;
  run();
  noticesOnly_ = false;
  // Where wxWidgets could not start (no display), the platform's box tells them.
  showNotices();
  return 0;
}

void WxGUI::showNotices() {
  std::vector<Notice> notices;
  notices.swap(notices_);
  for (const Notice& notice : notices) {
    showGuiMessageBox(wxString::FromUTF8(notice.text), wxString::FromUTF8(notice.caption),
                      notice.style);
  }
}

const char* WxGUI::failureCaption() const {
  return uninstallFlag_ ? "Uninstallation failed" : "Installation failed";
}

void WxGUI::tellOutcomeOnTerminal() {
  if (!engine_) return;
  std::string outcome = engine_->getCancelledLine();
  if (outcome.empty()) outcome = engine_->getFailureReport();
  if (outcome.empty()) return;
  TUtils::printLaidOut((outcome + "\n").c_str(), TUtils::ConsoleStream::kError);
}

bool WxGUI::showFailurePage(int dialog) {
  const DialogSpec* record = engine_->getDialog(dialog, -1);
  if (!record || !(record->flags & kDialogFinish) || engine_->isAborted()) return false;
  const std::string report = engine_->getFailureReport();
  if (report.empty()) return false;
  failureShown_ = true;
  buildButtons(dialog, -1);
  if (record->flags & kDialogBadFinish) {
    // The script's failure page, and the report over it once the page is drawn.
    buildElements(dialog, -1);
    buildFields(dialog, -1);
    MainFrame* frame = frame_;
    const wxString caption = failureCaption();
    frame->CallAfter([frame, report, caption] {
      if (!frame->frontEnd() || frame->destroyRequested()) return;
      MainFrame::EngineScope scope(frame);
      showGuiMessageBox(wxString::FromUTF8(report), caption, wxOK | wxICON_ERROR);
    });
    return true;
  }
  // A page that would tell a success: the window's own, with the report, under its buttons.
  flushLogList();
  std::vector<PageElement>& table = frame_->elements(false);
  for (const PageElement& element : table) {
    if (element.window) element.window->Destroy();
  }
  table.clear();
  frame_->dropFields(false);
  frame_->fieldCommands().clear();
  int id = kFirstMainElementId;
  table.push_back(frame_->buildReportElement(report, id));
  return true;
}

int WxGUI::updateButtonsFromState(int dialog, int subDialog) {
  if (!engine_) return 0;
  int state = engine_->getRunState();
  if (state == kRunStepRunning) {
    stepRunning_ = true;
  } else if (stepRunning_) {
    stepRunning_ = false;
    stepEnded(dialog, subDialog);
  }
  if (engine_->evaluateDialogCondition(this) == 0) {
    engine_->setRunState(kRunConditionPending);
    state = kRunConditionPending;
  }
  if (state == kRunIdle) {
    enableButtons(true);
  } else if (state == kRunStepRunning || state == kRunConditionPending ||
             state == kRunInvalidInput || state == kRunBusy) {
    enableButtons(false);
  }
  return 0;
}

void WxGUI::stepEnded(int dialog, int subDialog) {
  if (subDialog < 0 || !frame_) return;
  // The step's outcome is final only when the page's activation is over (a revert keeps the run's
  // failure after its own success, say): the row is set once the engine is back.
  MainFrame* frame = frame_;
  frame->CallAfter([frame, dialog, subDialog] {
    if (WxGUI* gui = frame->frontEnd()) gui->showStepEnd(dialog, subDialog);
  });
}

void WxGUI::showStepEnd(int dialog, int subDialog) {
  if (!engine_ || !frame_ || engine_->isAborted()) return;
  // A page left meanwhile had its task set by the engine's step.
  if (engine_->getCurrentDialog() != dialog || engine_->getCurrentSubDialog() != subDialog) return;
  const DialogSpec* sub = engine_->getDialog(dialog, subDialog);
  if (!sub) return;
  const int task = sub->taskIndex >= 0 ? sub->taskIndex : subDialog;
  const TaskSpec* record = engine_->getTask(dialog, task);
  if (!record || record->state != kTaskCurrent) return;
  engine_->setTaskState(this, dialog, task, engine_->hasErrors() ? kTaskDoneWithErrors : kTaskDone);
}

int WxGUI::confirmCancel() {
  if (!engine_) return 1;
  // Message boxes only on the GUI thread: another thread has its question asked there.
  if (std::this_thread::get_id() != guiThread_) return confirmCancelElsewhere();
  return confirmCancelHere();
}

int WxGUI::confirmCancelElsewhere() {
  auto question = std::make_shared<CancelQuestion>();
  {
    std::lock_guard<std::mutex> lock(questionMutex_);
    if (!questionFrame_) return 0;
    // Answered ones go; the window's end answers the rest.
    questions_.erase(
        std::remove_if(questions_.begin(), questions_.end(),
                       [](const std::shared_ptr<CancelQuestion>& q) { return q->answered(); }),
        questions_.end());
    questions_.push_back(question);
    // The call is dropped with the window when the window goes first.
    MainFrame* frame = questionFrame_;
    frame->CallAfter([frame, question] {
      WxGUI* gui = frame->frontEnd();
      if (!gui || frame->destroyRequested()) {
        question->answer(0);
        return;
      }
      // The question's modal loop runs the timer and the idle work: the window (the box's parent)
      // stays until the answer.
      MainFrame::EngineScope scope(frame);
      question->answer(gui->confirmCancelHere());
    });
  }
  return question->wait();
}

int WxGUI::waitingQuestions() {
  std::lock_guard<std::mutex> lock(questionMutex_);
  return static_cast<int>(
      std::count_if(questions_.begin(), questions_.end(),
                    [](const std::shared_ptr<CancelQuestion>& q) { return !q->answered(); }));
}

void WxGUI::dropQuestionsLocked() {
  for (const auto& question : questions_) question->answer(0);
  questions_.clear();
}

int WxGUI::confirmCancelHere() {
  if (!engine_) return 1;
  // The session ends: nobody is left to answer, and the run ends whatever it is doing.
  if (sessionEnding()) return 1;
  char name[kCancelNameChars + 1] = {};
  if (engine_->getFullName(name, sizeof name) != 0) name[0] = '\0';
  const char* run = uninstallFlag_ ? "uninstallation" : "installation";
  // A run on its finish page, or one that committed, has nothing left to cancel: no question
  // claims to cancel it (closing the window ends it as it is, MainFrame::onClose).
  if (engine_->hasNothingToCancel()) {
    showGuiMessageBox(wxString::FromUTF8(std::string("The ") + run + " of " + name +
                                         " has ended: there is nothing left to cancel."),
                      "Cancel information", wxOK);
    return 0;
  }
  const int state = engine_->getRunState();
  if (state == kRunStepRunning) {
    showGuiMessageBox(wxString::FromUTF8(runningStepNotice(uninstallFlag_ != 0, name)),
                      "Cancel information", wxOK);
    return 0;
  }
  if (state == kRunBusy) {
    showGuiMessageBox("The installer is busy and cannot be interrupted", "Cancel information",
                      wxOK);
    return 0;
  }
  const std::string text =
      std::string("This will cancel the ") + run + " of\n" + name + "\nAre you sure?";
  return showGuiMessageBox(wxString::FromUTF8(text), "Cancel confirmation",
                           wxYES_NO | wxICON_INFORMATION) == wxYES
             ? 1
             : 0;
}

void WxGUI::pumpEvents() {
  if (yieldWatch_.Time() <= kYieldIntervalMs) return;
  yieldWatch_.Start();
  if (inYield_ || !wxTheApp) return;
  inYield_ = true;
  ++yields_;
  // Only when nobody else is yielding already: a nested yield is never started.
  wxTheApp->Yield(true);
  inYield_ = false;
}

int WxGUI::setOverallProgress(int percent) {
  if (overallBar_) {
    overallBar_->setValue(static_cast<unsigned>(percent));
  } else if (overallGauge_) {
    overallGauge_->SetValue(percent);
  }
  return 0;
}

int WxGUI::setCurrentProgress(int percent) {
  if (currentBar_) {
    currentBar_->setValue(static_cast<unsigned>(percent));
  } else if (currentGauge_) {
    currentGauge_->SetValue(percent);
  }
  return 0;
}

int WxGUI::setStatusText(const char* text) {
  if (statusControl_) statusControl_->SetLabel(wxString::FromUTF8(text ? text : ""));
  return 0;
}

int WxGUI::pumpEventsNow() {
  pumpEvents();
  return 0;
}

void WxGUI::flushLogList() {
  if (fileListControl_ && fileList_.length() > 0) {
    fileListControl_->AppendText(wxString::FromUTF8(fileList_.text(), fileList_.length()));
  }
  fileList_.clear();
  if (fileListControl_) dumpListForTests(listPage_, fileListControl_->GetValue().utf8_string());
}

int WxGUI::addLogLine(const char* text, bool flush) {
  // The lines of the copy step name what it has just written: where the tests may hold it.
  if (text && engine_ && engine_->getRunState() == kRunStepRunning) waitOnTestHold(*this);
  if (!fileListControl_) return 0;
  if (text) {
    fileList_.appendText(text);
    fileList_.appendChar('\n');
  }
  if (flush && fileList_.length() > 0) {
    fileListControl_->AppendText(wxString::FromUTF8(fileList_.text(), fileList_.length()));
    fileList_.clear();
  }
  return 0;
}

void WxGUI::clearLog() {
  if (fileListControl_) fileListControl_->Clear();
}

int WxGUI::messageBox(const char* text, int kind) {
  const std::string shown = boxText(text);
  if (kind == 1 && !wxTheApp) {
    // A notice before wxWidgets runs waits for it.
    notices_.push_back({shown, "Installation", wxOK | wxICON_INFORMATION});
    return 1;
  }
  long style = 0;
  if (kind == 0) {
    style = wxOK | wxCANCEL;
  } else if (kind == 1) {
    style = wxOK;
  } else if (kind == 2) {
    style = wxYES_NO;
  }
  const int answer = showGuiMessageBox(wxString::FromUTF8(shown), "Installation", style);
  if (kind == 1) return 1;
  if (kind == 0) return answer == wxOK ? 1 : 0;
  if (kind == 2) return answer == wxYES ? 1 : 0;
  return 0;
}

int WxGUI::beginStatusLine() { return 0; }

int WxGUI::endStatusLine() { return 0; }

int WxGUI::isGraphical() { return 1; }

int WxGUI::ignoreErrors() { return 0; }

int WxGUI::setTaskState(const char* name, const char* label, int state) {
  if (frame_) frame_->setTaskState(name, label, state);
  return 0;
}

int WxGUI::clearTasks() {
  if (frame_) frame_->taskRows().clear();
  return 0;
}

void WxGUI::showHelp() {
  if (!engine_) return;
  std::vector<char> url(kHelpUrlBuffer, '\0');
  if (engine_->getInstallHelpUrl(url.data(), kHelpUrlBuffer) != 0) {
    showGuiMessageBox("Sorry, no help is available for this product", "Error", wxICON_INFORMATION);
    return;
  }
  if (!plat::shellOpen(url.data())) {
    showGuiMessageBox("The help WebPage could not be opened.", "Error", wxICON_ERROR);
  }
}

void WxGUI::setError(const char* text, const char* caption) {
  if (!errorText_.empty()) return;
  errorText_ = cutText(text ? text : "", kErrorTextSize - 1);
  errorCaption_ = cutText(caption ? caption : "", kErrorTextSize - 1);
}

void WxGUI::showError() {
  if (errorText_.empty()) return;
  showGuiMessageBox(wxString::FromUTF8(errorText_), wxString::FromUTF8(errorCaption_),
                    wxICON_ERROR);
}

MainFrame* WxGUI::createMainFrame() {
  if (!engine_) return frame_;
  char name[kTitleNameBuffer] = {};
  if (engine_->getFullName(name, sizeof name) != 0) name[0] = '\0';
  const int dialog = engine_->getCurrentDialog();
  const wxSize client(scaled(engine_->getDialogWidth(dialog)),
                      scaled(engine_->getDialogHeight(dialog)));
  frame_ = new MainFrame(this, wxString::FromUTF8(name), client);
  {
    std::lock_guard<std::mutex> lock(questionMutex_);
    questionFrame_ = frame_;
  }
  windowBuilt_ = true;
  {
    // Building the first page runs the engine, whose loops take up the window's events: the
    // window ended meanwhile goes only when the page is built.
    MainFrame::EngineScope scope(frame_);
    engine_->goToDialog(dialog, this);
  }
  return frame_;
}

void WxGUI::frameDestroyed(MainFrame* frame) {
  {
    std::lock_guard<std::mutex> lock(questionMutex_);
    if (frame == questionFrame_) {
      questionFrame_ = nullptr;
      dropQuestionsLocked();
    }
  }
  if (frame != frame_) return;
  // The last page's list goes with the window.
  flushLogList();
  frame_ = nullptr;
  fileListControl_ = nullptr;
  statusControl_ = nullptr;
  currentGauge_ = nullptr;
  currentBar_ = nullptr;
  overallGauge_ = nullptr;
  overallBar_ = nullptr;
}
