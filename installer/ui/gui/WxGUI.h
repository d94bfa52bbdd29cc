// The graphical front end: the front-end interface on wxWidgets, with one window (MainFrame) in
// which every dialog of the install script is shown as a page.
//
// The engine never runs on a thread of its own here: run enters wxWidgets, whose start-up
// (InstallerApp) builds the window and lets the engine show the first dialog; from then on the
// engine is driven from the window's handlers (buttons, a 1000 ms timer, idle events) and keeps
// the window alive from its long loops through pumpEvents, which yields to wxWidgets at most once
// per 64 ms and never re-entrantly.
//
// A sub-dialog's task shows its end as soon as the working step of the sub-dialog (the copy step,
// say) has ended, not only when the next sub-dialog is entered.
//
// The progress page binds four named elements after every page build: "Destfilelist" (the log
// list), "Destination" (the status text, a label: see bindProgressPage), "Current" and "Overall"
// (gauges, or the themed progress bars on themed pages). The log lines are collected and written
// to the list only when flushed.
//
// A run that failed ends on a page or a box that says why (the engine's failure report): the
// final page of a failed run that is no failure page (it would tell a success) is replaced by a
// page of the window's own that shows the report under the page's buttons; a failure page is shown
// as the script has it, and the report comes in a box over it; a failed run that ends without a
// final page shows the report in a box as the front end ends. The report goes to standard error
// too, and a run cancelled (by the user, or the session's end) tells what became of it there.
//
// A notice (a message box with only OK) given before wxWidgets runs, such as the roll-back of a
// stopped run or the refusal of a second run, waits for it: the notices are shown, in their order,
// as the run starts and before the window is built, or, when the front end ends without having run
// (its run was refused), as it ends, in a start of wxWidgets of their own.
//
// Message boxes are shown only on the GUI thread: a cancel confirmation asked from another thread
// is put to the GUI thread (queued to the window) and the asking thread waits for the answer;
// without a window it is refused at once, and a question still waiting when the window goes is
// answered no. Once the session ends (engine/CancelRequest.h), a cancel is granted without a
// question, also while a step runs. When the window goes, the front end forgets it and every
// control it bound; the page operations then do nothing.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/stopwatch.h>

#include "tutils/TextBuilder.h"
#include "ui/GenericUI.h"

class CancelQuestion;
class MainFrame;
class wxCustomProgressBar;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// The yield interval of pumpEvents.
constexpr long kYieldIntervalMs = 64;
// Capacity of a remembered error's caption and text (bytes, NUL included).
constexpr int kErrorTextSize = 512;

class WxGUI : public GenericUI {
 public:
  explicit WxGUI(int uninstall);
  ~WxGUI() override;

  // --- InstallerUI ---
  int run() override;
  int end() override;
  int showDialog(int dialog) override;
  int showSubDialog(int dialog, int subDialog) override;
  int updateButtonsFromState(int dialog, int subDialog) override;
  int refreshDialog(int dialog, int subDialog, int updateFlags, bool focusDefault) override;
  int reloadFields(int dialog, int subDialog) override;
  int updateElementVisibility() override;
  void showElements(int dialog, int subDialog, bool show) override;
  int leaveDialog(int dialog) override;
  int leaveSubDialog(int dialog, int subDialog) override;
  int storeDialogFields(int dialog) override;
  int storeSubDialogFields(int dialog, int subDialog) override;
  int clearTasks() override;
  int closeSubDialog() override;
  int retainElement(const char* name) override;
  int confirmCancel() override;
  int enableButtons(bool enable) override;
  void pumpEvents() override;
  int setOverallProgress(int percent) override;
  int setCurrentProgress(int percent) override;
  int setStatusText(const char* text) override;
  int pumpEventsNow() override;
  int addLogLine(const char* text, bool flush) override;
  void clearLog() override;
  int messageBox(const char* text, int kind) override;
  int beginStatusLine() override;
  int endStatusLine() override;
  int isGraphical() override;
  int ignoreErrors() override;
  int setTaskState(const char* name, const char* label, int state) override;
  void showHelp() override;

  // --- GenericUI ---
  // Remembers the first error (each text cut to 511 bytes); later ones are ignored.
  void setError(const char* text, const char* caption) override;
  // Shows a remembered error in a message box: inside the running wxWidgets, or through the
  // platform's message box when wxWidgets does not run.
  void showError() override;
  // Shows the notices that wait (see above) and forgets them.
  void showNotices();
  // True while end() starts wxWidgets only for the notices.
  bool noticesOnly() const { return noticesOnly_; }

  // --- The window ---
  // Builds the window for the current dialog (client size = the dialog's size × page scale) and
  // lets the engine show that dialog; the window, or the existing one without an engine. A window
  // whose end was requested while the first page was built is still returned: it goes at the next
  // idle time.
  MainFrame* createMainFrame();
  MainFrame* frame() const { return frame_; }
  // Called by the window as it goes: forgets it and every control bound to it.
  void frameDestroyed(MainFrame* frame);

  // --- Page building (the main dialog's part for sub < 0, else the sub-dialog's) ---
  void buildButtons(int dialog, int sub);
  void buildElements(int dialog, int sub);
  void buildFields(int dialog, int sub);
  // Binds the progress page's four named elements.
  void bindProgressPage();
  // Writes the log lines not flushed yet into the page's list (when it has one) and forgets them:
  // done before the page's elements go, so that a page's lines never reach the next page's list.
  void flushLogList();
  std::string listPage_;  // the page of the bound list: "Dialog" or "Dialog SubDialog"

  // The uninstall flag given at construction.
  int wxUninstallFlag() const { return uninstallFlag_; }
  bool hasError() const { return !errorText_.empty(); }
  const std::string& errorText() const { return errorText_; }
  const std::string& errorCaption() const { return errorCaption_; }
  // How often pumpEvents yielded (tests).
  int yieldCount() const { return yields_; }
  // How many questions of other threads wait for the GUI thread (tests).
  int waitingQuestions();

 private:
  // The cancel confirmation on the GUI thread.
  int confirmCancelHere();
  // The cancel confirmation of another thread: asked on the GUI thread, waited for here.
  int confirmCancelElsewhere();
  // Answers no to every question still waiting and forgets them; under the question lock.
  void dropQuestionsLocked();

  // A working step of the page (run state 1) has ended: once the engine is back from the page's
  // activation, the task of that sub-dialog shows its end (done, or done with errors when the step
  // failed) unless it shows something else by then (showStepEnd).
  void stepEnded(int dialog, int subDialog);
  void showStepEnd(int dialog, int subDialog);

  // A box that waits for wxWidgets: its text, caption and style.
  struct Notice {
    std::string text;
    std::string caption;
    long style;
  };

  // The final page of a failed run (a Finish dialog while the engine has a failure report): true
  // when the page was built here (the window's own page, or the script's failure page with the
  // report to come in a box).
  bool showFailurePage(int dialog);
  // The caption of the boxes that report a failure.
  const char* failureCaption() const;
  // The run's outcome on standard error when it failed or was cancelled.
  void tellOutcomeOnTerminal();

  // Validates every field, writing the validation variables: true when all are valid.
  bool validateFields();
  // Lays the fields of one part out again from the running row.
  void layoutFields(bool sub);

  wxStopWatch yieldWatch_;
  bool inYield_ = false;
  int uninstallFlag_;
  MainFrame* frame_ = nullptr;
  TUtils::TextBuilder fileList_{1024};
  wxTextCtrl* fileListControl_ = nullptr;
  wxStaticText* statusControl_ = nullptr;
  wxGauge* currentGauge_ = nullptr;
  wxCustomProgressBar* currentBar_ = nullptr;
  wxGauge* overallGauge_ = nullptr;
  wxCustomProgressBar* overallBar_ = nullptr;
  std::string errorCaption_;
  std::string errorText_;
  int yields_ = 0;
  std::vector<Notice> notices_;
  bool ran_ = false;           // run was entered
  bool windowBuilt_ = false;   // the window was built (its pages were shown)
  bool failureShown_ = false;  // the failure report was shown (on a page or in a box)
  bool noticesOnly_ = false;   // end() runs wxWidgets for the notices alone
  bool stepRunning_ = false;   // updateButtonsFromState saw the run state 1 last
  std::thread::id guiThread_ = std::this_thread::get_id();  // the thread that built the front end
  // Questions of other threads: the window that takes them (null when none does) and those that
  // wait for their answer.
  std::mutex questionMutex_;
  MainFrame* questionFrame_ = nullptr;
  std::vector<std::shared_ptr<CancelQuestion>> questions_;
};
