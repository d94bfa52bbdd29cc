// The installer program killed (SIGKILL) at points after its action log and backup file have their
// final names: running the uninstaller on that log returns the machine to its snapshot.
//
// The fixture's two RunningApps dialogs hold an unattended run while a program of their name
// runs: one right after the copy step, one after the registration. A copy of `sleep` under a name
// unique to this test holds the installer there; the test waits until what the installer has done
// by then is on disk (or in the registry) and kills it while it waits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ActionsTestSupport.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const char kActionLog[] = "C:\\Program Files\\Fixture App\\uninstall\\install.log";
const char kBackup[] = "C:\\Program Files\\Fixture App\\uninstall\\backup.dat";
const char kProductKey[] =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fixture App";

// Waits (at most two minutes) until `ready` holds.
bool waitUntil(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool registered() {
  std::string text;
  return plat::exportRegistryText(kProductKey, text) == 0 &&
         text.find("\"UninstallString\"") != std::string::npos;
}

TEST(ActionsKilledInstaller, TheUninstallerOnItsLogReturnsTheMachineToItsSnapshot) {
  const std::string tag = std::to_string(::getpid());
  const std::string afterCopy = "killtest-copy-" + tag + ".exe";
  const std::string afterRegistration = "killtest-reg-" + tag + ".exe";
  struct Point {
    const char* name;
    std::string holder;
    std::function<bool()> reached;
  } points[] = {
      {"after the copy step", afterCopy,
       [] { return plat::exists(kActionLog) && plat::exists(kBackup); }},
      {"after the registration", afterRegistration, [] { return registered(); }},
  };

  plat::testing::ScopedTempFolder temp("killed");
  const std::string setup = packProduct(
      temp,
      copyFixtureProduct(temp, {{"fixture-hold-after-copy.exe", afterCopy},
                                {"fixture-hold-after-registration.exe", afterRegistration}}),
      INSTALLER_PATH);
  int survived = 0;
  for (const Point& point : points) {
    SCOPED_TRACE(point.name);
    plat::testing::ScopedMachineRoot root;
    writeMachineFile("C:\\Host App\\plugins\\loader.rb", "# the user's own loader\n");
    writeMachineFile("C:\\Host App\\plugins\\settings.cfg", "user = yes\n");
    const std::string holderPath = "C:\\Hold\\" + point.holder;
    std::filesystem::create_directories(plat::toHostPath("C:\\Hold"));
    ASSERT_TRUE(plat::copyFile(plat::toWindowsPath("/bin/sleep"), holderPath));
    const MachineSnapshot before = takeSnapshot({cleanupLogFolder()});

    plat::ChildProcess holder;
    ASSERT_TRUE(plat::spawnProcess({holderPath, "600"}, plat::SpawnOptions(), holder));
    plat::ChildProcess installer;
    ASSERT_TRUE(plat::spawnProcess({plat::toWindowsPath(setup), "-gui=0", "-auto"},
                                   plat::SpawnOptions(), installer));
    const bool reached = waitUntil(point.reached);
    EXPECT_TRUE(reached);
    EXPECT_TRUE(plat::isProcessAlive(installer.pid()));  // held, not finished
    plat::terminateProcess(installer.pid());
    plat::waitProcess(installer, 60000);
    plat::terminateProcess(holder.pid());
    plat::waitProcess(holder, 60000);

    const plat::testing::HostToolRun uninstall = plat::testing::runHostTool(
        {setup, std::string("-uninstallFile=") + kActionLog, "-uninstallApp=Fixture App", "-gui=0"},
        "", 120000);
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    const std::string difference = snapshotDifference(before, takeSnapshot({cleanupLogFolder()}));
    EXPECT_EQ(difference, "");
    if (reached && difference.empty() && uninstall.exitCode == 0) ++survived;
  }
  std::printf("installer killed after its log had its final name: %d of %zu points survived\n",
              survived, sizeof points / sizeof points[0]);
}

}  // namespace
