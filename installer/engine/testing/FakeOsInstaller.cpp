/*
 * Stands in for the Windows side of the installer engine: an operation is logged as one line of
 * text and then answered from fields the test has filled in. The log line comes first, so a call
 * that later throws or fails still appears in osCalls and, when set, in the trace. The larger
 * steps (install, uninstall and the like) also run test callbacks, throw on request through
 * maybeThrow, set the error control variables and give the front end a closing status text.
 * PrepareUninstall, activateDialog and requestCancel add their log entry around the inherited
 * Installer code, which still does the work.
 */
#include "engine/testing/FakeOsInstaller.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/testing/RecordingUI.h"
#include "engine/FirewallPortRecord.h"
#include "engine/InstallerError.h"
#include "engine/ReportList.h"
#include "engine/TextCut.h"
#include "plat/KnownFolders.h"
#include "plat/Process.h"
#include "tutils/PathClean.h"

namespace {

std::string q(const char* text) { return quotedOrNull(text); }

// Folds only the letters A to Z, so "Tarn.EXE" equals "tarn.exe" while bytes outside ASCII must
// match exactly. The lengths are compared first, which keeps b[i] within the text in the loop. A
// null b equals nothing, not even an empty string.
bool equalsIgnoringCase(const std::string& a, const char* b) {
  if (!b || a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char ca = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char cb = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (ca != cb) return false;
  }
  return true;
}

// The path cleaned as the process checks of the Windows engine clean it.
std::string cleaned(const std::string& path) {
  // cleanPath edits its argument in place, so it gets a writable, null-terminated copy. The result
  // is read back up to the first null, which lets the cleaned path be shorter than the input.
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  TUtils::cleanPath(buffer.data());
  return buffer.data();
}

// True when the process's folder contains the folder asked for (null: any folder).
bool inFolder(const std::string& processFolder, const char* directory) {
  // This is a substring test on the two cleaned paths, not a comparison of whole folder names: a
  // search for "App" accepts a process in "App2" or in a folder below it. find compares case
  // exactly, unlike the test of the program name.
  return !directory || cleaned(processFolder).find(cleaned(directory)) != std::string::npos;
}

}  // namespace

int FakeOsInstaller::uninstallOtherProduct(InstallerUI*, const char* name, const char* logPath,
                                           bool withBackup) {
  record("uninstallOtherProduct(" + q(name) + ", " + q(logPath) + ", " + (withBackup ? "1" : "0") +
         ")");
  return uninstallOtherResult;
}

bool FakeOsInstaller::isAppInstalled(const char* name, int view32) {
  record("isAppInstalled(" + q(name) + ", " + std::to_string(view32) + ")");
  // A null name asks about the engine's own product. The buffer is declared outside the if because
  // name points into it during the search below. When getFullName reports an error the answer is
  // false, whatever products are scripted.
  char own[512] = {};
  if (!name) {
    if (getFullName(own, sizeof own) != 0) return false;
    name = own;
  }
  for (const Product& p : installedProducts) {
    // Only the lowest bit of view32 selects the registry view, so 3 finds products with view32 1
    // and 2 finds those with 0. A scripted product must hold exactly 0 or 1 to be found. The name
    // must match in full, case included.
    if (p.name == name && p.view32 == (view32 & 1)) return true;
  }
  return false;
}

int FakeOsInstaller::findInstalledApps(PArray<TUtils::CharString>* out, const char* nameFilter,
                                       const char* publisher, int view32) {
  record("findInstalledApps(" + q(nameFilter) + ", " + q(publisher) + ", " +
         std::to_string(view32) + ")");
  // Without a publisher nothing is found, though the call has been recorded.
  if (!publisher) return 0;
  int found = 0;
  for (const Product& p : installedProducts) {
    if (p.publisher != publisher || p.view32 != (view32 & 1)) continue;
    // A null or empty filter lets every name through. Otherwise it may occur anywhere in the name:
    // "Tarn" accepts "Tarn 2" but not "TARN".
    if (nameFilter && *nameFilter && p.name.find(nameFilter) == std::string::npos) continue;
    ++found;
    // A caller that only wants the count can pass a null list. Names are appended, so what the
    // list already held stays.
    if (out) out->append(TUtils::CharString(p.name.c_str()));
  }
  return found;
}

bool FakeOsInstaller::runAppUninstaller(const char* name, int flags, InstallerUI*,
                                        const char* extraArgs) {
  record("runAppUninstaller(" + q(name) + ", " + std::to_string(flags) + ", " + q(extraArgs) + ")");
  return operationResult;
}

bool FakeOsInstaller::registerUninstallEntry() {
  record("registerUninstallEntry()");
  // Placed after the record, so a scripted failure still leaves the attempt in osCalls.
  maybeThrow("registerUninstallEntry");
  return operationResult;
}

int FakeOsInstaller::countInstalledProducts() {
  record("countInstalledProducts()");
  int n = 0;
  for (const Product& p : installedProducts) {
    // Counts one fixed publisher, and only products outside the 32-bit view. Products a test
    // scripts under another publisher leave the count at 0.
    if (p.publisher == "Quill Software Ltd" && !p.view32) ++n;
  }
  return n;
}

bool FakeOsInstaller::removeUninstallEntry(const char* name) {
  record("removeUninstallEntry(" + q(name) + ")");
  // A null name fails even when operationResult is true. The scripted products are not changed, so
  // isAppInstalled still finds the product afterwards.
  return name != nullptr && operationResult;
}

bool FakeOsInstaller::isAppRunning(const char* exeName, const char* directory) {
  record("isAppRunning(" + q(exeName) + ", " + q(directory) + ")");
  // From here the answer comes from the machine, and runningApps is ignored.
  if (realProcesses) return realProcessRunning(exeName, directory);
  for (const RunningApp& app : runningApps) {
    if (equalsIgnoringCase(app.exeName, exeName) && inFolder(app.directory, directory)) return true;
  }
  return false;
}

bool FakeOsInstaller::stopApp(const char* exeName, bool runStop, const char* directory) {
  record("stopApp(" + q(exeName) + ", " + (runStop ? "1" : "0") + ", " + q(directory) + ")");
  maybeThrow("stopApp");
  for (size_t i = 0; i < runningApps.size(); ++i) {
    // Only the first match is removed, so two scripted instances of one program need two calls.
    // The reference and the index are stale after erase, which is why the function returns at
    // once. The real process list is not consulted here, even with realProcesses set.
    const RunningApp& app = runningApps[i];
    if (!equalsIgnoringCase(app.exeName, exeName) || !inFolder(app.directory, directory)) continue;
    runningApps.erase(runningApps.begin() + static_cast<long>(i));
    return true;
  }
  return false;
}

bool FakeOsInstaller::applyEnvironmentAction(const char* name, const char* value, int kind,
                                             std::string* record, InstallerUI*, bool isPath) {
  // The parameter named record hides the member function, so the call needs this->.
  this->record("applyEnvironmentAction(" + q(name) + ", " + q(value) + ", " + std::to_string(kind) +
               ", " + (isPath ? "1" : "0") + ")");
  // The undo record is filled in whatever operationResult says, so a caller finds "NONE" there
  // after a scripted failure too.
  if (record) *record = "NONE";
  return operationResult;
}

bool FakeOsInstaller::undoEnvironmentAction(const char* fields, InstallerUI*) {
  record("undoEnvironmentAction(" + q(fields) + ")");
  return operationResult;
}

bool FakeOsInstaller::broadcastEnvironmentChange() {
  record("broadcastEnvironmentChange()");
  // Succeeds regardless of operationResult.
  return true;
}

bool FakeOsInstaller::writeIniValue(const char* file, const char* section, const char* key,
                                    const char* value, int kind, const char* beforeKey) {
  record("writeIniValue(" + q(file) + ", " + q(section) + ", " + q(key) + ", " + q(value) + ", " +
         std::to_string(kind) + ", " + q(beforeKey) + ")");
  return operationResult;
}

bool FakeOsInstaller::applyIniAction(const char* file, const char* section, const char* key,
                                     const char* value, int kind, std::string* record, InstallerUI*,
                                     bool isPath, const char* beforeKey) {
  this->record("applyIniAction(" + q(file) + ", " + q(section) + ", " + q(key) + ", " + q(value) +
               ", " + std::to_string(kind) + ", " + (isPath ? "1" : "0") + ", " + q(beforeKey) +
               ")");
  if (record) *record = "NONE";
  return operationResult;
}

bool FakeOsInstaller::undoIniAction(const char* fields, InstallerUI*) {
  record("undoIniAction(" + q(fields) + ")");
  return operationResult;
}

bool FakeOsInstaller::createShortcut(int kind, const char* linkPath, const char* target,
                                     const char* description, const char* args, const char* workDir,
                                     const char* iconPath, char* record, int recordLen,
                                     InstallerUI*) {
  this->record("createShortcut(" + std::to_string(kind) + ", " + q(linkPath) + ", " + q(target) +
               ", " + q(description) + ", " + q(args) + ", " + q(workDir) + ", " + q(iconPath) +
               ")");
  // Unlike the string version, this record is a caller's buffer, and recordLen limits what is
  // copied into it.
  if (record && recordLen > 0) copyCut(record, "NONE", recordLen);
  return operationResult;
}

bool FakeOsInstaller::removeShortcut(const char* fields, InstallerUI*) {
  record("removeShortcut(" + q(fields) + ")");
  return operationResult;
}

bool FakeOsInstaller::runProgram(const char* program, const char* args, int flags,
                                 const char* workDir, InstallerUI*, int pollMs,
                                 TUtils::CharString* output) {
  record("runProgram(" + q(program) + ", " + q(args) + ", " + std::to_string(flags) + ", " +
         q(workDir) + ", " + std::to_string(pollMs) + ")");
  // Replaces any text left from an earlier run, so the caller sees a program that printed nothing.
  if (output) *output = TUtils::CharString("");
  return program != nullptr && operationResult;
}

int FakeOsInstaller::getTempFileName(char* dest, int size) {
  if (!dest || size < 1) return -1;
  std::string path = plat::createTempFile(plat::tempFolder(), "tninstall");
  // The terminating null needs a place as well: a path of 20 characters is refused for size 20 and
  // accepted for size 21. A longer path gives -1 instead of a cut name, which would point to a
  // different file.
  if (path.empty() || static_cast<int>(path.size()) >= size) return -1;
  copyCut(dest, path.c_str(), size);
  return 0;
}

int FakeOsInstaller::getConfigFilePath(char* dest, int size) {
  record("getConfigFilePath()");
  copyCut(dest, configFilePath.c_str(), size);
  return 1;
}

bool FakeOsInstaller::getAppUninstallLog(const char* name, char* dest, int size) {
  record("getAppUninstallLog(" + q(name) + ")");
  if (!name || !dest) return false;
  // The lookup takes the exact name. On false, dest keeps its old contents.
  auto it = uninstallLogs.find(name);
  if (it == uninstallLogs.end()) return false;
  copyCut(dest, it->second.c_str(), size);
  return true;
}

int FakeOsInstaller::addFirewallApp(const char* imagePath, const char* name, bool* added) {
  record("addFirewallApp(" + q(imagePath) + ", " + q(name) + ")");
  // A missing argument gives 2 and overrides the scripted result. added becomes true only for a
  // result of 0.
  const int result = imagePath && name ? firewallResult : 2;
  if (added) *added = result == 0;
  return result;
}

int FakeOsInstaller::removeFirewallApp(const char* imagePath) {
  record("removeFirewallApp(" + q(imagePath) + ")");
  return imagePath ? firewallResult : 2;
}

int FakeOsInstaller::addFirewallPort(FirewallPortRecord* rule) {
  record("addFirewallPort(" +
         (rule ? std::to_string(rule->port) + ", " + q(rule->name) + ", " +
                     std::to_string(rule->protocols)
               : std::string("null")) +
         ")");
  // A rule with no protocols is treated like a missing rule and gives 2. On success added takes
  // over the whole protocols value, on failure it becomes 0, so a value left from an earlier call
  // does not survive.
  const int result = rule && rule->protocols ? firewallResult : 2;
  if (rule) rule->added = result == 0 ? rule->protocols : 0;
  return result;
}

int FakeOsInstaller::undoFirewallAction(const char* fields) {
  record("undoFirewallAction(" + q(fields) + ")");
  return fields ? firewallResult : 2;
}

int FakeOsInstaller::payloadFile(const char* alias, int* size,
                                 TUtils::RefBuffer<unsigned char>* buffer, unsigned char* md5) {
  // Set before the checks, so a failed lookup reports size 0 along with -1.
  if (size) *size = 0;
  if (!alias) return -1;
  auto it = payload.find(alias);
  if (it == payload.end()) return -1;
  const std::string& bytes = it->second;
  // One byte more than the content is allocated for a closing null, so text entries can be read as
  // C strings. The reported size leaves it out: a 3-byte entry allocates 4 bytes and reports 3.
  // buffer must not be null once the alias is found, whereas size and md5 may be.
  unsigned char* data = buffer->allocate(static_cast<int>(bytes.size()) + 1);
  std::memcpy(data, bytes.data(), bytes.size());
  data[bytes.size()] = '\0';
  if (size) *size = static_cast<int>(bytes.size());
  // No digest is computed; the caller's array must have room for 16 bytes.
  if (md5) std::memset(md5, 0, 16);
  return 0;
}

int FakeOsInstaller::runActions(InstallerUI*, const char* tag) {
  if (!tag) return -1;
  // The tag and the run state are stored before the callback, which may change the run state. The
  // call goes to actionTags and the trace but not to osCalls. A scripted throw comes last, so the
  // callback has run by then. A null tag returns -1 and leaves no mark.
  actionTags.push_back(tag);
  actionRunStates.push_back(runState);
  if (trace) trace->add("os: runActions(" + q(tag) + ")");
  if (duringActions) duringActions(tag);
  maybeThrow("runActions");
  return 0;
}

void FakeOsInstaller::maybeThrow(const char* step) const {
  // An empty throwIn matches no step, so nothing throws by default.
  if (throwIn != step) return;
  if (throwStd) throw std::runtime_error(throwMessage);
  // The message is passed as an argument, not as the format, so a percent sign in it stays plain
  // text.
  throw InstallerError("%s", throwMessage.c_str());
}

bool FakeOsInstaller::realProcessRunning(const char* exeName, const char* directory) {
  if (!exeName) return false;
  for (const plat::ProcessInfo& process : plat::listProcesses()) {
    if (equalsIgnoringCase(process.name, exeName) && inFolder(process.executable, directory)) {
      return true;
    }
  }
  return false;
}

int FakeOsInstaller::install(InstallerUI* ui) {
  record("install()");
  // Runs after the call is recorded and before a scripted throw, so it can still change
  // installResult for this same call.
  if (duringInstall) duringInstall();
  maybeThrow("install");
  // reportList must be set when a failing test scripts report lines.
  if (installResult != 0) {
    // The step's "Error during: " lines, which the report alone holds (as the real step's).
    for (const std::string& line : installReportLines) reportList->addLine(line.c_str(), false);
    // Without a front end, errors count as not ignored. The question itself adds an
    // "ignoreErrors()" line to a recording front end, and only on failure.
    if (!ui || !ui->ignoreErrors()) setControlVariable(kRoleInstallError, "1");
  }
  if (ui) {
    ui->setStatusText(installResult != 0 ? "There were errors during the installation."
                                         : "The installation was successful.");
  }
  return installResult;
}

int FakeOsInstaller::uninstall(InstallerUI* ui, const char* backupPath) {
  record("uninstall(" + q(backupPath) + ")");
  // Cleared first, so a run without an open log does not show the line of an earlier one.
  uninstallLogFirstLine.clear();
  if (actionLog) {
    // The log may have been read already, hence the rewind. c is an int so that EOF stays distinct
    // from the byte 0xFF. Either line-end character stops the loop: "abc\r\n" yields "abc".
    std::rewind(actionLog.get());
    for (int c; (c = std::fgetc(actionLog.get())) != EOF && c != '\r' && c != '\n';) {
      uninstallLogFirstLine.push_back(static_cast<char>(c));
    }
  }
  // Goes through the override below, so osCalls shows "uninstall(...)" followed by
  // "PrepareUninstall(...)". Its result is not used, and it runs even when the step is scripted to
  // throw.
  PrepareUninstall(ui, backupPath);
  maybeThrow("uninstall");
  // Set on any failure; unlike install, the front end is not asked whether errors are ignored.
  if (uninstallResult != 0) setControlVariable(kRoleUninstallError, "1");
  if (ui) {
    ui->setStatusText(uninstallResult != 0 ? "There were errors during the uninstall."
                                           : "The uninstall was successful.");
  }
  return uninstallResult;
}

int FakeOsInstaller::PrepareUninstall(InstallerUI* ui, const char* backupPath) {
  record("PrepareUninstall(" + q(backupPath) + ")");
  // The qualified name reaches the inherited code; an unqualified call would come back here
  // without end.
  return Installer::PrepareUninstall(ui, backupPath);
}

int FakeOsInstaller::uninstallLegacyApps(InstallerUI*) {
  record("uninstallLegacyApps()");
  maybeThrow("uninstallLegacyApps");
  // Shares its control variable with uninstall, so a script condition cannot tell which of the two
  // failed.
  if (uninstallLegacyResult != 0) setControlVariable(kRoleUninstallError, "1");
  return uninstallLegacyResult;
}

int FakeOsInstaller::restoreBackupFile(const char* backupPath, InstallerUI*) {
  record("restoreBackupFile(" + q(backupPath) + ")");
  maybeThrow("restoreBackupFile");
  // A null path must not reach find, which would build a string from it. It takes the route of an
  // unknown path and gives 0.
  auto it = backupPath ? backupResults.find(backupPath) : backupResults.end();
  return it == backupResults.end() ? 0 : it->second;
}

int FakeOsInstaller::activateDialog(int dialog, int subDialog, InstallerUI* ui,
                                    DialogSpec& record) {
  // The engine runs first because the trace line includes its result. Lines traced during the
  // activation therefore stand above it, and nested activations appear before the outer one.
  const int result = Installer::activateDialog(dialog, subDialog, ui, record);
  if (trace) {
    trace->add("engine: activateDialog(" + std::to_string(dialog) + ", " +
               std::to_string(subDialog) + ") = " + std::to_string(result));
  }
  return result;
}

int FakeOsInstaller::requestCancel(InstallerUI* ui) {
  record("requestCancel(" + std::string(ui ? "ui" : "null") + ")");
  // The thread is noted before the engine takes over, so the entry exists even if the inherited
  // code throws.
  cancelThreads.push_back(std::this_thread::get_id());
  return Installer::requestCancel(ui);
}
