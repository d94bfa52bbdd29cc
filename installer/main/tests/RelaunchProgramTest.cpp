// The registered uninstall command as a package manager runs it: the relaunch copies the action log
// and starts a copy of the program, which uninstalls from that copy. The relaunch holds the product
// from its copy of the log until its copy ends, and the copy works beside it (not over it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramMachine.h"
#include "ProductSampleRun.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Process.h"
#include "plat/Time.h"

namespace {

const std::string kProduct = std::string(PRODUCT_SAMPLE) + "/install.xml";
using namespace ProductSampleRun;

std::string holdMarker() { return plat::tempFolder() + "\\installer-test-hold.txt"; }

// Waits (at most two minutes) until the condition holds.
bool waitFor(bool (*condition)()) {
  for (int i = 0; i < 12000; ++i) {
    if (condition()) return true;
    plat::sleepMs(10);
  }
  return false;
}

// The registered uninstall command started as a package manager does (on the console), held by
// the test hold point where the relaunch has copied the action log and is about to start its copy.
struct HeldRelaunch {
  plat::ChildProcess process;
  bool started = false;

  explicit HeldRelaunch(const std::string& product) {
    plat::removeFile(holdMarker());
    std::vector<std::string> args = plat::splitCommandLine(registeredUninstallString(product));
    if (args.empty()) return;
    args.push_back("-gui=0");
    plat::SpawnOptions options;
    options.captureOutput = true;
    ::setenv("QUILL_INSTALLER_TEST_HOLD", "relaunch:1", 1);
    started = plat::spawnProcess(args, options, process);
    ::unsetenv("QUILL_INSTALLER_TEST_HOLD");
  }
  ~HeldRelaunch() {
    plat::removeFile(holdMarker());
    if (started && plat::isProcessAlive(process.pid())) plat::terminateProcess(process.pid());
  }
  // Lets it go on and waits for its end: its exit code (-1 when it did not end).
  int finish() {
    plat::removeFile(holdMarker());
    int exitCode = -1;
    if (!plat::waitProcess(process, 120000, &exitCode)) return -1;
    return exitCode;
  }
};

// An installation of the product while the registered uninstall command holds the log it copied:
// the installation is refused before it changes anything and says why; the uninstallation then
// finishes from a log that is still the product's, and the machine is as before the first
// installation (no file of a build the stale log does not know, nothing registered). Once the
// relaunch has ended, the installation runs.
TEST(InstallerRelaunch, AnInstallationDuringTheRelaunchIsRefusedAndTheUninstallationIsWhole) {
  ProgramMachine m(kProduct);
  const MachineSnapshot before = machineSnapshot();
  ASSERT_EQ(m.install({"-auto"}).exitCode, 0);
  const MachineSnapshot installed = machineSnapshot();

  HeldRelaunch relaunch(kName);
  ASSERT_TRUE(relaunch.started);
  ASSERT_TRUE(waitFor([] { return plat::exists(holdMarker()); }));
  const plat::testing::HostToolRun refused = m.install({"-auto"});
  EXPECT_EQ(refused.exitCode, 255) << refused.out << refused.err;
  // The refusal is a line of its own (the run may end before it shows anything else).
  EXPECT_NE(("\n" + refused.out)
                .find("\nERROR: Another run of the installer for Tarn for SketchUp is in "
                      "progress; try again once it has ended\n" +
                      std::string(kInstallFailed)),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(lastLine(refused.out), kInstallFailed);
  EXPECT_EQ(snapshotDifference(installed, machineSnapshot()), "") << refused.out;

  EXPECT_EQ(relaunch.finish(), 0) << relaunch.process.output();
  EXPECT_EQ(lastLine(relaunch.process.output()), kUninstalled) << relaunch.process.output();
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << relaunch.process.output();

  const plat::testing::HostToolRun again = m.install({"-auto"});
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(lastLine(again.out), kInstalled) << again.out;
}

// With a debug log, the copy the relaunch started uninstalls beside its parent: it takes nothing
// of the parent over (its log copy stays for inspection, as the copy left it), and each process
// writes a debug log of its own.
TEST(InstallerRelaunch, TheCopyLeavesItsParentsFilesAndEachProcessHasItsOwnDebugLog) {
  ProgramMachine m(kProduct);
  ASSERT_EQ(m.install({"-auto"}).exitCode, 0);
  plat::removeFile(plat::tempFolder() + "\\installer_debug.log");

  const plat::testing::HostToolRun run = m.uninstallAsRegistered(kName, {"-debug=1"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(lastLine(run.out), kUninstalled) << run.out;
  std::vector<plat::DirEntry> logs;
  plat::listDirectory(plat::tempFolder(), "installer_debug*.log", logs);
  std::vector<std::string> names;
  for (const plat::DirEntry& entry : logs) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"installer_debug.log", "installer_debug_2.log"}));
  const std::string parent = m.file(plat::tempFolder() + "\\installer_debug.log");
  const std::string copy = m.file(plat::tempFolder() + "\\installer_debug_2.log");
  EXPECT_NE(parent.find("Calling uninstaller process"), std::string::npos) << parent;
  EXPECT_NE(copy.find("Real uninstall"), std::string::npos) << copy;
  EXPECT_EQ(copy.find("Taking over the stopped run"), std::string::npos) << copy;
  // The copy's log copy stays in the relaunch folder, whole.
  std::vector<plat::DirEntry> folders;
  plat::listDirectory(plat::tempFolder(), "tarnuninst-*", folders);
  ASSERT_EQ(folders.size(), 1u);
  const std::string kept = plat::tempFolder() + "\\" + folders[0].name + "\\tarnuninst.log";
  EXPECT_NE(m.file(kept).find("install.xml"), std::string::npos);
  EXPECT_FALSE(plat::exists(kLog));
}

}  // namespace
