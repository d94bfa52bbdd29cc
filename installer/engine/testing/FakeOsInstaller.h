// An engine for tests: the Installer with scripted answers in place of the Windows operations,
// every such call recorded in order, a payload of scripted entries, and the run state open to the
// test.
#pragma once

#include <functional>
#include <map>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "engine/testing/CallTrace.h"
#include "engine/Installer.h"

class FakeOsInstaller : public Installer {
 public:
  struct Product {
    std::string name;
    std::string publisher;
    int view32 = 0;  // registered in the 32-bit registry view
  };
  struct RunningApp {
    std::string exeName;
    std::string directory;
  };

  // Operating-system calls in order, each as "name(arguments)".
  std::vector<std::string> osCalls;

  // Scripted state and answers.
  std::vector<Product> installedProducts;            // isAppInstalled, findInstalledApps, count
  std::vector<RunningApp> runningApps;               // isAppRunning, stopApp
  std::map<std::string, std::string> payload;        // payloadFile: alias -> bytes
  std::map<std::string, std::string> uninstallLogs;  // getAppUninstallLog: name -> log path
  std::string configFilePath;                        // getConfigFilePath
  bool operationResult = true;                       // the other bool operations
  int firewallResult = 0;                            // the firewall operations
  int uninstallOtherResult = 0;                      // uninstallOtherProduct
  std::vector<std::string> actionTags;               // runActions, the tags in order
  std::vector<int> actionRunStates;                  // runActions, the engine's run state at each
  // isAppRunning asks the machine's real process list (plat::listProcesses) instead of runningApps.
  bool realProcesses = false;

  // Scripted results of the installation steps. A failed install adds installReportLines to the
  // report list and sets the InstallError control variable (unless the front end ignores errors), a
  // failed uninstall sets UninstallError, as the install actions do.
  int installResult = 0;
  int uninstallResult = 0;
  int uninstallLegacyResult = 0;
  std::vector<std::string> installReportLines;
  std::map<std::string, int> backupResults;  // restoreBackupFile: path -> result (0 when absent)
  std::string uninstallLogFirstLine;         // uninstall: the open action log's first line
  // The step of that name ("install", "uninstall", "uninstallLegacyApps", "restoreBackupFile",
  // "runActions", "stopApp", "registerUninstallEntry") throws an InstallerError with throwMessage,
  // or a std::runtime_error with it when throwStd is set.
  std::string throwIn;
  std::string throwMessage = "ERROR: Scripted failure";
  bool throwStd = false;
  // When set, operating-system calls and steps also go there as "os: ...", activations as
  // "engine: activateDialog(dialog, sub-dialog) = result".
  CallTrace* trace = nullptr;

  // The engine's state, open to tests.
  using Installer::aborted;
  using Installer::actionLog;
  using Installer::backupFilePath;
  using Installer::cleanupLog;
  using Installer::colourTheme;
  using Installer::conditionBufferSize;
  using Installer::controlVariableNames;
  using Installer::currentDialog;
  using Installer::currentSubDialog;
  using Installer::debugLevel;
  using Installer::dialogs;
  using Installer::errorFlag;
  using Installer::excludedVariables;
  using Installer::externalLegacyCount;
  using Installer::files;
  using Installer::fileSets;
  using Installer::finished;
  using Installer::guiFlag;
  using Installer::hasTheme;
  using Installer::installerDir;
  using Installer::installTypes;
  using Installer::legacyInstallCount;
  using Installer::legacyLogCount;
  using Installer::modeFlags;
  using Installer::ownsReportList;
  using Installer::payloadEntries;
  using Installer::payloadPath;
  using Installer::postInstallDone;
  using Installer::prepareUninstallDone;
  using Installer::preUninstallDone;
  using Installer::previousInstallLogs;
  using Installer::previousInstallState;
  using Installer::readingDefaults;
  using Installer::registered;
  using Installer::reportList;
  using Installer::runState;
  using Installer::script;
  using Installer::tempCopies;
  using Installer::uninstallBackups;
  using Installer::variables;

  // Called by install before it does anything else (a front end acting during the copy step).
  std::function<void()> duringInstall;
  // Called by runActions with the tag after recording it (what the front end takes up while the
  // actions' programs run and its events are pumped).
  std::function<void(const std::string& tag)> duringActions;

  // requestCancel calls, with the thread each came on (recorded, then passed to the engine).
  std::vector<std::thread::id> cancelThreads;
  int requestCancel(InstallerUI* ui) override;

  int uninstallOtherProduct(InstallerUI* ui, const char* name, const char* logPath,
                            bool withBackup) override;
  bool isAppInstalled(const char* name, int view32) override;
  int findInstalledApps(PArray<TUtils::CharString>* out, const char* nameFilter,
                        const char* publisher, int view32) override;
  bool runAppUninstaller(const char* name, int flags, InstallerUI* ui,
                         const char* extraArgs) override;
  bool registerUninstallEntry() override;
  int countInstalledProducts() override;
  bool removeUninstallEntry(const char* name) override;
  bool isAppRunning(const char* exeName, const char* directory) override;
  bool stopApp(const char* exeName, bool runStop, const char* directory) override;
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
  bool runProgram(const char* program, const char* args, int flags, const char* workDir,
                  InstallerUI* ui, int pollMs, TUtils::CharString* output) override;
  int getConfigFilePath(char* dest, int size) override;
  // A new empty file "tninstall??????" in the machine's temporary folder (not recorded).
  int getTempFileName(char* dest, int size) override;
  bool getAppUninstallLog(const char* name, char* dest, int size) override;
  int addFirewallApp(const char* imagePath, const char* name, bool* added) override;
  int removeFirewallApp(const char* imagePath) override;
  int addFirewallPort(FirewallPortRecord* rule) override;
  int undoFirewallAction(const char* fields) override;
  int payloadFile(const char* alias, int* size, TUtils::RefBuffer<unsigned char>* buffer,
                  unsigned char* md5) override;
  int runActions(InstallerUI* ui, const char* tag) override;
  int install(InstallerUI* ui) override;
  int uninstall(InstallerUI* ui, const char* backupPath) override;
  int PrepareUninstall(InstallerUI* ui, const char* backupPath) override;
  int uninstallLegacyApps(InstallerUI* ui) override;
  int restoreBackupFile(const char* backupPath, InstallerUI* ui) override;
  int activateDialog(int dialog, int subDialog, InstallerUI* ui, DialogSpec& record) override;

 private:
  void record(const std::string& line) {
    osCalls.push_back(line);
    if (trace) trace->add("os: " + line);
  }
  // Throws as throwIn asks when it names the step.
  void maybeThrow(const char* step) const;
  bool realProcessRunning(const char* exeName, const char* directory);
};
