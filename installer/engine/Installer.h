// The install engine: it implements InstallExchangeInfo, adds the operating-system operations that
// the Windows engine fills in, and holds the whole state of a run (the install script, the tables
// built from it, the dialog model, the variables, the navigation position and flags, the logs and
// the report list).
//
// The engine is used from one thread, the front end's. The only other thread that reaches it is the
// console control handler's, which calls requestCancel; nothing in the engine is locked.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/CleanupLog.h"
#include "engine/ColourTheme.h"
#include "engine/DialogSpec.h"
#include "engine/ErrorFlag.h"
#include "engine/FileSetRecord.h"
#include "engine/FixedText.h"
#include "engine/InstallExchangeInfo.h"
#include "engine/InstallFileRecord.h"
#include "engine/InstallTypeRecord.h"
#include "engine/PayloadAliasIndex.h"
#include "engine/PayloadEntries.h"
#include "engine/RewrittenLogSeal.h"
#include "engine/RunOutcome.h"
#include "engine/RunJournal.h"
#include "engine/VariableIndex.h"
#include "engine/VariableRecord.h"
#include "plat/FileHandle.h"
#include "tutils/CharString.h"
#include "tutils/FormatAttr.h"
#include "tutils/PFileConsole.h"
#include "tutils/PXML.h"
#include "tutils/PArray.h"
#include "tutils/StringRecords.h"

class ReportList;
struct FirewallPortRecord;
namespace TUtils {
class ParamList;
}

// The roles of the control variables, in the order of controlVariableNames.
enum ControlVariableRole {
  kRolePreviousInstallation = 0,
  kRoleLegacyInstallation,
  kRoleShouldUninstall,
  kRoleCustomizeSettings,
  kRoleProgressDetails,
  kRoleInstallError,
  kRoleUninstallError,
  kRoleDlgCondition,
  kRoleExternalLegacyInstallation,
  kRoleInstallationsCount,
  kControlVariableRoleCount
};

// The engine's run states.
enum RunState {
  kRunIdle = 0,
  kRunStepRunning = 1,
  kRunConditionPending = 3,
  kRunInvalidInput = 4,
  kRunBusy = 5,
};

// Bits of Installer::modeFlags.
enum ModeFlag : unsigned {
  kModeUninstall = 1,  // uninstall from an action log
  kModeBackup = 2,     // back up replaced files
};

class Installer : public InstallExchangeInfo {
 public:
  // Size of the condition buffer at first, and the step it grows by.
  static constexpr int kConditionBufferStep = 2048;

  Installer();
  ~Installer() override;

  // --- InstallExchangeInfo ---
  int getFullName(char* dest, int size) override;
  int getTitle(char* dest, int size) override;
  int getMajorVersion(char* dest, int size) override;
  int getVersionText(char* dest, int size) override;
  int getWebsite(char* dest, int size) override;
  int getSupportEmail(char* dest, int size) override;
  int getInstallLogFile(char* dest, int size) override;
  int getInstallBackupFile(char* dest, int size) override;
  int getUninstallCmd(char* dest, int size) override;
  int getUninstallXmlFile(char* dest, int size) override;
  int getInstallHelpUrl(char* dest, int size) override;
  int getPreviousInstallState() override { return previousInstallState; }
  int isUninstall() override { return (modeFlags & kModeUninstall) ? 1 : 0; }
  TUtils::RefBuffer<unsigned char> readPayloadFile(const char* alias, int* size) override;
  int getFileSetDest(const char* alias, char* dest, int size) override;

  DialogSpec* getDialog(int dialog, int subDialog) override;
  int getDialogCount() override { return dialogs.count(); }
  int getDialogWidth(int dialog) override;
  int getDialogHeight(int dialog) override;
  int getSubDialogCount(int dialog) override;
  int getCurrentDialog() override { return currentDialog; }
  int getCurrentSubDialog() override { return currentSubDialog; }
  int getVariableUsage(const char* name, int dialog, int subDialog) override;
  ControlSpec* getControl(int dialog, int index, int subDialog) override;
  int getControlCount(int dialog, int subDialog) override;
  ButtonSpec* getButton(int dialog, int index, int subDialog) override;
  int getButtonCount(int dialog, int subDialog) override;
  FieldSpec* getField(int dialog, int index, int subDialog) override;
  int getTaskCount(int dialog) override;
  TaskSpec* getTask(int dialog, int index) override;
  int getFieldCount(int dialog, int subDialog) override;

  int isAborted() override { return aborted.load(); }
  int isFinished() override { return finished; }
  int hasNothingToCancel() override;
  // The last step's error flag when it is set; otherwise 1 when the run has failed all the same
  // (runFailed: an earlier step, a logged failure, a cancel), else 0. Never 0 for a failed run.
  int hasErrors() override { return errorFlag != 0 ? static_cast<int>(errorFlag) : runFailed(); }
  std::string getFailureSummary() override;
  std::string getCancelledLine() override;
  std::string getFailureReport() override;
  int setInstallerDir(const char* path) override;
  int getInstallerDir(char* dest, int size) override;
  int setRunState(int state) override;
  int getRunState() override { return runState; }

  int expandVariables(const char* text, char* dest, int size, bool stopOnMissing) override;
  int getVariableDefault(const char* name, char* dest, int size) override;
  int getVariable(const char* name, char* dest, int size) override;
  int setVariable(const char* name, const char* value) override;
  int evaluateCondition(const char* condition) override;

  // Navigation (GoToDialog.cpp, GoNext.cpp, GoBack.cpp, ButtonActions.cpp, RunTriggers.cpp,
  // TaskStates.cpp, EvaluateDialogCondition.cpp).
  int evaluateDialogCondition(InstallerUI* ui) override;
  void doButtonAction(InstallerUI* ui, const char* action) override;
  void shiftDialog(InstallerUI* ui, int steps) override;
  int goBack(InstallerUI* ui, int steps) override;
  int goNext(InstallerUI* ui, int steps) override;
  int requestCancel(InstallerUI* ui) override;
  // Sets the aborted state; on a finish page, or once the run committed, the run counts as
  // finished instead (it is complete, or can no longer be taken back). Nothing once the run is
  // finished or aborted.
  void cancelConfirmed() override;
  // Logs the reason as a failure of the run (logFailure) and ends the run: nothing else runs.
  void failRun(const char* reason) override;
  int goToDialog(int dialog, InstallerUI* ui) override;
  int goToSubDialog(int dialog, int subDialog, InstallerUI* ui) override;
  void runTriggers(InstallerUI* ui, unsigned momentMask, int dialog, int subDialog) override;
  int refreshTaskStates(InstallerUI* ui) override;
  int setTaskState(InstallerUI* ui, int dialog, int task, int state) override;

  unsigned char hasColourTheme() override { return hasTheme; }
  int getThemeColour(int slot) override;
  ColourPair getDialogColours(int dialog, int subDialog) override;

  // --- Operations the engine adds; the operating-system ones are the Windows engine's ---
  // Uninstalls another product from its action log: 0 on success.
  virtual int uninstallOtherProduct(InstallerUI* ui, const char* name, const char* logPath,
                                    bool withBackup);
  // "[NAME]='value'": the result of setVariable; -1 for a null or malformed text.
  virtual int assignVariable(const char* assignment);
  // Mode 2 restores the default; other modes rebuild the value from the template (mode 1 also sets
  // the recalculation flag, others clear it). 0 when the variable is stored, else -1.
  virtual int resetVariable(const char* name, int mode);
  virtual bool isAppInstalled(const char* name, int view32);
  virtual int findInstalledApps(PArray<TUtils::CharString>* out, const char* nameFilter,
                                const char* publisher, int view32);
  virtual bool runAppUninstaller(const char* name, int flags, InstallerUI* ui,
                                 const char* extraArgs);
  virtual bool registerUninstallEntry();
  virtual int countInstalledProducts() = 0;
  virtual bool removeUninstallEntry(const char* name);
  virtual bool isAppRunning(const char* exeName, const char* directory) = 0;
  virtual bool stopApp(const char* exeName, bool runStop, const char* directory) = 0;
  // The environment and INI actions compose the record of their change into a growing text (left
  // untouched where the action writes none).
  virtual bool applyEnvironmentAction(const char* name, const char* value, int kind,
                                      std::string* record, InstallerUI* ui, bool isPath) = 0;
  virtual bool undoEnvironmentAction(const char* fields, InstallerUI* ui) = 0;
  virtual bool broadcastEnvironmentChange() = 0;
  virtual bool writeIniValue(const char* file, const char* section, const char* key,
                             const char* value, int kind, const char* beforeKey) = 0;
  virtual bool applyIniAction(const char* file, const char* section, const char* key,
                              const char* value, int kind, std::string* record, InstallerUI* ui,
                              bool isPath, const char* beforeKey) = 0;
  virtual bool undoIniAction(const char* fields, InstallerUI* ui) = 0;
  virtual bool createShortcut(int kind, const char* linkPath, const char* target,
                              const char* description, const char* args, const char* workDir,
                              const char* iconPath, char* record, int recordLen,
                              InstallerUI* ui) = 0;
  virtual bool removeShortcut(const char* fields, InstallerUI* ui) = 0;
  virtual bool runProgram(const char* program, const char* args, int flags, const char* workDir,
                          InstallerUI* ui, int pollMs, TUtils::CharString* output) = 0;
  // Copies the configuration-file path (cut to size - 1); 1.
  virtual int getConfigFilePath(char* dest, int size) = 0;
  // Called for every file the installation has written; nothing here.
  virtual void onFileInstalled(const char* path, const InstallFileRecord& record);
  virtual bool getAppUninstallLog(const char* name, char* dest, int size);
  // Firewall results: 0 done, 1 the firewall service is off, 2 failed. The adding ones tell what
  // they added (a rule that was there already is not): *added (may be null) for the application,
  // the protocol bits of the rule's `added` field for a port.
  virtual int addFirewallApp(const char* imagePath, const char* name, bool* added) = 0;
  virtual int removeFirewallApp(const char* imagePath) = 0;
  virtual int addFirewallPort(FirewallPortRecord* rule) = 0;
  virtual int undoFirewallAction(const char* fields) = 0;

  // Payload and script actions, filled in by the install actions: the payload entry of that alias
  // into a new buffer of size + 1 bytes ending in NUL (0, or -1 when there is none), and the
  // script's actions under every element with that tag name. The bodies here know no payload and no
  // actions.
  virtual int payloadFile(const char* alias, int* size, TUtils::RefBuffer<unsigned char>* buffer,
                          unsigned char* md5);
  // The bytes of the payload entry of that alias, for a caller that only reads them while the
  // engine lives: where the cabinet holds the entry whole they are seen in the cabinet buffer
  // (nothing copied), else extracted by payloadFile into `hold`, which keeps them. Same result and
  // digest as payloadFile.
  virtual int payloadFileBytes(const char* alias, std::string_view* bytes,
                               TUtils::RefBuffer<unsigned char>* hold, unsigned char* md5);
  virtual int runActions(InstallerUI* ui, const char* tag);

  // --- The payload, defined by the install actions (installer/actions/payload) ---
  // Stores the mode word and forgets the action-log input first. With kModeUninstall, only opens
  // path as the action-log input: 0, or -1. Otherwise records path as the payload file and loads
  // the payload from offset into the cabinet buffer and index: 0 or a negative code
  // (actions/payload/PayloadHeader.h).
  int loadPayload(const char* path, int64_t offset, unsigned mode);
  // The entry of that alias (exact bytes; the last of equal aliases wins) extracted by
  // payloadEntryData: 0, or -1 when no entry has the alias or the extraction fails. The body of
  // payloadFile for an engine that holds a real payload.
  int payloadFileByAlias(const char* alias, int* length, TUtils::RefBuffer<unsigned char>* buffer,
                         unsigned char* md5);
  // payloadFileBytes for an engine that holds a real payload: an entry of the solid cabinet whose
  // stored size is its size is seen where it lies; any other is extracted by payloadEntryData.
  int payloadBytesByAlias(const char* alias, std::string_view* bytes,
                          TUtils::RefBuffer<unsigned char>* hold, unsigned char* md5);
  // The entry at that position of the index into a new buffer of length + 1 bytes ending in NUL,
  // its stored digest into md5 (16 bytes; may be null). *length is 0 first; 0, or -1 for an index
  // out of range, an entry that does not lie within the cabinet or does not extract.
  int payloadEntryData(int index, int* length, TUtils::RefBuffer<unsigned char>* buffer,
                       unsigned char* md5);
  // The position of the last entry of the index whose alias is `alias` (exact bytes); -1 when none
  // or for a null alias. Looked up in an index of the aliases made once for the entries.
  int payloadAliasEntry(const char* alias) const;
  // Frees the cabinet buffer; the entries, which are read from it, are no longer listed.
  void releasePayload();

  // Installation and uninstallation steps of the install actions. The bodies here install and
  // uninstall nothing and fail (-1); uninstallLegacyApps finds nothing to uninstall (0).
  // Installs the file sets and the installation's other steps: 0, or -1 on failure.
  virtual int install(InstallerUI* ui);
  // Replays the open action log (PrepareUninstall first; backupPath may be null): 0, or -1.
  virtual int uninstall(InstallerUI* ui, const char* backupPath);
  // Once per engine: the backup file's path from the argument or from the action log's second line,
  // then the script's "PreUninstall" actions once; 0.
  virtual int PrepareUninstall(InstallerUI* ui, const char* backupPath);
  // Uninstalls the earlier and legacy installations when the script asks for it: 0, or non-zero
  // when one of them failed. May throw InstallerError.
  virtual int uninstallLegacyApps(InstallerUI* ui);
  // Writes back every file of the backup an installation took of an earlier installation before
  // removing it: 0, or -1 when the backup file cannot be read to its end or a file cannot be
  // written back.
  virtual int restoreBackupFile(const char* backupPath, InstallerUI* ui);

  // --- Runs that stopped half way (RunJournal.h); the bodies here find none ---
  // Takes over the journals of stopped runs of the product (full name; may be null) or of the
  // action log at logPath (may be null) and finishes them: an installation that had not committed
  // is rolled back, one that had is cleaned up, an uninstallation's last deletions are made once
  // its product is unregistered. Each run taken over is told in one line (to the front end, else
  // on standard output) and in the debug log. *logRolledBack (may be null) is set when a stopped
  // run was finished: an action log at logPath that is gone since has nothing left to undo. 0 when
  // nothing is left to do; -1 when a roll-back could not finish (its journal stays for the next
  // run, and the line names the command that finishes it); kAnotherRunLiving (nothing told) when a
  // living run of the product holds its journal.
  static constexpr int kAnotherRunLiving = -2;
  virtual int recoverStoppedRuns(const char* product, const char* logPath, InstallerUI* ui,
                                 bool* logRolledBack);
  // Why the action log at logPath is not the one the product's registration vouches for (one line
  // for the user; "" when it is, or when nothing vouches for it). With no product, the products
  // whose registration names logPath are asked.
  virtual std::string registeredLogFault(const char* product, const char* logPath);
  // The full name of the product whose registration names the action log at logPath (or keeps its
  // digest), for a command that names the log without its product; "" for none.
  virtual std::string productRegisteredWithLog(const char* logPath);
  // What a run of the product tells before its first change, and an uninstallation again at its
  // end, of the stopped runs of the product set aside because they could not be recovered that
  // still hold saved copies of files they replaced (KeptRuns.h): one line each; "" for none.
  virtual std::string keptRunsNotice(const char* product);
  // Gives back the saved copies a stopped run set aside (its kept journal at `journal`, a Windows
  // path) holds, where their places still hold what the run wrote, and keeps the rest: 0 when
  // every copy is back in its place; -1 otherwise. *report gets the lines for the user.
  virtual int giveBackKeptRun(const std::string& journal, std::string* report);
  // An uninstallation's last step once its product is unregistered: the action log, the backup
  // file, the uninstall copy of the script and their folders, which the replay left for the end
  // so that a stopped or failed uninstallation can run again. Nothing while the product is still
  // registered or when the replay failed. True when nothing is left to delete.
  virtual bool finishUninstallation(InstallerUI* ui, bool last);
  // The journal of this run (a temporary engine uses the one of the engine it works for).
  RunJournal& runJournal() { return borrowedJournal ? *borrowedJournal : ownJournal; }
  // The work of the run is made for good (an installation registered, or ended without a
  // registration to make): its journal and temporary files go.
  void settleRun();

  // --- Uninstalling another installation, defined by the install actions ---
  // On an engine whose action log is open: loads the install script named on the log's first
  // line, the product description, the file sets and the log's variables (the script's defaults
  // when the log's cannot be read). log, when given, becomes the engine's debug log. Throws
  // InstallerError on failure.
  void prepareLogUninstall(InstallerUI* ui, PConsole* log);
  // Saves every file and shortcut that the action log at logPath names into a new backup file and
  // the folder of every DIR record into the folders list (one a line). An installed file that is
  // itself a backup file is copied to a temporary file instead and listed in tempCopies. True
  // unless the log cannot be opened or saving a file failed.
  bool backupInstalledFiles(InstallerUI* ui, const char* fileBackup, const char* foldersList,
                            const char* logPath);

  // Files (CopyFileRaw.cpp, InstallerFileModification.cpp).
  // Copies a file in 1024-byte blocks: 1 when every byte was read and written, else 0.
  virtual int copyFile(const char* source, const char* destination);
  // Applies a text-file modification (command 1: add the specification's lines after its anchors).
  // 1 when done or for another command, 0 on failure; on success the record receives "ADDAFTER",
  // TAB, target, TAB, specification (cut to recordSize). Reports "Modifying <target>" to the front
  // end (may be null), with "FAILED : " in front and a report line on failure.
  virtual int applyFileModification(const char* target, const char* specification, int command,
                                    char* record, int recordSize, InstallerUI* ui);
  // Undoes one from its record (changed in place): 1 when undone, else 0. Reports "Undoing
  // modifications to <target>" likewise.
  virtual int undoFileModification(char* record, InstallerUI* ui);

  // --- Dialog parsers (ReadDialogs.cpp, ReadDialogElements.cpp) ---
  // Reads the children of Dialogs (or UninstallDialogs) into the dialog list: 0; -1 without the
  // list element; another negative value when reading a dialog's sub-dialogs failed.
  int readDialogs(bool uninstall);
  // A dialog's name, flags, condition, size and colours from its element (lists empty).
  DialogSpec readDialogSpec(int elementIndex);
  // Append the dialog element's fields, controls, buttons and triggers to the dialog; the buttons
  // and triggers give the dialog's number of them, the others 0.
  int readFields(DialogSpec& dialog);
  int readControls(DialogSpec& dialog);
  int readButtons(DialogSpec& dialog);
  int readTriggers(DialogSpec& dialog);
  // Appends the records of the dialog element's children to the lists named by `lists`
  // (dialogscript::ElementList bits) in one walk of the children; each list is given room for
  // exactly the records it gets, before the first.
  void readDialogElements(DialogSpec& dialog, unsigned lists);
  // The task list of a dialog with sub-dialogs: 0, or -1.
  int readTaskList(DialogSpec& dialog);
  // Its tasks and sub-dialogs: the number of buttons of all sub-dialogs, or -1.
  int readSubDialogs(DialogSpec& dialog);

  // --- Colour theme (InstallerColourTheme.cpp) ---
  // Start-up step: with a theme, fills every unset colour of the dialogs from it; without one,
  // turns the theme on when some dialog has a colour of its own.
  void prepareColourTheme();
  // Fills the unset colours of a dialog, its sub-dialogs and elements from the theme.
  void applyThemeToDialog(DialogSpec& dialog);

  // --- Dialog activation and special dialogs (ActivateDialog.cpp, ActivateWaitingDialogs.cpp) ---
  // Shows the page of the record just entered and does the work its special name stands for: 1 when
  // the caller should pass over it, 0 to stay. A null ui returns 0.
  virtual int activateDialog(int dialog, int subDialog, InstallerUI* ui, DialogSpec& record);

  // --- Saved answers and PostInstall (RunPostInstall.cpp, RewriteLogVariables.cpp,
  // WriteConfigFile.cpp) ---
  // Once per engine: the "PostInstall" actions, the action log's variables block rewritten, and the
  // configuration file after a console installation not driven by one; 0.
  int runPostInstall(InstallerUI* ui);
  // Replaces the variables block of the action log with the variables as they are now; throws
  // InstallerError (the log is then left as it was). What vouches for the log (rewrittenLogSeal)
  // vouches for the new one.
  void rewriteLogVariables();
  // What vouches for the log rewriteLogVariables writes anew; null (the engine's own) when nothing
  // does.
  virtual std::unique_ptr<RewrittenLogSeal> rewrittenLogSeal();
  // Writes the saved answers: 0; -1 for a null path or a file that cannot be created; 1 when the
  // document cannot be built or a write fails.
  int writeConfigFile(const char* path);

  // --- Revert, backup unpacking and clean-up log dialogs (CleanDirectoryFields.cpp,
  // RevertInstallation.cpp, CleanupLogDialogs.cpp) ---
  // Cleans the paths held by the variables of Directory fields.
  void cleanDirectoryFields();
  // True when the variable of every Directory field holds a full path (TUtils::isFullPath); each
  // one that does not is logged as a failure of the run.
  bool checkDirectoryFields();
  // Undoes this installation from a copy of its action log and restores the earlier ones: 0 when
  // everything was undone and restored, else non-zero.
  int revertInstallation(InstallerUI* ui);
  // Restores the earlier installations that this run uninstalled: 0, or 1 when one failed.
  int revertUninstallation(InstallerUI* ui);
  // At the end of a run: an installation that was cancelled after its copy step began, and that no
  // revert has undone since, is reverted now (without front end); a failed revert sets the error
  // flag.
  void revertCancelledInstallation();
  // At the end of a run (RunCommit.cpp): the cancelled installation reverted, then the run's
  // journal committed, or kept when a revert or an uninstallation's last deletions did not finish.
  void endRun(InstallerUI* ui);
  // Restores one uninstall backup {application, backup file, folder list}: true when restored.
  bool unpackBackup(InstallerUI* ui, const TUtils::StringTriple& backup);
  // Lists what the installs clean-up log still names on the front end's log list.
  void showCleanupLog(InstallerUI* ui);
  // One group of that listing; type 0 untagged, 1 files, 2 folders, 3 environment variables.
  void showCleanupGroup(InstallerUI* ui, const char* title, const PArray<TUtils::CharString>& items,
                        int type);
  // Removes the files, folders and environment variables the clean-up log names and keeps what
  // remains for the next clean-up; 0.
  int processCleanupLog(InstallerUI* ui);

  // --- Plain operations ---
  void setParameterList(TUtils::ParamList* list) { parameters = list; }
  void setDebugLog(PConsole* sink, int level) {
    debugLog = sink;
    debugLevel = level;
  }
  // The host of the debug log's file, as the user is told of it (empty: no file was written).
  void setDebugLogPath(const std::string& path) { debugLogPath = path; }

  // --- The run's outcome (RunOutcome.h) ---
  // True once the run has failed: a step failed (also one whose failure a later step's success
  // replaced in errorFlag), a failure was logged with logFailure, the user cancelled, or the
  // script's install or uninstall error variable is set.
  bool runFailed();
  // Marks the run failed without a reason of its own (the front end's run failed).
  void markRunFailed() { outcome.fail(); }
  // Why the run failed, as its last line, its box and its failure page tell it: an earlier
  // version's failed removal first (unless the installation committed after it), then the run's
  // own reasons, the ones beyond those kept counted. A failed run that kept no reason is told by
  // its report list's lines, or else as one whose step failed (not a cancelled one, which tells
  // what became of it instead).
  RunOutcome failureReasons();
  // The lines that stand under a failure page's heading when its report list shows none: each
  // reason, and "And N more" for those beyond; none for a run that did not fail or was cancelled.
  std::vector<std::string> getFailureLines();
  // Writes the line to the debug log, as logDebug does, and keeps it as a reason of the run's
  // failure: the run has failed.
  void logFailure(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  // An installation from saved answers that ended on a page for the runs that install nothing,
  // led there by a variable the answers lack, has failed (SavedAnswersEnd.cpp).
  void checkSavedAnswersEnd();
  // Dialogs without kDialogBadFinish: the first, the last, and the last sub-dialog of the last one
  // (when it has sub-dialogs); -1 when there is none.
  int firstRegularDialog() const;
  int lastRegularDialog() const;
  int lastRegularSubDialog() const;
  // Runs the script's "PreUninstall" actions once per engine; 0.
  int runPreUninstallOnce(InstallerUI* ui);

  // Variables (each text may be null).
  int defineVariable(const char* name, const char* value, const char* templateText,
                     uint8_t recalculate, const char* defaultValue);
  int setVariableDefault(const char* name, const char* defaultValue);
  // Expands "$NAME" references of a template: 1, or 0 for an undefined name or an output that does
  // not fit within size.
  int expandDollarVariables(const char* templateText, char* dest, int size);
  // Rebuilds every flagged variable but the changed one from its template.
  void recalculateVariables(int changedIndex);
  // After the saved answers of a configuration file were read (without recalculation): rebuilds
  // the variables flagged for recalculation that the file does not set.
  void recalculateAfterSavedAnswers(PXML& config);

  // --- Start-up: install script loading (InstallerRun.cpp, InstallerScriptTables.cpp,
  // InstallerPreviousInstallations.cpp, InstallerColourThemeReader.cpp) ---
  // The engine's whole life with one front end: reads the script, builds the tables, fills the
  // variables and runs the front end. The front end's result, or -1 when start-up fails. Progress
  // lines go to log (may be null).
  int run(InstallerUI* ui, PConsole* log);
  // The variables block of the open action log: 0, or -1 (the error goes to the debug log).
  int readActionLogVariables();
  // 0, or -1 when the script has no ProductDesc.
  int readProductDesc();
  // Install types, file sets and their files; 0.
  int readFileSets();
  // The ColourTheme element into the colour theme; 0.
  int readColourTheme();
  // The names of the control-variable roles: 0, or 1 without InstallerControlVariables.
  int readControlVariables();
  // Looks for registered earlier and legacy installations: 1 when the product itself is registered,
  // else 0; -1 when its full name cannot be read. Nothing is looked for when uninstalling.
  int checkPreviousInstallations(InstallerUI* ui, bool uninstall);
  // The number of external legacy installations found.
  int checkExternalLegacyApps();
  // Sets the variable named for a control-variable role; -1 when the script names none.
  int setControlVariable(int role, const char* value);
  // True when the variable named for a control-variable role holds a value other than "" and "0"
  // (the error roles are set to "1" when a step fails).
  bool isControlVariableSet(int role);

  // --- Variable sources (InstallerDefValues.cpp, InstallerExcludedVariables.cpp,
  // InstallerVariablesBlock.cpp, InstallerPreviousInstallLogs.cpp, InstallerUninstallOverrides.cpp)
  // --- DefValues of the script, then of the configuration file, then the -VARIABLE_ arguments: 0,
  // or -1 when the script has no DefValues or the configuration file cannot be loaded.
  int loadDefaultValues(InstallerUI* ui);
  // The DefValues section of a document: 0, or -1 when there is none.
  int readDefValues(PXML& document);
  // The -VARIABLE_<name> arguments, each name once (the first wins); 0.
  int applyCommandLineVariables();
  // Fills the exclusion list.
  void readExcludedVariables();
  // True when the name is not null and no exclusion keeps it out for the purpose (1 action log,
  // 2 configuration file).
  bool isVariableIncluded(const char* name, int mask) const;
  // True when a Password field of some dialog edits the variable (ASCII case ignored): its value is
  // written to neither file and shown as "***".
  bool isPasswordVariable(const char* name) const;
  // Writes the variables block (the variables included for the action log); 0.
  int writeVariablesToLog(PConsole* sink);
  // Reads the variables block of an open action log from its start: 0, or 1 when some VAR lines
  // were malformed; throws InstallerError when the block is missing or short.
  int readVariablesFromLog(FILE* file);
  // Reads the block of an action log (null: the product's own) into the variables; throws
  // InstallerError.
  void readPreviousInstallVariables(const char* path);
  // True when the block of that action log holds the variable; its value goes into dest.
  bool readVariableFromLogFile(const char* path, const char* name, char* dest, int size);
  // Looks for the install logs of the product and of legacy applications: true when the product's
  // own log exists without a registration. Nothing is looked for when uninstalling.
  bool detectPreviousInstallLogs(bool uninstall);
  // Copies the variables that UninstallOverrides name into the engine that uninstalls another
  // product (appName may be null).
  void applyUninstallOverrides(Installer* other, const char* appName);
  // Reports into another engine's list from now on (not owned).
  void setReportList(ReportList* list);

 protected:
  // Writes a line to the debug log when one is open.
  void logDebug(const char* format, ...) const TUTILS_PRINTF_FORMAT(2, 3);

  // Navigation helpers (GoToDialog.cpp): true when a condition text holds (empty and malformed
  // conditions hold); the number of sub-dialogs that navigation steps through (0 for a dialog
  // without HasSubDialogs, and for one whose tasks found no sub-dialog: such a dialog is navigated
  // as a plain one); the task row that belongs to a sub-dialog (-1 for none).
  bool holds(const char* condition);
  int subPageCount(int dialog);
  int taskIndexOf(int dialog, int subDialog);
  // A step's failure caught at a dialog boundary: logged, errorFlag set, shown and reported.
  void reportStepFailure(InstallerUI* ui, const char* message);
  // A change a step could not make (InstallerOutcome.cpp). The step's line ("FAILED to create
  // X"), followed by ": " and the reason when one is known, goes to the front end's log (flushed
  // when asked) and to the report list; the run's outcome keeps the same event with the same verb
  // and reason ("Could not create the shortcut X: reason", given without the reason as `failure`),
  // so that the last line, the box and standard error tell why. An empty failure keeps no reason
  // (a change the script lets fail). The line shown.
  std::string reportFailedChange(InstallerUI* ui, const std::string& line,
                                 const std::string& failure, const std::string& reason,
                                 bool flush = false);
  // Runs a step's work, catching what it throws: the failure is reported (reportStepFailure). True
  // when it threw.
  bool runGuarded(InstallerUI* ui, const std::function<void()>& work);
  // Marks the run as failed after a step threw, as the script's revert and failure dialogs test it:
  // UninstallError while uninstalling, otherwise InstallError (unless the front end ignores
  // errors).
  void markStepFailed(InstallerUI* ui, bool uninstalling);
  // The removal of the earlier installations before an installation's copy step (the special
  // dialog "Uninstall" of an installation run): a failure is told as a warning and sets the
  // script's UninstallError; it fails the run only when the installation does not commit after it.
  // The warning line to show (empty when nothing failed).
  std::string removeEarlierInstallations(InstallerUI* ui);
  // An installation whose registration failed is reverted at once (unless a revert ran already).
  void revertFailedRegistration(InstallerUI* ui);
  // The special dialogs that wait on programs and products (ActivateWaitingDialogs.cpp); pageShown
  // is the activation's page mark.
  void activateRunningApps(int dialog, int subDialog, InstallerUI* ui, DialogSpec& record,
                           bool* pageShown);
  void activateExternalUninstall(int dialog, int subDialog, InstallerUI* ui, DialogSpec& record,
                                 bool* pageShown);
  // The lines of the action log's variables block, each without its line end, with TAB, CR and LF
  // in names and values turned into blanks (InstallerVariablesBlock.cpp).
  std::vector<std::string> variablesBlockLines();

  // --- State of a run ---
  std::unique_ptr<unsigned char[]> payloadData;  // the cabinet buffer
  int64_t payloadSize = 0;                       // bytes in it
  PayloadEntries payloadEntries;                 // the entries of the cabinet buffer
  PXML script;                                   // the install script
  PArray<InstallTypeRecord> installTypes{100};
  PArray<FileSetRecord> fileSets;   // starts with kBlankFileSets blank records
  TextPool fileTexts;               // the texts of the file records, before them
  PArray<InstallFileRecord> files;  // starts with kBlankFiles blank records
  PArray<VariableRecord> variables{100};
  std::array<NameText, kControlVariableRoleCount> controlVariableNames;
  int guiFlag = 0;
  uint8_t readingDefaults = 0;  // 1 while DefValues are read: no recalculation
  unsigned modeFlags = kModeBackup;
  TUtils::ParamList* parameters = nullptr;  // not owned
  PathText installerDir;
  PathText payloadPath;
  RecordStore dialogRecords;  // the room of the lists of the dialogs read; before them, so that it
                              // goes after them
  PArray<DialogSpec> dialogs{16};
  PFileConsole actionLogSink;  // writer of an installation's action log
  plat::FileHandle actionLog;  // the action log read when uninstalling (and while reverting)
  std::string actionLogPath;   // where it was opened
  PathText backupFilePath;
  // Where the copy step left its action log and backup file when it could not move them to the
  // places the script names (empty when they reached them); the revert replays them from there.
  std::string installLogLeftAt;
  std::string installBackupLeftAt;
  // 0 while an installation's copy step has not yet moved its log to the script's place: the log
  // that lies there then is an earlier one (another product's, say), which a revert leaves alone.
  uint8_t logPlaceMayBeTheRuns = 1;
  // The run's own action log and backup file, kept in the temporary folder while the final places
  // hold the ones that carry an earlier installation forward: a revert replays these.
  std::string runLogAt;
  std::string runBackupAt;
  // The action log a revert replays, where it lies (empty outside a revert): the replay deletes it
  // last, once every record was undone, so that a revert that fails or stops keeps its record.
  std::string revertLogPath;
  CleanupLog cleanupLog;
  std::unique_ptr<ReportList> ownedReportList;  // the engine's own list while it uses it
  ReportList* reportList =
      nullptr;                 // the list in use: the own one or one borrowed by setReportList
  uint8_t ownsReportList = 1;  // 1 while reportList is the engine's own
  int currentDialog = -1;
  int currentSubDialog = -1;
  int runState = kRunIdle;
  // Dialog activations under way: a button the front end takes up while one runs (in a yield of its
  // work) changes no page and no variable.
  int activationDepth = 0;
  std::atomic<int> aborted{0};  // also read by the console control handler's thread
  int finished = 0;
  ErrorFlag errorFlag;
  RunOutcome outcome;
  std::string debugLogPath;
  int copyStepStarted = 0;    // an installation's copy step began
  int revertDone = 0;         // the installation was reverted
  int revertFailed = 0;       // a revert could not undo everything (the journal stays)
  int ownUninstallation = 0;  // this run uninstalls its product from the action log it opened
  int revertReplay = 0;       // the replay reverts an installation (a failed one, or a stopped one)
  int uninstallReplayFailed = 0;  // the replay of this uninstallation failed
  int registered = 0;             // the installation's registration was written (its commit)
  int unregistered = 0;           // the uninstallation removed the registration (its commit)
  // The names of the variables the saved answers (-configFile) hold.
  std::vector<std::string> savedAnswers;
  // Why registerUninstallEntry did not write the registration, in the system's words where the
  // system refused (empty: not known).
  std::string registrationFault;
  // Why the removal of the earlier installations failed (empty: it did not); a failure of the run
  // unless the installation registered after it.
  std::vector<std::string> earlierRemovalFailures;
  RunJournal ownJournal;
  RunJournal* borrowedJournal = nullptr;  // the journal of the engine this one works for
  int payloadSolid = 0;
  int previousInstallState = 0;
  int legacyInstallCount = 0;
  int legacyLogCount = 0;
  int externalLegacyCount = 0;
  PArray<TUtils::StringPair> previousInstallLogs{100};
  int legacyAppsDone = 0;
  int postInstallDone = 0;
  int preUninstallDone = 0;
  int prepareUninstallDone = 0;
  PArray<TUtils::StringTriple> uninstallBackups{100};
  PArray<TUtils::StringPair> tempCopies{100};
  PArray<TUtils::StringIntPair> excludedVariables{100};
  ColourTheme colourTheme;
  uint8_t hasTheme = 0;
  std::vector<char> conditionBuffer;
  int conditionBufferSize = kConditionBufferStep;
  PConsole* debugLog = nullptr;  // not owned
  int debugLevel = 0;

  static constexpr int kBlankFileSets = 64;
  static constexpr int kBlankFiles = 256;

 private:
  friend struct DefValueTypes;  // the readers of the DefValues DataTypes

  // The record of one child of a dialog element appended to the dialog's list, when the child
  // makes one (see ReadDialogElements.cpp).
  void addField(DialogSpec& dialog, int element);
  void addControl(DialogSpec& dialog, int element, int kind);
  void addButton(DialogSpec& dialog, int element);
  void addTrigger(DialogSpec& dialog, int element);

  // The text of the element at that path of the script (null: no element or no text).
  const char* scriptText(const char* path);
  // Product texts by element path; see InstallerProductTexts.cpp.
  int productText(const char* element, char* dest, int size);
  int uninstallPath(const char* element, char* dest, int size);
  // Variables: the stored record of a name (ASCII case ignored), searched last to first; -1.
  int findVariable(const char* name) const;
  // Brings the name index of findVariable up to the table: the records appended since are added,
  // and a table replaced or cut short is indexed anew.
  void indexVariables() const;
  // Makes room for `extra` more records at once (the index keeps up with the move).
  void reserveVariables(int extra);
  // The aliases of payloadEntries, made at the first look-up after the entries changed, for the
  // entries of version payloadIndexed_.
  mutable std::unique_ptr<PayloadAliasIndex> payloadIndex_;
  mutable uint64_t payloadIndexed_ = 0;
  // The index: each stored name to its last record, for the first variablesIndexed_ records of
  // the storage variablesStorage_.
  mutable VariableIndex variableIndex_;
  mutable int variablesIndexed_ = 0;
  mutable const VariableRecord* variablesStorage_ = nullptr;
  bool isBuiltInName(const char* name) const;
  // Cuts dest (holding a looked-up value) to what the substring modifiers of the reference select.
  void applySubstring(const char* reference, const std::string& modifiers, char* dest) const;
  // The value of a built-in name; false when it cannot be had.
  bool builtInValue(const char* name, std::string* value) const;
  // Expands [NAME] references into out (see VariableExpansion.cpp); false when stopOnMissing
  // stopped it. With literalMask, each output byte is marked 1 when it comes from a reference
  // inside quotes.
  bool expandReferences(const char* text, bool stopOnMissing, std::string* out,
                        std::vector<unsigned char>* literalMask);
  // Rebuilds a template into value (maxLength bytes at most); false on an undefined name or
  // overflow.
  bool expandTemplate(const char* templateText, int maxLength, std::string* value);
  // Appends a new record; returns its index.
  int appendVariable(const char* name, const char* value, const char* templateText,
                     const char* defaultValue, uint8_t recalculate);
};
