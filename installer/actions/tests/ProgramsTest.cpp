// Programs the engine runs: synchronously with and without waiting (exit codes, paths with blanks,
// quoting), with their output captured, and running programs stopped by name and folder, also when
// their own "-stop" run ends them, ignores the request or never ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ActionsTestSupport.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/Time.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

// Copies a host program into the machine (Windows path) and returns that path.
std::string installProgram(const std::string& hostProgram, const std::string& windowsPath) {
  std::filesystem::create_directories(
      std::filesystem::path(plat::toHostPath(windowsPath)).parent_path());
  EXPECT_TRUE(plat::copyFile(plat::toWindowsPath(hostProgram), windowsPath));
  return windowsPath;
}

std::string unique(const std::string& stem) {
  return stem + "-" + std::to_string(::getpid()) + ".exe";
}

TEST(ActionsPrograms, SynchronousRunsReportStartsAndExitCodes) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("programs");
  const std::string probe = installProgram(PLAT_PROBE, "C:\\Tools\\With Blanks\\probe.exe");
  const std::string record = temp.file("record");
  const std::string recordArgs = "--record=" + record + " first \"second arg\"";
  Wini wini(1, 0, 0);
  CapturingConsole log;
  wini.setDebugLog(&log, 1);

  struct Case {
    const char* name;
    std::string program;
    std::string args;
    int flags;
    bool result;
  } cases[] = {
      {"exit 3 waited for", probe, "--exit=3", Wini::kRunWait, false},
      {"exit 0 waited for", probe, "--exit=0", Wini::kRunWait, true},
      {"exit 3 not waited for: started", probe, "--exit=3", 0, true},
      {"missing program waited for", "C:\\Tools\\missing.exe", "", Wini::kRunWait, false},
      {"missing program not waited for", "C:\\Tools\\missing.exe", "", 0, false},
      // Without quotes the blank splits the path: the caller must quote it itself.
      {"blank in an unquoted path", probe, "--exit=0", Wini::kRunWait | Wini::kRunUnquoted, false},
      {"quoted by the caller", "\"" + probe + "\"", "--exit=0", Wini::kRunWait | Wini::kRunUnquoted,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        wini.runProgram(c.program.c_str(), c.args.c_str(), c.flags, nullptr, nullptr, 0, nullptr),
        c.result);
  }
  EXPECT_FALSE(wini.runProgram(nullptr, nullptr, Wini::kRunWait, nullptr, nullptr, 0, nullptr));

  // The arguments reach the program as the Windows rules split them, in the working folder given.
  ASSERT_TRUE(wini.runProgram(probe.c_str(), recordArgs.c_str(), Wini::kRunWait, "C:\\Tools",
                              nullptr, 0, nullptr));
  EXPECT_EQ(readHostFile(record), "first\nsecond arg\n");
  TUtils::CharString output;
  ASSERT_TRUE(
      wini.runProgram(probe.c_str(), "--cwd", Wini::kRunCapture, "C:\\Tools", nullptr, 0, &output));
  EXPECT_EQ(std::string(output.text()), plat::toHostPath("C:\\Tools") + "\n");
}

TEST(ActionsPrograms, CapturedOutputIsCollectedWhole) {
  plat::testing::ScopedMachineRoot root;
  Wini wini(1, 0, 0);
  CapturingConsole log;
  wini.setDebugLog(&log, 1);
  // About 108 KB: far more than one pipe buffer.
  std::string expected;
  for (int i = 1; i <= 20000; ++i) expected += std::to_string(i) + "\n";
  TUtils::CharString output;
  const std::string seq = plat::toWindowsPath("/usr/bin/seq");
  // The capture wins over the asynchronous mode.
  ASSERT_TRUE(wini.runProgram(seq.c_str(), "1 20000", Wini::kRunCapture | Wini::kRunAsynchronous,
                              nullptr, nullptr, 0, &output));
  EXPECT_GT(expected.size(), 100u * 1024u);
  EXPECT_EQ(std::string(output.text()), expected);

  EXPECT_FALSE(
      wini.runProgram("C:\\missing.exe", "", Wini::kRunCapture, nullptr, nullptr, 0, &output));
  EXPECT_TRUE(log.hasLineContaining(
      "ERROR: Failed to open process pipe with command line: \"C:\\missing.exe\" "));
}

// A copy of the stoppable program under a name of this test, started and waited for until it has
// written its process id.
struct StoppableCopy {
  explicit StoppableCopy(const std::string& stem, const std::string& folder = "C:\\Service")
      : name(unique(stem)), program(installProgram(STOPPABLE_PROGRAM, folder + "\\" + name)) {
    EXPECT_TRUE(plat::spawnProcess(std::vector<std::string>{program}, plat::SpawnOptions(), child));
    const std::string pidFile = plat::toHostPath(program + ".pid");
    for (int i = 0; i < 3000 && !std::filesystem::exists(pidFile); ++i) plat::sleepMs(10);
    EXPECT_TRUE(std::filesystem::exists(pidFile));
  }
  ~StoppableCopy() {
    if (plat::isProcessAlive(child.pid())) plat::terminateProcess(child.pid());
    plat::waitProcess(child, 30000, nullptr);
  }
  void mode(const char* text) { writeMachineFile(program + ".mode", text); }
  // The exit code once it ended (-1 while it runs).
  int ended() {
    int code = -1;
    return plat::waitProcess(child, 30000, &code) ? code : -1;
  }

  std::string name;
  std::string program;
  plat::ChildProcess child;
};

TEST(ActionsPrograms, StoppingRunsTheProgramsOwnStopRequestFirst) {
  plat::testing::ScopedMachineRoot root;
  CapturingConsole log;
  Wini wini(1, 0, 0);
  wini.setDebugLog(&log, 1);
  // Generous for the runs that end (a loaded machine starts programs slowly); short for the one
  // that never does.
  wini.stopRunTimeoutMs = 20000;

  {  // "-stop" ends the program: it counts as stopped.
    StoppableCopy app("stop-ends");
    app.mode("end");
    EXPECT_TRUE(wini.stopApp(app.name.c_str(), true, "C:\\Service"));
    EXPECT_EQ(app.ended(), 128 + 15);
  }
  {  // "-stop" returns at once and the program goes on: it is terminated.
    StoppableCopy app("stop-ignored");
    app.mode("ignore");
    EXPECT_TRUE(wini.stopApp(app.name.c_str(), true, nullptr));
    EXPECT_EQ(app.ended(), 128 + 9);
  }
  {  // "-stop" never ends: after the time-out it is ended, and so is the program.
    StoppableCopy app("stop-hangs");
    app.mode("hang");
    wini.stopRunTimeoutMs = 500;
    const uint64_t start = plat::tickCount();
    EXPECT_TRUE(wini.stopApp(app.name.c_str(), true, nullptr));
    EXPECT_LT(plat::tickCount() - start, 20000u);
    EXPECT_EQ(app.ended(), 128 + 9);
    EXPECT_FALSE(wini.isAppRunning(app.name.c_str(), nullptr));
    EXPECT_TRUE(log.hasLineContaining("did not end within 500 ms"));
  }
  {  // A folder that only begins like the program's: neither asked nor stopped.
    StoppableCopy app("stop-prefix", "C:\\ServiceOld");
    app.mode("end");
    EXPECT_FALSE(wini.isAppRunning(app.name.c_str(), "C:\\Service"));
    EXPECT_FALSE(wini.stopApp(app.name.c_str(), true, "C:\\Service"));
    EXPECT_TRUE(plat::isProcessAlive(app.child.pid()));
    EXPECT_TRUE(wini.stopApp(app.name.c_str(), false, "C:\\ServiceOld"));
    EXPECT_EQ(app.ended(), 128 + 9);
  }
}

}  // namespace
