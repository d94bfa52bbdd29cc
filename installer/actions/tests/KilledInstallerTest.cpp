// The installer program killed (SIGKILL) at points where an action log and backup file have their
// final names: running the uninstaller on that log returns the machine to its snapshot. And what a
// kill leaves before the log has its final name.
//
// A point is reached in one of two ways. The fixture's two RunningApps dialogs hold an unattended
// run while a program of their name runs (one right after the copy step, one after the
// registration): a copy of `sleep` under a name unique to this test holds the installer there, and
// the test waits until what the installer has done by then is on disk (or in the registry). The
// other points are test hold points of the program (QUILL_INSTALLER_TEST_HOLD): the program writes
// a marker file when it reaches one and waits there to be killed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/RunJournal.h"
#include "ActionsTestSupport.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const char kAppDir[] = "C:\\Program Files\\Fixture App";
const char kActionLog[] = "C:\\Program Files\\Fixture App\\uninstall\\install.log";
const char kBackup[] = "C:\\Program Files\\Fixture App\\uninstall\\backup.dat";

// The command lines of an unattended installation and of the uninstallation from the product's
// action log, with the installer's host path.
std::vector<std::string> installArgs(const std::string& setup) {
  return {setup, "-gui=0", "-auto"};
}

std::vector<std::string> uninstallArgs(const std::string& setup) {
  return {setup, std::string("-uninstallFile=") + kActionLog, "-uninstallApp=Fixture App",
          "-gui=0"};
}

TEST(ActionsKilledInstaller, TheUninstallerOnItsLogReturnsTheMachineToItsSnapshot) {
  const std::string tag = std::to_string(::getpid());
  const std::string afterCopy = "killtest-copy-" + tag + ".exe";
  const std::string afterRegistration = "killtest-reg-" + tag + ".exe";
  const auto marked = [] { return plat::exists(holdMarker()); };
  struct Point {
    const char* name;
    bool installedBefore;  // a whole installation comes first
    bool killUninstaller;  // the run killed is the uninstaller (else an installation)
    std::string hold;      // the hold point of the run killed
    std::string holder;    // or the program whose run holds it at a RunningApps dialog
    std::function<bool()> reached;
  } points[] = {
      {"after the copy step", false, false, "", afterCopy,
       [] { return plat::exists(kActionLog) && plat::exists(kBackup); }},
      {"after the registration", false, false, "", afterRegistration,
       [] { return fixtureProductRegistered(); }},
      // Installing again over the product: the earlier log and backup are in place meanwhile.
      {"during the copy of the first file set, installing again", true, false, "copy:3", "",
       marked},
      {"during the copy of the last file set, installing again", true, false, "copy:8", "", marked},
      // The uninstallation killed half-way through the files is run again.
      {"during the uninstallation", true, true, "uninstall:4", "", marked},
  };

  // Installing again goes over the product without removing it first: the script names no
  // ShouldUninstall variable.
  plat::testing::ScopedTempFolder temp("killed");
  const std::string setup = packProduct(
      temp,
      copyFixtureProduct(temp, {{"fixture-hold-after-copy.exe", afterCopy},
                                {"fixture-hold-after-registration.exe", afterRegistration},
                                {"<ShouldUninstall>SHOULD_UNINSTALL</ShouldUninstall>", ""}}),
      INSTALLER_PATH);
  int survived = 0;
  for (const Point& point : points) {
    SCOPED_TRACE(point.name);
    plat::testing::ScopedMachineRoot root;
    prepareFixtureHost();
    const std::string holderPath = "C:\\Hold\\" + point.holder;
    if (!point.holder.empty()) {
      std::filesystem::create_directories(plat::toHostPath("C:\\Hold"));
      ASSERT_TRUE(plat::copyFile(plat::toWindowsPath("/bin/sleep"), holderPath));
    }
    const MachineSnapshot before = takeSnapshot({cleanupLogFolder()});
    if (point.installedBefore) {
      const plat::testing::HostToolRun first =
          plat::testing::runHostTool({setup, "-gui=0", "-auto"}, "", 120000);
      ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    }

    plat::ChildProcess holder;
    if (!point.holder.empty()) {
      ASSERT_TRUE(plat::spawnProcess({holderPath, "600"}, plat::SpawnOptions(), holder));
    }
    bool reached = false;
    {
      ScopedHoldPoint hold(point.hold);
      reached = killWhen(point.killUninstaller ? uninstallArgs(setup) : installArgs(setup),
                         point.reached);
    }
    EXPECT_TRUE(reached);
    if (!point.holder.empty()) {
      plat::terminateProcess(holder.pid());
      plat::waitProcess(holder, 60000);
    }
    EXPECT_TRUE(plat::exists(kActionLog));

    const plat::testing::HostToolRun uninstall =
        plat::testing::runHostTool(uninstallArgs(setup), "", 120000);
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    const std::string difference = snapshotDifference(before, takeSnapshot({cleanupLogFolder()}));
    EXPECT_EQ(difference, "");
    if (reached && difference.empty() && uninstall.exitCode == 0) ++survived;
  }
  std::printf("installer killed after its log had its final name: %d of %zu points survived\n",
              survived, sizeof points / sizeof points[0]);
}

// Killed during the copy step of a first installation, the program leaves the files written so
// far, no action log or backup at their final places and no registration; the action log it was
// writing stays in the temporary folder, and the uninstaller run on that log removes what it names.
TEST(ActionsKilledInstaller, BeforeItsLogHasItsFinalNameTheTemporaryLogStillUndoesTheCopy) {
  plat::testing::ScopedTempFolder temp("killed");
  const std::string setup = packProduct(temp, copyFixtureProduct(temp), INSTALLER_PATH);
  plat::testing::ScopedMachineRoot root;
  prepareFixtureHost();
  const MachineSnapshot before = takeSnapshot({cleanupLogFolder()});
  {
    ScopedHoldPoint hold("copy:3");
    EXPECT_TRUE(killWhen(installArgs(setup), [] { return plat::exists(holdMarker()); }));
  }
  EXPECT_TRUE(plat::exists(std::string(kAppDir) + "\\uninstall\\install.xml"));
  EXPECT_TRUE(plat::exists(std::string(kAppDir) + "\\readme.txt"));
  EXPECT_FALSE(plat::exists(kActionLog));
  EXPECT_FALSE(plat::exists(kBackup));
  EXPECT_FALSE(fixtureProductRegistered());

  // The temporary files of the copy step: the action log (its header names the uninstall copy of
  // the script) and the backup file.
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(RunJournal::folder(), "tninstall*.tmp", entries);
  std::string temporaryLog;
  for (const plat::DirEntry& entry : entries) {
    const std::string path = RunJournal::folder() + "\\" + entry.name;
    if (readMachineFile(path).rfind(std::string(kAppDir) + "\\uninstall\\install.xml\r\n", 0) ==
        0) {
      temporaryLog = path;
    }
  }
  ASSERT_FALSE(temporaryLog.empty()) << entries.size() << " temporary files";
  EXPECT_NE(readMachineFile(temporaryLog)
                .find("FILE\tCREATE\t" + std::string(kAppDir) + "\\readme.txt\r\n"),
            std::string::npos);

  const plat::testing::HostToolRun uninstall =
      plat::testing::runHostTool({setup, "-uninstallFile=" + temporaryLog, "-gui=0"}, "", 120000);
  EXPECT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
  EXPECT_EQ(snapshotDifference(before, takeSnapshot({cleanupLogFolder()})), "") << uninstall.out;
}

}  // namespace
