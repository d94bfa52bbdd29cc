// The harness program on the fixtures in golden/: its output must equal the golden file byte for
// byte. To accept a deliberate change, run the harness on the fixture and review the difference.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the harness with the arguments and returns its standard output.
std::string runHarness(const std::vector<std::string>& args, int* exitCode) {
  std::vector<std::string> argv{plat::toWindowsPath(ENGINE_HARNESS_PATH)};
  argv.insert(argv.end(), args.begin(), args.end());
  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess child;
  if (!plat::spawnProcess(argv, options, child)) return "<not started>";
  if (!plat::waitProcess(child, 60000, exitCode)) return "<timed out>";
  return child.output();
}

TEST(EngineHarnessGolden, ProductTextsVariablesAndConditions) {
  plat::testing::ScopedMachineRoot root;
  const std::string dir = ENGINE_GOLDEN_DIR;
  int exitCode = -1;
  std::string output = runHarness({dir + "/product.xml", dir + "/product.checks"}, &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, readFile(dir + "/product.out"));
}

// Every dialog, field, control, button, trigger and task of a script with codes and colours: the
// default buttons while no dialog has declared one, the buttons whose name sets their behaviour,
// task lists with missing sub-dialogs, a failed uninstaller dialog, and the theme's start-up step.
TEST(EngineHarnessGolden, DialogParsersAndColourTheme) {
  plat::testing::ScopedMachineRoot root;
  const std::string dir = ENGINE_GOLDEN_DIR;
  int exitCode = -1;
  std::string output = runHarness({dir + "/dialogs.xml", dir + "/dialogs.checks"}, &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, readFile(dir + "/dialogs.out"));
}

// Scripted clicks through a whole installation: the ordered trace of the front end's calls (fields
// stored, tasks cleared, sub-dialog closed, End and Start triggers, page left and shown, task
// states), the operating-system calls and the activation results.
TEST(EngineHarnessGolden, NavigationTraceOfScriptedClicks) {
  plat::testing::ScopedMachineRoot root;
  const std::string dir = ENGINE_GOLDEN_DIR;
  int exitCode = -1;
  std::string output = runHarness({dir + "/navigation.xml", dir + "/navigation.checks"}, &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, readFile(dir + "/navigation.out"));
}

// A console installation whose copy step fails walks Uninstall, CopyProgress (error),
// RevertInstallation and the finish dialog for failures, which shows the report lines.
TEST(EngineHarnessGolden, FailingInstallationWalksThroughTheRevert) {
  plat::testing::ScopedMachineRoot root;
  const std::string dir = ENGINE_GOLDEN_DIR;
  int exitCode = -1;
  std::string output =
      runHarness({dir + "/navigation.xml", dir + "/install-fails.checks"}, &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, readFile(dir + "/install-fails.out"));
}

// A file error ends the run with 2: a script or a check list that is missing or a folder, and an
// output that cannot be written (standard output on a full disk).
TEST(EngineHarnessGolden, RefusesAMissingScript) {
  plat::testing::ScopedMachineRoot root;
  const std::string dir = ENGINE_GOLDEN_DIR;
  const std::vector<std::vector<std::string>> cases = {
      {dir + "/no-such-file.xml"},
      {dir},
      {dir + "/product.xml", dir},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    int exitCode = -1;
    runHarness(args, &exitCode);
    EXPECT_EQ(exitCode, 2);
  }
  const plat::testing::HostToolRun full = plat::testing::runHostTool(
      {"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" > /dev/full", ENGINE_HARNESS_PATH,
       dir + "/product.xml", dir + "/product.checks"});
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_NE(full.err.find("cannot write the output"), std::string::npos) << full.err;
}

}  // namespace
