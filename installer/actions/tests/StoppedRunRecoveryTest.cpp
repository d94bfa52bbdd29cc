// The installer program stopped half way (SIGKILL at a test hold point, TestHoldPoint.h) and what a
// user does next: the same installer again, the uninstallation of the stopped run's temporary log,
// the uninstallation again. Each point is checked against the machine's snapshot, the user's
// replaced files above all; and a registration the machine refuses reverts the installation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RunJournal.h"
#include "ActionsTestSupport.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

using plat::testing::HostToolRun;
using plat::testing::runHostTool;

// The host's loader (kFixtureHostLoader), whose length the cut backup below counts.
const char kLoader[] = "C:\\Host App\\plugins\\loader.rb";
const char* const kUsersLoader = kFixtureUsersLoader;
const char kActionLog[] = "C:\\Program Files\\Fixture App\\uninstall\\install.log";
const char kBackup[] = "C:\\Program Files\\Fixture App\\uninstall\\backup.dat";

std::vector<std::string> installArgs(const std::string& setup) {
  return {setup, "-gui=0", "-auto"};
}

std::vector<std::string> uninstallArgs(const std::string& setup, const std::string& log) {
  return {setup, "-uninstallFile=" + log, "-gui=0"};
}

// The temporary files the installer left in the user's temporary folder ("tninstall*.tmp").
std::vector<std::string> temporaryFiles() {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(RunJournal::folder(), "tninstall*.tmp", entries);
  std::vector<std::string> names;
  for (const plat::DirEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// The stopped copy step's temporary action log: the one whose first line names the uninstall copy
// of the script.
std::string temporaryLog() {
  for (const std::string& name : temporaryFiles()) {
    const std::string path = RunJournal::folder() + "\\" + name;
    if (readMachineFile(path).rfind("C:\\Program Files\\Fixture App\\uninstall\\install.xml\r\n",
                                    0) == 0) {
      return path;
    }
  }
  return std::string();
}

class ActionsStoppedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = packProduct(temp_, copyFixtureProduct(temp_), INSTALLER_PATH);
    prepareFixtureHost();
    before_ = takeSnapshot({cleanupLogFolder()});
  }
  std::string difference() {
    return snapshotDifference(before_, takeSnapshot({cleanupLogFolder()}));
  }

  plat::testing::ScopedTempFolder temp_{"stopped"};
  plat::testing::ScopedMachineRoot root_;
  std::string setup_;
  MachineSnapshot before_;
};

// An installation stopped at any of these points is rolled back by the uninstallation of its
// temporary log, and, separately, by the next run of the installer, which then installs; the
// uninstallation afterwards gives the machine back as it was. At "replace:1" the user's loader is
// saved and its record on disk but not yet replaced; at "copy:9" (the last file) it is replaced.
TEST_F(ActionsStoppedRun, AStoppedInstallationIsRolledBackByTheNextRun) {
  struct Point {
    const char* hold;
    bool loaderReplaced;
  } points[] = {{"record:2", false}, {"replace:1", false}, {"copy:9", true}};
  for (const Point& point : points) {
    SCOPED_TRACE(point.hold);
    for (const bool throughTemporaryLog : {true, false}) {
      SCOPED_TRACE(throughTemporaryLog ? "uninstalling the temporary log" : "installing again");
      ASSERT_TRUE(killAt(installArgs(setup_), point.hold));
      EXPECT_EQ(readMachineFile(kLoader) == kUsersLoader, !point.loaderReplaced);
      EXPECT_FALSE(fixtureProductRegistered());
      if (throughTemporaryLog) {
        const std::string log = temporaryLog();
        ASSERT_FALSE(log.empty());
        const HostToolRun rollBack = runHostTool(uninstallArgs(setup_, log), "", 120000);
        EXPECT_EQ(rollBack.exitCode, 0) << rollBack.out << rollBack.err;
        EXPECT_NE(rollBack.out.find("has been rolled back"), std::string::npos) << rollBack.out;
      } else {
        const HostToolRun again = runHostTool(installArgs(setup_), "", 120000);
        ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
        EXPECT_NE(again.out.find("has been rolled back"), std::string::npos) << again.out;
        EXPECT_TRUE(fixtureProductRegistered());
        const HostToolRun uninstall = runHostTool(uninstallArgs(setup_, kActionLog), "", 120000);
        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
      }
      EXPECT_EQ(readMachineFile(kLoader), kUsersLoader);
      EXPECT_EQ(difference(), "");
      EXPECT_TRUE(temporaryFiles().empty());
    }
  }
}

// A restore stopped while it writes the user's file back leaves the installed file (never half
// of one); the uninstallation run again restores it and removes what the stopped one left.
TEST_F(ActionsStoppedRun, AnUninstallationStoppedHalfWayIsFinishedByRunningItAgain) {
  const HostToolRun install = runHostTool(installArgs(setup_), "", 120000);
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  const std::string installed = readMachineFile(kLoader);
  for (const char* hold : {"uninstall:2", "restore:1"}) {
    SCOPED_TRACE(hold);
    ASSERT_TRUE(killAt(uninstallArgs(setup_, kActionLog), hold));
    EXPECT_TRUE(fixtureProductRegistered());
    EXPECT_TRUE(plat::exists(kActionLog));
    EXPECT_TRUE(plat::exists(kBackup));
    EXPECT_EQ(readMachineFile(kLoader), installed);
  }
  const HostToolRun again = runHostTool(uninstallArgs(setup_, kActionLog), "", 120000);
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_FALSE(fixtureProductRegistered());
  EXPECT_EQ(readMachineFile(kLoader), kUsersLoader);
  EXPECT_EQ(difference(), "");
  EXPECT_TRUE(temporaryFiles().empty());
}

// An uninstallation whose backup file lost the user's saved file leaves that file in place, says
// so, fails, and keeps the product registered with its log and backup file.
TEST_F(ActionsStoppedRun, AnUninstallationThatCannotRestoreKeepsTheProductRegistered) {
  const HostToolRun install = runHostTool(installArgs(setup_), "", 120000);
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  const std::string installed = readMachineFile(kLoader);
  const std::string backup = readMachineFile(kBackup);
  // Cut inside the first saved file.
  writeMachineFile(kBackup, backup.substr(0, 39 + 2 + sizeof kLoader + 12 + 4));
  const HostToolRun uninstall = runHostTool(uninstallArgs(setup_, kActionLog), "", 120000);
  EXPECT_NE(uninstall.exitCode, 0) << uninstall.out;
  EXPECT_NE(
      uninstall.out.find(std::string("Left ") + kLoader + ": its saved copy could not be read"),
      std::string::npos)
      << uninstall.out;
  EXPECT_EQ(readMachineFile(kLoader), installed);
  EXPECT_TRUE(fixtureProductRegistered());
  EXPECT_TRUE(plat::exists(kActionLog));
  EXPECT_TRUE(plat::exists(kBackup));
}

// A registration the machine refuses fails the installation, and the installation is reverted
// although the script's revert comes before its registration.
TEST_F(ActionsStoppedRun, ARefusedRegistrationRevertsTheInstallation) {
  ASSERT_TRUE(plat::setRegistryDeniedKeys(
      {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fixture App"}));
  const HostToolRun install = runHostTool(installArgs(setup_), "", 120000);
  ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
  EXPECT_NE(install.exitCode, 0) << install.out;
  EXPECT_FALSE(fixtureProductRegistered());
  EXPECT_EQ(readMachineFile(kLoader), kUsersLoader);
  EXPECT_EQ(difference(), "");
  EXPECT_TRUE(temporaryFiles().empty());
}

// A file the installer cannot open for writing (a running program's, which on this platform
// answers ETXTBSY) is not recorded: the revert of the failed installation leaves it.
TEST_F(ActionsStoppedRun, AFileTheInstallationCouldNotWriteIsNotRemovedByTheRevert) {
  const std::string engine = "C:\\Program Files\\Fixture App\\bin\\engine.dll";
  writeMachineFile(engine, "");
  ASSERT_TRUE(plat::copyFile(plat::toWindowsPath("/bin/sleep"), engine));
  const MachineSnapshot withProgram = takeSnapshot({cleanupLogFolder()});
  plat::ChildProcess running;
  ASSERT_TRUE(plat::spawnProcess({engine, "600"}, plat::SpawnOptions(), running));
  const HostToolRun install = runHostTool(installArgs(setup_), "", 120000);
  plat::terminateProcess(running.pid());
  plat::waitProcess(running, 60000);
  EXPECT_NE(install.exitCode, 0) << install.out;
  EXPECT_TRUE(plat::exists(engine));
  EXPECT_EQ(snapshotDifference(withProgram, takeSnapshot({cleanupLogFolder()})), "");
}

}  // namespace
