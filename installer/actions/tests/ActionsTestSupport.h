// Shared helpers of the install-action tests: the fixture product packed into a payload, a Windows
// engine whose state and stages the tests can reach, one run of an engine against a recording front
// end, and snapshots of the machine root.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/CapturingConsole.h"
#include "engine/testing/RecordingUI.h"
#include "actions/wini/Wini.h"
#include "plat/testing/ScopedTempFolder.h"

// Host path of a fixture (below installer/actions/tests/fixtures).
std::string fixturePath(const std::string& name);

// Copies the fixture product to a folder of the test, with each text of `replace` in its script
// replaced (all occurrences); returns the host path of the copy's install.xml.
std::string copyFixtureProduct(
    const plat::testing::ScopedTempFolder& temp,
    const std::vector<std::pair<std::string, std::string>>& replace = {});
// Packs the product of an install.xml (host path) with the packing tool: the payload alone (for
// loadPayload) or, with installerProgram, an installer. Returns the host path written; fails the
// test on error.
std::string packProduct(const plat::testing::ScopedTempFolder& temp, const std::string& script,
                        const std::string& installerProgram = "");

// A Windows engine whose state is open to the tests and whose copy-step stages can be made to fail.
class TestWini : public Wini {
 public:
  TestWini() : Wini(3, 0, 0) {}

  using Installer::actionLog;
  using Installer::actionLogSink;
  using Installer::backupFilePath;
  using Installer::cleanupLog;
  using Installer::errorFlag;
  using Installer::files;
  using Installer::legacyAppsDone;
  using Installer::modeFlags;
  using Installer::reportList;
  using Installer::script;
  using Installer::tempCopies;
  using Installer::uninstallBackups;
  using Wini::installBackup;
  using Wini::installLog;

  // Called for every stage of the copy step with its StageBit: its result is the stage's (0: done).
  // Without it the engine's own stage runs.
  std::function<int(int)> stage;

  // Runs the engine's own stage of that StageBit.
  int runOwnStage(int bit, InstallerUI* ui) {
    switch (bit) {
      case kStageEnvironment:
        return Wini::installEnvironmentActions(ui);
      case kStageIniFiles:
        return Wini::installIniActions(ui);
      case kStageFileModifications:
        return Wini::installFileModifications(ui);
      case kStageShortcuts:
        return Wini::installShortcuts(ui);
      case kStageFirewall:
        return Wini::installFirewallRules(ui);
      default:
        return Wini::runAdditionalInstall(ui);
    }
  }
  // Called right before and right after the copy step.
  std::function<void()> beforeCopy;
  std::function<void()> afterCopy;

 protected:
  int install(InstallerUI* ui) override {
    if (beforeCopy) beforeCopy();
    const int result = Wini::install(ui);
    if (afterCopy) afterCopy();
    return result;
  }
  int installEnvironmentActions(InstallerUI* ui) override {
    return stageResult(kStageEnvironment, ui);
  }
  int installIniActions(InstallerUI* ui) override { return stageResult(kStageIniFiles, ui); }
  int installFileModifications(InstallerUI* ui) override {
    return stageResult(kStageFileModifications, ui);
  }
  int installShortcuts(InstallerUI* ui) override { return stageResult(kStageShortcuts, ui); }
  int installFirewallRules(InstallerUI* ui) override { return stageResult(kStageFirewall, ui); }
  int runAdditionalInstall(InstallerUI* ui) override {
    return stageResult(kStageAdditionalInstall, ui);
  }

 private:
  int stageResult(int bit, InstallerUI* ui) { return stage ? stage(bit) : runOwnStage(bit, ui); }
};

// One engine, its front end and its debug log.
struct EngineRun {
  CapturingConsole log;
  RecordingUI ui;
  TestWini engine;
  int result = -1;

  // Loads the payload (a host path) and runs the start-up; then `work` is the front end's run.
  // Returns the run's result.
  int install(const std::string& payload, const std::function<int()>& work);
  // Opens the action log (a Windows path) for an uninstallation, runs the start-up and `work`, and
  // closes the log.
  int uninstall(const std::string& actionLog, const std::function<int()>& work);
  // The console front end's unattended walk through the dialogs, from the current one: 0 when it
  // ended normally.
  int walk();
  // The front end's log lines, in order (flushes left out).
  std::vector<std::string> logLines() const;
};

// The machine root as a test compares it: every folder and file (by md5sum) below it except the
// registry's files, its lock and the user's temporary folder, plus the registry's four roots as
// exported .reg text. Entries whose path begins with one of `without` (host paths relative to the
// root, "/" separators) are left out.
using MachineSnapshot = std::map<std::string, std::string>;
MachineSnapshot takeSnapshot(const std::vector<std::string>& without = {});
// The differences of two snapshots, one line each; "" when they are equal.
std::string snapshotDifference(const MachineSnapshot& before, const MachineSnapshot& after);

// The folder of the installs clean-up log, relative to the machine root (it accumulates across
// installations by design and is left out of snapshots).
std::string cleanupLogFolder();

// Killing the installer program at a point of its run (a test hold point, TestHoldPoint.h, or any
// condition on the machine). The marker file a program writes when it holds at its point:
std::string holdMarker();

// The fixture product as the installer program installs it: registered for its uninstallation.
bool fixtureProductRegistered();

// The host program whose files the fixture product replaces, with the user's own loader.
extern const char kFixtureHostLoader[];
extern const char kFixtureUsersLoader[];
void prepareFixtureHost();
// The hold point of the programs this test starts while the object lives ("" for none).
struct ScopedHoldPoint {
  explicit ScopedHoldPoint(const std::string& point);
  ~ScopedHoldPoint();
  ScopedHoldPoint(const ScopedHoldPoint&) = delete;
  ScopedHoldPoint& operator=(const ScopedHoldPoint&) = delete;
};
// Waits (at most two minutes, polling) until `ready` holds: the installer runs in another process.
bool waitUntil(const std::function<bool()>& ready);
// Starts a command line (argv[0] a host path), waits until `reached` holds, kills the program
// there (SIGKILL): whether the point was reached while the program still ran.
bool killWhen(std::vector<std::string> argv, const std::function<bool()>& reached);
// Runs the installer with the hold point set and kills it there: whether it got there.
bool killAt(const std::vector<std::string>& argv, const std::string& point);

std::string readHostFile(const std::string& hostPath);
void writeHostFile(const std::string& hostPath, const std::string& bytes);
// Writes a file of the machine (Windows path), creating its folders.
void writeMachineFile(const std::string& windowsPath, const std::string& bytes);
std::string readMachineFile(const std::string& windowsPath);
