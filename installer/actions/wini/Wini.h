// The Windows engine: the install engine (Installer) completed with the operations that touch the
// machine. The program builds one for its whole run; one more, temporary, exists while another
// product is uninstalled from its action log.
//
// Its own operations:
//   - uninstall registration under HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\<full
//     name> with REG_SZ values (DisplayIcon, DisplayName, DisplayVersion, HelpLink, Publisher,
//     UninstallString), and queries about installed products by name or by publisher, in the native
//     or the 32-bit registry view;
//   - the action log of an installed product (the quoted path after -uninstall= in its
//     UninstallString), and running an installed product's uninstaller, waiting for the named
//     events "TarnUninstallerStart" and "TarnUninstallerEnd" that the uninstaller signals;
//   - temporary file names: each call creates a new empty file "tninstall*.tmp" in the user's
//     temporary folder, exclusively, so names never collide between processes;
//   - running programs by name (isAppRunning, stopApp);
//   - the install actions' copy step (install), the replay of an action log (uninstall), the
//     removal of earlier and legacy installations (uninstallLegacyApps), the restore of a backup
//     file (restoreBackupFile) and closing an uninstallation (closeActionLog). Their bodies live in
//     installer/actions/ beside the action log and the backup file they work on.
//
// The stages of the copy step that follow the files (environment, INI files, text-file edits,
// shortcuts, firewall, additional installations) and the update of the installs clean-up log are
// operations of their own below; so are the environment, INI, shortcut, firewall and program
// operations of the engine.
//
// Texts in and out are UTF-8. Results: the Windows operations true for done; the firewall ones 0
// done, 1 service not reachable, 2 failed; the steps 0 or -1. A null front end skips every
// front-end call. Everything runs on the engine's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "actions/RemoveCreatedDirs.h"
#include "engine/Installer.h"
#include "tutils/ErrorChain.h"
#include "tutils/FileReplacement.h"
#include "tutils/PathText.h"
#include "tutils/RefBuffer.h"

class BackupFile;
struct ActionLogRecord;
class CreatedFolders;
class IdenticalFiles;
class InstallLogWriter;
class FirewallOperations;
namespace TUtils {
class ThreadManager;
}

class Wini : public Installer {
 public:
  // Bits of the error mask of the copy step's stages, in the order they run.
  enum StageBit {
    kStageEnvironment = 1,
    kStageIniFiles = 2,
    kStageFileModifications = 4,
    kStageShortcuts = 8,
    kStageFirewall = 16,
    kStageAdditionalInstall = 32,
  };
  // Flags of runProgram.
  enum RunFlag {
    kRunShellOpen = 1,       // open the text with the shell's "open" verb; no other bit matters
    kRunWait = 2,            // direct mode: wait and succeed on exit code 0
    kRunAsRoot = 4,          // not used here
    kRunAsynchronous = 8,    // on the run-program thread, polled while the front end pumps
    kRunShowProgress = 16,   // while polling, one percent of overall progress per poll
    kRunNoErrorOutput = 32,  // not used here
    kRunUnquoted = 64,       // the program path is not put in double quotes
    kRunCapture = 128,       // collect the standard output (direct mode)
  };
  // Flags of runAppUninstaller.
  enum UninstallerFlag { kUninstaller32BitView = 1, kUninstallerRunProgram = 2 };
  // Milliseconds stopBusyExecutable waits for a stopped program in the copy step and the replay.
  static constexpr int kBusyExecutableTimeoutMs = 2000;
  // Capacities the registration and the queries keep (with their NUL).
  static constexpr int kConfigFileMax = TUtils::kPathBufferSize - 1;
  static constexpr int kUninstallCmdBuffer = 4096;
  static constexpr int kFullNameBuffer = 512;

  // debugLevel: the program's debug level; graphical: 1 when the graphical front end runs;
  // ignoreErrors: the ignoreErrors switch. Kept for the temporary engine of another product's
  // uninstallation.
  Wini(int debugLevel, int graphical, int ignoreErrors);
  // Ends the threads of the run-program thread manager (forcibly) and deletes it.
  ~Wini() override;

  // --- Settings ---
  // Keeps at most TUtils::kPathBufferSize - 1 bytes of the path; a null path changes nothing.
  void setConfigFile(const char* path);
  // The kept path cut to size - 1 (nothing written for size 0); always 1.
  int getConfigFilePath(char* dest, int size) override;
  int settingDebugLevel() const { return debugLevel_; }
  int settingGraphical() const { return graphical_; }
  int settingIgnoreErrors() const { return ignoreErrors_; }

  // --- Temporary files and help ---
  // Creates a new empty file in the temporary folder and gives its path: 0, or -1 (dest empty).
  int getTempFileName(char* dest, int size) override;
  // Opens the script's help address with the shell: 1 when started, 0 without an address or when
  // the shell refused. The front end is not used.
  int showHelp(InstallerUI* ui) override;

  // --- Uninstall registration ---
  // The uninstall program (in double quotes when quote is set) and its arguments
  // -uninstall="<install log>" -uninstallApp="<full name>", each cut to its buffer. False, with a
  // debug-log line, when the script lacks UninstallCmd, InstallLogFile or the full name.
  bool getUninstallCommand(char* cmd, int cmdSize, char* args, int argsSize, bool quote);
  // Writes the values of the registration (the six above, and the action log's digest when the log
  // carries one: RegisteredLogDigest.h). False (with a debug-log line) when a script value is
  // missing (nothing is written then), the key cannot be opened or created, or a value write fails.
  bool registerUninstallEntry() override;
  // Deletes the registration of that product (native view): false for a null name or a failure.
  bool removeUninstallEntry(const char* name) override;

  // --- Installed products (view32: bit 0 chooses the 32-bit view) ---
  // True when the product's uninstall key opens (null name: this product's full name).
  bool isAppInstalled(const char* name, int view32) override;
  // The products of a publisher (exact REG_SZ Publisher value) whose name holds nameFilter
  // (case-sensitive; null or empty keeps all), appended to out when given: their number; 0 for a
  // null publisher.
  int findInstalledApps(PArray<TUtils::CharString>* out, const char* nameFilter,
                        const char* publisher, int view32) override;
  // The products whose Publisher is "Quill Software Ltd" (native view).
  int countInstalledProducts() override;
  // The action log of an installed product: the text between -uninstall=" and the next double
  // quote of its UninstallString, cut to size - 1. False for null arguments or when not found.
  bool getAppUninstallLog(const char* name, char* dest, int size) override;

  // --- Other products ---
  // Runs an installed product's uninstaller (null name: this product). Flag 1 reads the 32-bit
  // view. Flag 2 runs the UninstallString through runProgram with extraArgs and waits. Otherwise
  // the string (with " -gui=0" when the engine is not graphical) is started as a command line and
  // the call waits up to 60 s for "TarnUninstallerStart" and then up to 300 s for
  // "TarnUninstallerEnd". True when the uninstaller was started (flag 2: when it succeeded).
  bool runAppUninstaller(const char* name, int flags, InstallerUI* ui,
                         const char* extraArgs) override;
  // Uninstalls another installation from its action log (logPath, or the one its registration
  // names) on a temporary engine with this engine's settings: 0, or -1. InstallerError from the
  // start-up of the other engine passes through.
  int uninstallOtherProduct(InstallerUI* ui, const char* name, const char* logPath,
                            bool withBackup) override;
  // The integrated uninstallation itself, on the temporary engine `other`: 0, or -1.
  virtual int uninstallOtherInstallation(Wini& other, InstallerUI* ui, const char* name,
                                         const char* logPath, bool withBackup);

  // --- Running programs ---
  // True when a process whose program file is named exeName (ASCII case ignored) runs, and, with a
  // directory, its program lies in that folder or below it (whole path components; both paths
  // cleaned and compared ignoring ASCII case).
  bool isAppRunning(const char* exeName, const char* directory) override;
  // Stops the first matching process: with runStop its own program is run with "-stop" first and
  // given kStopRunTimeoutMs to end; a process still running then is terminated. True when one was
  // terminated or ended by its "-stop" run. With a directory, a process whose program path cannot
  // be read is never a candidate.
  bool stopApp(const char* exeName, bool runStop, const char* directory) override;
  // Milliseconds a "-stop" run may take before stopApp gives up waiting on it; settable for tests.
  int stopRunTimeoutMs = kStopRunTimeoutMs;
  static constexpr int kStopRunTimeoutMs = 30000;

  // --- Environment, INI files, shortcuts, programs and firewall ---
  bool applyEnvironmentAction(const char* name, const char* value, int kind, std::string* record,
                              InstallerUI* ui, bool isPath) override;
  bool undoEnvironmentAction(const char* fields, InstallerUI* ui) override;
  bool broadcastEnvironmentChange() override;
  bool writeIniValue(const char* file, const char* section, const char* key, const char* value,
                     int kind, const char* beforeKey) override;
  bool applyIniAction(const char* file, const char* section, const char* key, const char* value,
                      int kind, std::string* record, InstallerUI* ui, bool isPath,
                      const char* beforeKey) override;
  bool undoIniAction(const char* fields, InstallerUI* ui) override;
  bool createShortcut(int kind, const char* linkPath, const char* target, const char* description,
                      const char* args, const char* workDir, const char* iconPath, char* record,
                      int recordLen, InstallerUI* ui) override;
  bool removeShortcut(const char* fields, InstallerUI* ui) override;
  // The bytes of the shortcut createShortcut makes (a shell link's hold the target's times as they
  // are now): false, with no bytes, for a kind that cannot be made or a missing argument (why in
  // shortcutFault_).
  bool shortcutBytes(int kind, const char* linkPath, const char* target, const char* description,
                     const char* args, const char* workDir, const char* iconPath,
                     std::vector<uint8_t>* bytes);
  std::string shortcutFault_;
  // Writes the bytes as the link (when `composed`) and tells the front end "Create shortcut " and
  // the link, or "FAILED to create shortcut ", the link and why (reportFailedChange: the report
  // list and the run's reasons have it too). True when the link was written.
  bool writeShortcutBytes(bool composed, const char* linkPath, const std::vector<uint8_t>& bytes,
                          InstallerUI* ui);
  // Runs a program (flags: RunFlag); see WiniRunProgram.cpp. False for a null program.
  bool runProgram(const char* program, const char* args, int flags, const char* workDir,
                  InstallerUI* ui, int pollMs, TUtils::CharString* output) override;
  int addFirewallApp(const char* imagePath, const char* name, bool* added) override;
  int removeFirewallApp(const char* imagePath) override;
  int addFirewallPort(FirewallPortRecord* rule) override;
  int undoFirewallAction(const char* fields) override;

  // --- Script actions (RunActions.cpp, RunRegistryActions.cpp) ---
  // Runs the actions of every script element with that tag name: -1 for a null tag, else 0, or 1
  // when a CreateFile action failed.
  int runActions(InstallerUI* ui, const char* tag) override;
  // Runs the registry entries (AddValue, AddKey, RemoveValue, RemoveKey) below the Registry element
  // at that index, recording what they create in the action log: the open one of an installation,
  // or, outside one, the script's install log file, appended to.
  void runRegistryActions(InstallerUI* ui, int element);

  // --- Payload ---
  int payloadFile(const char* alias, int* size, TUtils::RefBuffer<unsigned char>* buffer,
                  unsigned char* md5) override;
  int payloadFileBytes(const char* alias, std::string_view* bytes,
                       TUtils::RefBuffer<unsigned char>* hold, unsigned char* md5) override;
  // Position of the last payload entry with that alias (exact bytes), or -1.
  int findPayloadEntry(const char* alias) const;

  // --- The install actions' steps (installer/actions/) ---
  // The copy step: 0, or -1 when anything failed.
  int install(InstallerUI* ui) override;
  // The replay of the open action log: 0, or -1.
  int uninstall(InstallerUI* ui, const char* backupPath) override;
  // Once per engine: removes earlier and legacy installations when ShouldUninstall asks for it.
  // Non-zero when one of them failed (UninstallError is then "1").
  int uninstallLegacyApps(InstallerUI* ui) override;
  // Restores the backup of an earlier installation, every file as it was (see Installer): 0, or -1.
  int restoreBackupFile(const char* backupPath, InstallerUI* ui) override;
  // The saved files a restore could not write back, each in the report and as a reason of the
  // run, with the system's words where the restore kept them: true when there was one.
  bool reportFailedRestores(const BackupFile& backup);
  // Stops the program of a file that cannot be written because it runs (its name holds ".exe",
  // ASCII case ignored; only a program of that name started from the file's folder), waits up to
  // timeoutMs for it to end, and deletes the file: true when the file was deleted.
  bool stopBusyExecutable(InstallerUI* ui, const char* path, int timeoutMs);
  // Undoes one FIREWALL record (the text after its kind): false when the firewall operation failed
  // or the record is neither "APP" nor "PORT".
  bool undoFirewallLine(const char* record, InstallerUI* ui);
  // Undoes one REGVAL record: deletes the value, reported when that fails ("FAILED to delete
  // registry value ..."). True when it was deleted or is gone already.
  bool undoRegistryValue(const ActionLogRecord& record, InstallerUI* ui);
  // The script's CreateFile action: writes the payload entry of the alias into an existing folder
  // under the entry's own name and returns the file's path. With expand, the content's variable
  // references are expanded (whole, whatever its size); with strip, the path loses its extension.
  // The file mode is not used. Raises InstallerError: "ERROR: Alias and/or destingation are not
  // specified!", "WARNING: Alias \"%s\" is not included in the installation", "ERROR: Could not
  // decompress the specified alias (%s)!", "ERROR: Destination directory does NOT exist (%s)!",
  // "ERROR: Could not create file (%s)!" (also when writing it fails; the file is then removed).
  std::string createFileFromAlias(const char* alias, const char* folder, bool expand, bool strip,
                                  int fileMode);
  // The script's ChangeOwner action: writes "WARNING: Change file owner is NOT implemented on
  // Windows!" to the debug log; -1.
  int changeFileOwner(const char* file, const char* owner);
  // What vouches for the action log the engine rewrites (WiniRewrittenLogSeal.cpp).
  std::unique_ptr<RewrittenLogSeal> rewrittenLogSeal() override;
  // The place of the action log the product's own uninstallation replays, which it deletes last
  // (ReplayedLogPlace.cpp): the log its registration names, else the log replayed; "" for none.
  std::string replayedLogPlace();
  // Frees the cabinet, closes the action-log input, deletes the temporary files of the saved older
  // installations and of the set-aside backup files, and empties both lists; 0.
  int closeActionLog();

  // --- Runs that stopped half way (RecoverStoppedRuns.cpp, FinishUninstallation.cpp) ---
  int recoverStoppedRuns(const char* product, const char* logPath, InstallerUI* ui,
                         bool* logRolledBack) override;
  std::string registeredLogFault(const char* product, const char* logPath) override;
  std::string productRegisteredWithLog(const char* logPath) override;
  bool finishUninstallation(InstallerUI* ui, bool last) override;
  // --- Stopped runs set aside and the saved copies they hold (GiveBackKeptRun.cpp) ---
  std::string keptRunsNotice(const char* product) override;
  int giveBackKeptRun(const std::string& journal, std::string* report) override;

 protected:
  // The stages of the copy step after the files, in the order of StageBit: 0 done, non-zero
  // failed. "AdditionalInstall" runs the script's actions of that tag.
  virtual int installEnvironmentActions(InstallerUI* ui);
  virtual int installIniActions(InstallerUI* ui);
  virtual int installFileModifications(InstallerUI* ui);
  virtual int installShortcuts(InstallerUI* ui);
  virtual int installFirewallRules(InstallerUI* ui);
  virtual int runAdditionalInstall(InstallerUI* ui);
  // Adds this installation's entries to the installs clean-up log; reports its own failures in the
  // debug log and never fails the installation.
  virtual void updateCleanupLog();

  // The run-program thread manager, created by the first asynchronous program run; owned.
  TUtils::ThreadManager* runProgramThreads = nullptr;
  // The copy step's action log while its stages run (null outside them); not owned.
  InstallLogWriter* installLog = nullptr;
  // The copy step's backup file of replaced files while its stages run (null outside them); not
  // owned. A stage that replaces a file of the user's (a link) saves it there first.
  BackupFile* installBackup = nullptr;
  // Writes one record to the copy step's action log: true when it reached the file whole. False
  // outside the copy step (with a debug-log line). With `sync`, the record is forced to disk too
  // (a record naming a change of something that was there before, made right after it).
  bool writeInstallRecord(const std::function<TUtils::ErrorChain(PConsole&)>& write,
                          bool sync = false);
  // Why the last record could not be written, as the user reads it: the install log's reason
  // (InstallLogWriter::error, in the system's words where the system refused the write).
  std::string installRecordFault() const;
  // While a stage of the copy step runs the environment or INI operations: called with the record
  // of each change right before the change is made; false leaves the change unmade (the operation
  // then fails). Empty otherwise.
  std::function<bool(const std::string&)> recordBeforeChange;
  // Why the last key applyIniAction could not set failed, as the run tells it ("" after a success).
  std::string iniFault_;
  // Takes back the records written after the mark of the copy step's action log (their change
  // was not made): true when done. The mark is InstallLogWriter::mark (0 outside the copy step).
  int64_t installRecordMark() const;
  bool takeBackInstallRecords(int64_t mark);
  // Notes an entry in the run's journal: true when noted, or when the run keeps no journal. False
  // leaves why in journalFault_ (the journal's path, and a path it cannot hold or the system's
  // reason), for the step that fails with it.
  bool noteInJournal(std::initializer_list<std::string> entry);
  std::string journalFault_;
  // Syncs the folders that hold these paths (each folder once): true when all are on disk.
  bool syncFoldersOf(const std::vector<std::string>& paths);

 private:
  // One file record of the copy step, index of count (InstallOneFile.cpp); sets *failed.
  void installFileRecord(InstallerUI* ui, int index, int count, InstallLogWriter& log,
                         BackupFile& backup, bool* failed);
  // The folder the copy step's last file was written into ("" before the first): the next file
  // of the same folder finds it there without looking again.
  std::string copyStepFolder_;
  // Whether the copy step made that folder itself, and the names its records have named in it
  // since: a file of such a folder that no record named before cannot be there, so it is not
  // looked for.
  bool copyStepFolderMade_ = false;
  std::unordered_set<std::string> copyStepFolderNames_;
  // pathKey of the uninstall copy of the script ("" when the script names none): an earlier copy
  // there is saved and replaced like a file marked BackupExisting, so that a run taken back gives
  // the earlier installation its own script again.
  std::string uninstallScriptKey_;
  // A change of the copy step made with the next batch (InstallOneFile.cpp), in the order of its
  // records: folders to make (`kFolder`, its DIR record), new files (`kNew`), files that were there
  // before and are written again in place (`kInPlace`) or kept as they are (`kKept`, identical to
  // the payload's), users' files to replace (`kOver`), whose saved copies are written into the
  // backup file at once and whose records are written once the saved copies are on disk, and
  // users' files kept as they are whose saved copies the removal of the earlier installation
  // carried (`kSavedKept`: the copy saved and recorded as for `kOver`, nothing written). The
  // records of a batch reach the disk in one sync before any of its changes is made; a batch is
  // the whole copy step but where a file is named twice or the contents held reach kBatchBytes.
  struct PendingFile {
    enum Kind { kFolder, kNew, kInPlace, kKept, kOver, kSavedKept };
    Kind kind = kNew;
    std::string path;                       // the file, or the folder (with its separator)
    int missing = 0;                        // a folder's levels to make
    TUtils::RefBuffer<unsigned char> data;  // holds the payload bytes `content` points into
    std::string expanded;                   // or the expanded text (then `content` is empty)
    std::string_view content;
    int logTargets = 0;
    int64_t mark = 0;   // the action log's size before its records
    bool over = false;  // its FILE record says OVER (a kept BackupExisting file)
    bool flush = false;
    int index = 0;
    int count = 0;
    // A replaced file's new content, written beside it and synced, waiting to take its place.
    std::unique_ptr<TUtils::FileReplacement> replacement;
    std::string error;  // why it could not be written
  };
  std::vector<PendingFile> pendingFiles_;
  // The paths of the pending files (folders aside): a file named twice is found in one look-up.
  std::unordered_set<std::string> pendingPaths_;
  size_t pendingBytes_ = 0;
  // pathKey of each folder level the pending folders make.
  std::unordered_set<std::string> plannedFolders_;
  // Writes the records of a pending change, held for the batch's sync: true when written.
  bool recordPending(InstallLogWriter& log, const PendingFile& file);
  // Makes the pending changes: the saved copies of the files replaced and then the records synced
  // first; a change that cannot be made is reported and its records taken back (the changes after
  // it are recorded again and made as a new batch).
  void makePendingFiles(InstallerUI* ui, InstallLogWriter& log, BackupFile& backup, bool* failed);
  // Ends one file of the copy step: the clean-up log, the report (a failure with the system's
  // reason, which the run keeps too unless withReason is false: its folder's failure told why; a
  // file that held its bytes already is "Keep"), the progress, the test hold.
  void finishCopiedFile(InstallerUI* ui, const std::string& path, int logTargets, bool existed,
                        bool fileFailed, bool flush, int index, int count,
                        const std::string& reason = std::string(), bool withReason = true,
                        bool kept = false);
  // The files the copy step wrote, forced to disk together before the log and backup file take
  // their places (with the folders whose names the run changed).
  std::vector<std::string> copiedFiles_;
  // The refusal of an installation whose action log, backup file or uninstall copy of the script
  // would take the place of another installed product's (PlacesOfAnotherProduct.cpp); "" when
  // none does.
  std::string placesOfAnotherProduct();
  // Ends a copy step that fails before its first change: the installation has failed (whatever
  // -ignoreErrors says: there is nothing to register). -1.
  int copyStepNotBegun(InstallerUI* ui);
  // Moves a temporary file of the copy step to its place (rename, else copy): true when it is
  // there; otherwise the temporary file is kept and named in the debug log.
  bool moveToFinalPlace(const char* temp, const char* target, const char* what);
  // Deletes the files the script's UninstallWildcards name (a step of the replay) that lie inside
  // the created folders, but those for which keep answers true.
  void deleteUninstallWildcards(InstallerUI* ui,
                                const std::function<bool(const std::string&)>& keep,
                                const CreatedFolders& created);
  // Notes in the run's journal what the product's own uninstallation keeps for its end
  // (lastFiles_, lastDirs_), and, when the replay succeeded, that it did.
  void noteLastDeletions(bool replayed);
  // Takes over one stopped run (RecoverStoppedRuns.cpp): 0 done, -1 not finished.
  int finishStoppedRun(RunJournal& journal, InstallerUI* ui, std::string* notice);
  int rollBackStoppedInstallation(RunJournal& journal, InstallerUI* ui, std::string* notice);
  // Where a stopped installation whose journal lost its "FINAL" entry moved its log: the action
  // log of its product at the place its "LOG" entry, the log this run was given or the product's
  // registration names, made since the stopped run began and not the registered one; "".
  // Its backup file's place (the log's second line) goes to *backup.
  std::string movedLogOf(const RunJournal& journal, std::string* backup);
  // The action log the run that takes over stopped runs was given ("" when none).
  std::string recoveryLogPath_;
  // The program keptRunsNotice names to give a kept run's copies back, found at its first call.
  std::string runAgainProgram_;
  int finishStoppedUninstallation(RunJournal& journal, std::string* notice);
  // Deletes the files and removes the created folders an uninstallation kept for its end: true
  // when none is left. Unless `tellFailures`, a file that cannot be deleted is not told yet (a
  // later, last try will), and the folders wait for it.
  bool deleteLastFiles(const std::vector<std::string>& files,
                       const std::vector<CreatedDirRecord>& dirs, InstallerUI* ui,
                       bool tellFailures = true);
  // Sets aside copies of another installation's action log and of the backup file its second line
  // names, listed in tempCopies for the revert (UninstallOtherInstallation.cpp).
  // True when every one that exists was set aside.
  bool setAsideLogAndBackup(const char* log, const char* logCopy);
  // At the end of a copy step whose log's place holds the log of an earlier installation of the
  // product that this run did not remove (CarryEarlierInstallation.cpp): sets the earlier log and
  // backup file aside for a revert and writes, into temporary files, the log and the backup file
  // that carry the earlier installation's records forward. 0 when there is no such log, 1 when
  // *mergedLog and *mergedBackup were written (synced), -1 when they could not be.
  int carryEarlierInstallation(const char* logTemp, const char* backupTemp, const char* logPath,
                               std::string* mergedLog, std::string* mergedBackup);
  std::string carryFault_;  // why carryEarlierInstallation gave -1
  // Runs a program's own file with "-stop", bounded by stopRunTimeoutMs: true when that run ended
  // by itself (a run that did not is terminated).
  bool askToStop(const std::string& executable);
  // Whether the firewall holds (and enables) an application's rule, and which protocols of a port
  // it holds (bits of kFirewallTcp and kFirewallUdp), before a rule is recorded and added: 0, 1
  // (the service cannot be reached) or 2 (failed).
  int firewallAppState(const char* imagePath, bool* present);
  int firewallPortState(int port, unsigned protocols, unsigned* present);
  // Runs `work` on a firewall session of its own and releases it: 0 when it returns, 1 (a
  // warning) when the firewall service cannot be reached, 2 when it fails; what it threw goes to
  // the debug log under `what` ("Firewall App", "Firewall Port"), and the text of a failure (2)
  // stays in firewallFault_ for the line that tells it.
  int runFirewallOperation(const char* what, const std::function<void(FirewallOperations&)>& work);
  std::string firewallFault_;

  int debugLevel_;
  int graphical_;
  int ignoreErrors_;
  std::string configFile_;
  // What the product's own uninstallation keeps for its end, and whether its replay succeeded.
  std::vector<std::string> lastFiles_;
  std::vector<CreatedDirRecord> lastDirs_;
  bool replayed_ = false;
  // The files a roll-back's replay deletes at its end (the stopped run's log and backup file at
  // their final places), with the created folders that hold them.
  std::vector<std::string> removeAtEnd_;
  // A roll-back's replay has done all it can when what it leaves has no saved copy at all (its
  // backup file was removed, or never held it): such files are named here, not failed on.
  bool acceptMissingCopies_ = false;
  // The replay's backup file is there but could not be read, or kept saved copies it did not give
  // back: a file left without its copy may have it there, and the backup file must stay.
  bool copiesUnread_ = false;
  std::vector<std::string> leftWithoutCopy_;
  // A roll-back's replay takes away only what was made since the stopped run began (the birth
  // time of its journal, in nanoseconds; 0: no such limit): its log may have been planted.
  int64_t runBegan_ = 0;
  std::vector<std::string> leftOlder_;
  bool madeSinceRunBegan(const std::string& path) const;
  // The levels of a created folder's record that the replay may remove (see madeSinceRunBegan).
  CreatedDirRecord levelsMadeSinceRunBegan(const CreatedDirRecord& dir) const;
  // pathKey of the action logs of the installations this run uninstalled (their records are
  // undone: nothing of them is carried forward).
  std::unordered_set<std::string> uninstalledLogs_;
  // The folders the product's earlier installation made that its removal by this run left (a file
  // it could not delete, a file of the user's, its action log kept): the new installation's log
  // names them as made (DIR records before its own records), so that its uninstallation removes
  // them when they are empty (adoptLeftFolders, writeAdoptedFolders).
  std::vector<CreatedDirRecord> adoptedFolders_;
  void adoptLeftFolders(const char* logPath);
  bool writeAdoptedFolders(InstallLogWriter& log);
  // An earlier installation removed before the copy step keeps the files this installation would
  // write again unchanged (IdenticalFiles.h): the replay of its log asks keepIdentical_ (set on
  // the engine that replays it) before it deletes a file its log says it created, or gives back the
  // saved copy of a user's file it replaced, and leaves the files it answers true for, with the
  // created folders that hold them (adopted as those left for another reason are). A revert of
  // this installation removes them with its own folders, and the earlier installation's saved
  // files and folders list bring back all it had.
  std::shared_ptr<IdenticalFiles> keepIdentical_;
  // The same table on the engine whose copy step follows the removal: which kept files the earlier
  // installation made, and the users' saved copies it carries (null when no removal kept any).
  std::shared_ptr<IdenticalFiles> keptByRemoval_;
  // The table for this installation (IdenticalFiles.h).
  std::shared_ptr<IdenticalFiles> identicalFiles();
};
