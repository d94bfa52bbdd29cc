// The text-mode front end of the installer and uninstaller.
//
// It walks the engine's dialogs on standard output: dialog texts (plain, RTF or the installer's
// markup) are printed and paged to the terminal's height, the dialog fields are asked as console
// questions through the input provider, status and log lines are printed, message boxes become
// questions, and a cancel request is answered by the run state (once the session ends, a cancel is
// granted whatever the state). A quiet mode prints nearly nothing. Interactive and unattended runs
// differ only in the input provider. A page text that cannot be read whole shows as far as it goes
// and says that the rest cannot be shown (ui/PageTextNotices.h); the questions of a page that
// showed a text are answered only by keys pressed after the text was shown (on a terminal).
//
// Threads: everything runs on the front end's thread. A CTRL-C is posted by the console control
// thread (engine/CancelRequest.h) and taken up here: by a question that waits (its read wakes up),
// and between steps by the navigation loop, the log and progress calls and the wait of an automated
// dialog. confirmCancel itself only reads the run state, prints and releases the question.
#pragma once

#include <climits>

#include "engine/FixedText.h"
#include "tutils/TextBuilder.h"
#include "ui/GenericUI.h"

class ConsoleUI : public GenericUI {
 public:
  ConsoleUI(int uninstall, int ignoreErrors, int quiet);
  ~ConsoleUI() override;

  // The navigation loop: the current dialog, then one step forward after another until the engine
  // is finished or aborted or a step fails; returns the last step's result (0 when the engine was
  // aborted at the start).
  int run() override;
  // Clears the status line and tells the input provider that the run is over.
  int end() override;
  // The banner before dialog 0, then the dialog's texts and questions.
  int showDialog(int dialog) override;
  // The dialog's texts from the first control not yet handled, then its questions.
  int showSubDialog(int dialog, int subDialog) override;
  int updateButtonsFromState(int, int) override { return 0; }
  int refreshDialog(int, int, int, bool) override { return 0; }
  int reloadFields(int, int) override { return 0; }
  int updateElementVisibility() override { return 0; }
  void showElements(int, int, bool) override {}
  int leaveDialog(int) override { return 0; }
  int leaveSubDialog(int, int) override { return 0; }
  // The answers are stored when each question is answered.
  int storeDialogFields(int) override { return 0; }
  int storeSubDialogFields(int, int) override { return 0; }
  int clearTasks() override { return 0; }
  int closeSubDialog() override { return 0; }
  int retainElement(const char*) override { return 0; }
  // Refused (0) while installing (run state 1) or busy (5), each with its message; otherwise the
  // abort message, the pending question released, 1.
  int confirmCancel() override;
  int enableButtons(bool) override { return 0; }
  // Takes up a posted cancel request.
  void pumpEvents() override;
  int pumpEventsNow() override;
  int setOverallProgress(int percent) override;
  // Also marks the status line active.
  int setCurrentProgress(int percent) override;
  // Kept (one line feed at its end removed) and, unless the status line is active, printed.
  int setStatusText(const char* text) override;
  // The text on a line of its own, unless quiet.
  int addLogLine(const char* text, bool flush) override;
  void clearLog() override {}
  // kind 0 OK/Cancel, 1 information, 2 yes/no; 1 when accepted, 0 otherwise (also when the
  // question was aborted); 1 at once when quiet.
  int messageBox(const char* text, int kind) override;
  int beginStatusLine() override;
  int endStatusLine() override;
  int isGraphical() override { return 0; }
  int setTaskState(const char*, const char*, int) override { return 0; }

  // The dialog's fields as questions; a field whose variable feeds the dialog's Dynamic triggers
  // runs them after its answer. 0, or -1 without input provider or engine.
  virtual int askFields(int dialog, int subDialog);
  virtual int askDialogFields(int dialog) { return askFields(dialog, -1); }

  // The status text as kept (at most kStatusTextSize - 1 bytes).
  const char* statusText() const { return statusText_.c_str(); }

 private:
  static constexpr int kStatusTextSize = 300;

  // Overwrites the status line with blanks and ends it (not in quiet mode).
  void clearStatusLine();
  // Prints a text, a page of the terminal's height at a time.
  void page(const char* text);
  void showMarkdown(const char* text);
  void showRtf(const char* text, const char* alias);
  // Prints the Text controls of a dialog whose conditions hold (a quiet run's last page).
  void printPageTexts(int dialog);
  // Prints why the run failed (and where its debug log is), once per run; nothing for a run that
  // has not failed.
  void tellFailureSummary();
  // Shows the payload entry of a text control; false when the engine was aborted at its prompt.
  bool showTextControl(const char* alias, bool markdown);
  void takeCancelRequest();
  // After a question: standard input that ended aborts the run.
  void checkInputEnded();

  bool statusLine_ = false;
  int quiet_;
  int overallProgress_ = 0;
  int currentProgress_ = 0;
  FixedText<kStatusTextSize> statusText_;
  TUtils::TextBuilder pageBuilder_;

  // Progress through the controls of the dialog shown. (One console front end exists per process,
  // so this is the process's progress.)
  int lastDialog_ = INT_MIN;
  int lastSubDialog_ = INT_MIN;
  int nextControl_ = 0;
  bool conditionFlag_ = false;

  // The cancel being asked for comes from standard input that ended, not from CTRL-C.
  bool endOfInput_ = false;
  // Why the run failed was printed.
  bool failureTold_ = false;
};
