// The operations that run a program on the engine's run-program thread and wait for it: another
// product's uninstaller started and its events awaited, running programs found and stopped (the
// "-stop" request), and the copy step replacing the file of a running program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "ActionsTestSupport.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryIo.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const char kUninstallKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kAppDir[] = "C:\\Program Files\\Fixture App";

// The uninstaller of a product is started from its UninstallString with " -gui=0" when the engine
// is not graphical, and the call waits for the two events the uninstaller signals.
TEST(ActionsProgramThreads, RunsAnotherProductsUninstallerAndWaitsForItsEvents) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("wini");
  const std::string record = temp.file("arguments");
  const std::string probe = plat::toWindowsPath(PLAT_PROBE);
  ASSERT_EQ(plat::importRegistryText(
                "Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(kUninstallKey) +
                "\\Probe Product]\r\n\"UninstallString\"=\"\\\"" +
                [&] {
                  std::string escaped;
                  for (char ch : probe)
                    escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
                  return escaped;
                }() +
                "\\\" --record=" + record +
                " --set-event=TarnUninstallerStart --set-event=TarnUninstallerEnd last\"\r\n"),
            0u);
  CapturingConsole log;
  for (int graphical : {0, 1}) {
    SCOPED_TRACE(graphical);
    Wini wini(1, graphical, 0);
    wini.setDebugLog(&log, 1);
    EXPECT_TRUE(wini.runAppUninstaller("Probe Product", 0, nullptr, nullptr));
    EXPECT_EQ(readHostFile(record), graphical ? "last\n" : "last\n-gui=0\n");
  }
  Wini wini(1, 0, 0);
  wini.setDebugLog(&log, 1);
  EXPECT_FALSE(wini.runAppUninstaller("Missing Product", 0, nullptr, nullptr));
  EXPECT_TRUE(
      log.hasLineContaining("ERROR: Could not obtain uninstall string for uninstalling "
                            "application: \"Missing Product\""));
}

// Programs are found by the name of their program file (ASCII case ignored) and, with a folder,
// only in that folder or below it, whole components matched.
TEST(ActionsProgramThreads, FindsAndStopsRunningProgramsByNameAndFolder) {
  plat::testing::ScopedMachineRoot root;
  const std::string name = "wini-test-" + std::to_string(::getpid()) + ".exe";
  const std::string folder = "C:\\Tools\\Sleeper";
  const std::string program = folder + "\\bin\\" + name;
  ASSERT_TRUE(std::filesystem::create_directories(plat::toHostPath(folder + "\\bin")));
  ASSERT_TRUE(plat::copyFile(plat::toWindowsPath("/bin/sleep"), program));
  plat::ChildProcess child;
  ASSERT_TRUE(plat::spawnProcess({program, "60"}, plat::SpawnOptions(), child));

  Wini wini(0, 0, 0);
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* directory;
    bool found;
  } cases[] = {
      {nullptr, true},
      {"C:\\Tools\\Sleeper", true},
      {"c:/tools//sleeper/", true},
      {"C:\\Tools\\Sleeper\\bin", true},
      {"C:\\Tools\\Sleep", false},  // a prefix of a component is another folder
      {"C:\\Tools\\Sleeper\\bin\\other", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory ? c.directory : "(null)");
    EXPECT_EQ(wini.isAppRunning(name.c_str(), c.directory), c.found);
    EXPECT_EQ(wini.isAppRunning(upper.c_str(), c.directory), c.found);
  }
  EXPECT_FALSE(wini.stopApp(name.c_str(), false, "C:\\Tools\\Sleep"));
  EXPECT_TRUE(wini.stopApp(upper.c_str(), false, folder.c_str()));
  int exitCode = 0;
  ASSERT_TRUE(plat::waitProcess(child, 30000, &exitCode));
  EXPECT_EQ(exitCode, 128 + 9);
  EXPECT_FALSE(wini.isAppRunning(name.c_str(), nullptr));
}

// A program file that cannot be replaced (here a folder holds its place) is no reason to stop a
// program of the same name that runs from another folder: only the file's own program can hold it.
TEST(ActionsProgramThreads, AProgramOfTheSameNameElsewhereIsNotStopped) {
  plat::testing::ScopedMachineRoot root;
  const std::string name = "elsewhere-" + std::to_string(::getpid()) + ".exe";
  const std::string other = "C:\\Other Tools\\" + name;
  ASSERT_TRUE(std::filesystem::create_directories(plat::toHostPath("C:\\Other Tools")));
  ASSERT_TRUE(plat::copyFile(plat::toWindowsPath("/bin/sleep"), other));
  plat::ChildProcess child;
  ASSERT_TRUE(plat::spawnProcess({other, "600"}, plat::SpawnOptions(), child));
  const std::string blocked = std::string(kAppDir) + "\\bin\\" + name;
  ASSERT_TRUE(std::filesystem::create_directories(plat::toHostPath(blocked + "\\inside")));

  TestWini engine;
  EXPECT_FALSE(engine.stopBusyExecutable(nullptr, blocked.c_str(), 200));
  EXPECT_TRUE(engine.isAppRunning(name.c_str(), "C:\\Other Tools"));
  // Its own program is stopped as before.
  EXPECT_TRUE(engine.stopApp(name.c_str(), false, "C:\\Other Tools"));
  int exitCode = 0;
  ASSERT_TRUE(plat::waitProcess(child, 30000, &exitCode));
  EXPECT_EQ(exitCode, 128 + 9);
}

// A program file whose program runs (a copy of sleep under a name of this test) is replaced: the
// program is stopped, the file deleted and written anew.
TEST(ActionsProgramThreads, ARunningProgramIsStoppedAndItsFileReplaced) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("copy-step");
  const std::string name = "busy-" + std::to_string(::getpid()) + ".exe";
  const std::string script =
      copyFixtureProduct(temp, {{"files/bin/helper.exe", "files/bin/" + name}});
  std::filesystem::rename(temp.file("product/files/bin/helper.exe"),
                          temp.file("product/files/bin/" + name));
  const std::string payload = packProduct(temp, script);
  const std::string program = std::string(kAppDir) + "\\bin\\" + name;
  std::filesystem::create_directories(plat::toHostPath(std::string(kAppDir) + "\\bin"));
  ASSERT_TRUE(plat::copyFile(plat::toWindowsPath("/bin/sleep"), program));
  plat::ChildProcess child;
  ASSERT_TRUE(plat::spawnProcess({program, "600"}, plat::SpawnOptions(), child));

  EngineRun run;
  EXPECT_EQ(run.install(payload, [&] { return run.walk(); }), 0);
  EXPECT_EQ(run.engine.errorFlag, 0);
  int exitCode = 0;
  ASSERT_TRUE(plat::waitProcess(child, 60000, &exitCode));
  EXPECT_EQ(exitCode, 128 + 9);
  EXPECT_EQ(readMachineFile(program), readHostFile(fixturePath("product/files/bin/helper.exe")));
}

}  // namespace
