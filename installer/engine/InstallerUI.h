// The front-end interface that the install engine drives. The engine owns it; the front ends of
// installer/ui (the console and the window) implement it, so no arrow of the layers runs back up.
//
// The engine never draws anything itself: it asks the front end to run its loop, to present a
// dialog or sub-dialog, to store the values the user typed, to show progress, status and log text,
// to ask a question and to confirm a cancel request. Dialogs are addressed by a dialog index and a
// sub-dialog index (-1 = the dialog itself), as the engine numbers them. Texts are NUL-terminated
// UTF-8; the interface never takes ownership of a text. A result that no caller reads is 0.
//
// All operations run on the front end's thread, except confirmCancel, which the engine's cancel
// request also calls from the console control handler's thread: implementations of it touch only
// state that is safe to change from another thread.
#pragma once

class InstallerUI {
 public:
  InstallerUI() = default;
  InstallerUI(const InstallerUI&) = delete;
  InstallerUI& operator=(const InstallerUI&) = delete;
  // The program entry deletes the front end through this interface.
  virtual ~InstallerUI();

  // Runs the front end's whole navigation loop; returns 0 on success, anything else is a failure.
  virtual int run() = 0;
  // Called once right after run.
  virtual int end() = 0;
  // Presents a dialog that just became current.
  virtual int showDialog(int dialog) = 0;
  // Presents a sub-dialog (the console also calls it with -1 for a plain dialog).
  virtual int showSubDialog(int dialog, int subDialog) = 0;
  // Enables the buttons in run state 0 and disables them in states 1, 3, 4 and 5.
  virtual int updateButtonsFromState(int dialog, int subDialog) = 0;
  // Refreshes the page after variables changed; the flags are the engine's variable-usage bits
  // (1 elements, 2 fields, 4 tasks, 8 buttons).
  virtual int refreshDialog(int dialog, int subDialog, int updateFlags, bool focusDefault) = 0;
  // Reloads the field values and their enable conditions.
  virtual int reloadFields(int dialog, int subDialog) = 0;
  // Re-evaluates the show conditions of the page's elements.
  virtual int updateElementVisibility() = 0;
  // Shows the page's elements whose show condition holds and hides the others.
  virtual void showElements(int dialog, int subDialog, bool show) = 0;
  // Called after a dialog change and before showDialog (the dialog about to be shown).
  virtual int leaveDialog(int dialog) = 0;
  // The same before showSubDialog.
  virtual int leaveSubDialog(int dialog, int subDialog) = 0;
  // Writes the page's field values into their variables (the dialog being left).
  virtual int storeDialogFields(int dialog) = 0;
  // The same for a sub-dialog; -1 means the dialog itself.
  virtual int storeSubDialogFields(int dialog, int subDialog) = 0;
  // Forgets the task-list state of the page.
  virtual int clearTasks() = 0;
  // Removes the sub-dialog part of the page.
  virtual int closeSubDialog() = 0;
  // That element of the page being left survives the page change.
  virtual int retainElement(const char* name) = 0;
  // 1 when the user grants the cancel, 0 when refused (also while a step is running or busy).
  virtual int confirmCancel() = 0;
  // Enables or disables the page's buttons (the front end calls it itself).
  virtual int enableButtons(bool enable) = 0;
  // Lets the front end stay responsive inside long loops.
  virtual void pumpEvents() = 0;
  // Overall progress, 0 to 100.
  virtual int setOverallProgress(int percent) = 0;
  // Progress of the current item, 0 to 100 (the engine does not call it).
  virtual int setCurrentProgress(int percent) = 0;
  // Phase texts and the final result texts of install and uninstall.
  virtual int setStatusText(const char* text) = 0;
  // Processes pending window events at once; called before bursts of log lines.
  virtual int pumpEventsNow() = 0;
  // One line for the front end's log; a null text with flush only flushes.
  virtual int addLogLine(const char* text, bool flush) = 0;
  // Empties the page's log list.
  virtual void clearLog() = 0;
  // kind 0 OK/Cancel, 1 information with OK, 2 yes/no; 1 when the user accepted (OK, yes).
  virtual int messageBox(const char* text, int kind) = 0;
  // Called before and after a phase that reports progress; -1 when the front end has no status
  // line.
  virtual int beginStatusLine();
  virtual int endStatusLine();
  // 1 for a graphical front end, 0 for the console.
  virtual int isGraphical() = 0;
  // Non-zero: the engine neither sets the InstallError control variable nor reports the errors.
  virtual int ignoreErrors() = 0;
  // Shows the task row of that name with the label of its new state (0 to 4).
  virtual int setTaskState(const char* name, const char* label, int state) = 0;
  // Presents the product's help (the engine does not call it); does nothing here.
  virtual void showHelp();
};
