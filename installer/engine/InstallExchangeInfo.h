// The engine's interface as the front ends, dialog conditions and triggers see it: the product
// description, the dialog model, variables, conditions, navigation and colours.
//
// Every operation has a body of its own here (the interface's answer when nothing better is known),
// so a class that derives from it need not implement all of them. Buffers are the caller's: a
// destination and its size in bytes, NUL included; texts written into them are cut to size - 1
// bytes and terminated. Dialogs are addressed by their index in the engine's list, sub-dialogs by
// their position in the dialog's sub-dialogs (-1 = the dialog itself); ui is the calling front end.
#pragma once

#include <string>

#include "engine/ColourPair.h"
#include "tutils/RefBuffer.h"

class InstallerUI;
struct ButtonSpec;
struct ControlSpec;
struct DialogSpec;
struct FieldSpec;
struct TaskSpec;

class InstallExchangeInfo {
 public:
  InstallExchangeInfo() = default;
  InstallExchangeInfo(const InstallExchangeInfo&) = delete;
  InstallExchangeInfo& operator=(const InstallExchangeInfo&) = delete;
  virtual ~InstallExchangeInfo();

  // Texts of the product description: 0, or -1 when the script lacks the text.
  virtual int getFullName(char* dest, int size);
  virtual int getTitle(char* dest, int size);
  virtual int getMajorVersion(char* dest, int size);
  virtual int getVersionText(char* dest, int size);
  virtual int getWebsite(char* dest, int size);
  virtual int getSupportEmail(char* dest, int size);
  // Uninstall paths with variables expanded: 0; 1 when the expansion is empty; -1 when missing.
  virtual int getInstallLogFile(char* dest, int size);
  virtual int getInstallBackupFile(char* dest, int size);
  virtual int getUninstallCmd(char* dest, int size);
  virtual int getUninstallXmlFile(char* dest, int size);
  // A new temporary file name: 0, or -1.
  virtual int getTempFileName(char* dest, int size);
  virtual int getInstallHelpUrl(char* dest, int size);
  virtual int getPreviousInstallState();
  virtual int isUninstall();
  // The payload entry of that alias followed by one NUL that *size does not count; an empty buffer
  // when there is none.
  virtual TUtils::RefBuffer<unsigned char> readPayloadFile(const char* alias, int* size);
  // Writes the installed path of the file-set entry with that alias; the result carries no meaning.
  virtual int getFileSetDest(const char* alias, char* dest, int size);

  // The dialog model; null, 0 or -1 outside the lists.
  virtual DialogSpec* getDialog(int dialog, int subDialog);
  virtual int getDialogCount();
  virtual int getDialogWidth(int dialog);
  virtual int getDialogHeight(int dialog);
  virtual int getSubDialogCount(int dialog);
  virtual int getCurrentDialog();
  virtual int getCurrentSubDialog();
  // Which parts of the page depend on the variable: UpdateBit bits.
  virtual int getVariableUsage(const char* name, int dialog, int subDialog);
  virtual ControlSpec* getControl(int dialog, int index, int subDialog);
  virtual int getControlCount(int dialog, int subDialog);
  virtual ButtonSpec* getButton(int dialog, int index, int subDialog);
  virtual int getButtonCount(int dialog, int subDialog);
  virtual FieldSpec* getField(int dialog, int index, int subDialog);
  virtual int getTaskCount(int dialog);
  virtual TaskSpec* getTask(int dialog, int index);
  virtual int getFieldCount(int dialog, int subDialog);

  // Run state.
  virtual int isAborted();
  virtual int isFinished();
  virtual int hasErrors();
  // 1 when a cancel can change nothing any more: the run is on its finish page, or it made its
  // work visible as done (an installation registered, an uninstallation unregistered); else 0.
  virtual int hasNothingToCancel();
  // When the run has failed: one line that says why, and where its debug log is; else empty.
  virtual std::string getFailureSummary();
  // When the run was cancelled (by the user or the session's end): the line that ends it, saying
  // what became of its changes; else empty.
  virtual std::string getCancelledLine();
  // When the run has failed (and was not cancelled): what a window tells at its end, one sentence a
  // line in three paragraphs (an empty line between them): that the installation or uninstallation
  // of the product failed; why (each reason, with the system's own words where the system refused;
  // and "And N more." for those beyond the first ones; without reasons, the lines of the report
  // list or that it did not complete); what became of the product and what to do next, and where
  // the debug log is. Else empty.
  virtual std::string getFailureReport();
  virtual int setInstallerDir(const char* path);
  virtual int getInstallerDir(char* dest, int size);
  // 2 without a run-time condition, else 1 when it holds and 0 when not.
  virtual int evaluateDialogCondition(InstallerUI* ui);
  virtual int setRunState(int state);
  virtual int getRunState();

  // Variables and conditions.
  virtual int expandVariables(const char* text, char* dest, int size, bool stopOnMissing);
  virtual int getVariableDefault(const char* name, char* dest, int size);
  virtual int getVariable(const char* name, char* dest, int size);
  virtual int setVariable(const char* name, const char* value);
  // 1 holds, 0 does not, -1 malformed; callers test for non-zero.
  virtual int evaluateCondition(const char* condition);

  // Navigation.
  virtual void doButtonAction(InstallerUI* ui, const char* action);
  virtual void shiftDialog(InstallerUI* ui, int steps);
  virtual int showHelp(InstallerUI* ui);
  virtual int goBack(InstallerUI* ui, int steps);
  virtual int goNext(InstallerUI* ui, int steps);
  virtual int requestCancel(InstallerUI* ui);
  // The user confirmed a cancel in the front end (the window closed after the question, or closed
  // in a way that cannot be refused): the run ends as cancelled, without asking again.
  virtual void cancelConfirmed();
  // Ends the run as a failure for that reason (an answer the run cannot use); nothing here.
  virtual void failRun(const char* reason);
  virtual int goToDialog(int dialog, InstallerUI* ui);
  virtual int goToSubDialog(int dialog, int subDialog, InstallerUI* ui);
  virtual void runTriggers(InstallerUI* ui, unsigned momentMask, int dialog, int subDialog);
  virtual int refreshTaskStates(InstallerUI* ui);
  virtual int setTaskState(InstallerUI* ui, int dialog, int task, int state);

  // Colours.
  virtual unsigned char hasColourTheme();
  virtual int getThemeColour(int slot);
  virtual ColourPair getDialogColours(int dialog, int subDialog);
};
