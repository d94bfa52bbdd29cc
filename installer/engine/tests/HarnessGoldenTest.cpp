// The harness program on the fixtures in golden/: its output must equal the golden file byte for
// byte. To accept a deliberate change, run the harness on the fixture and review the difference.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "plat/Paths.h"
#include "plat/Process.h"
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

TEST(EngineHarnessGolden, RefusesAMissingScript) {
  plat::testing::ScopedMachineRoot root;
  int exitCode = -1;
  runHarness({std::string(ENGINE_GOLDEN_DIR) + "/no-such-file.xml"}, &exitCode);
  EXPECT_EQ(exitCode, 2);
}

}  // namespace
