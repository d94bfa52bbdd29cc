// A program run on the run-program thread while the engine's thread polls it: the front end is
// pumped at every poll and, when asked, the overall progress grows by one percent per poll up to
// 100; the result is the program's exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionsTestSupport.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

TEST(ActionsRunProgramConcurrency, PollsPumpTheFrontEndAndAdvanceTheProgressUpTo100) {
  plat::testing::ScopedMachineRoot root;
  const std::string probe = plat::toWindowsPath(PLAT_PROBE);
  Wini wini(1, 0, 0);
  RecordingUI ui;
  // 1.5 s at one poll per 5 ms: well over 100 polls.
  ASSERT_TRUE(wini.runProgram(probe.c_str(), "--sleep=1500 --exit=0",
                              Wini::kRunAsynchronous | Wini::kRunShowProgress, nullptr, &ui, 5,
                              nullptr));
  const std::vector<std::string> progress = ui.callsStartingWith("setOverallProgress(");
  ASSERT_GT(progress.size(), 100u);
  for (size_t i = 0; i < progress.size(); ++i) {
    const int expected = i < 100 ? static_cast<int>(i) + 1 : 100;
    ASSERT_EQ(progress[i], "setOverallProgress(" + std::to_string(expected) + ")") << i;
  }
  EXPECT_EQ(ui.callsStartingWith("pumpEvents()").size(), progress.size());

  // Without the progress bit only the events are pumped; a non-zero exit code is a failure, and so
  // is a program that does not start.
  RecordingUI quiet;
  EXPECT_FALSE(wini.runProgram(probe.c_str(), "--sleep=100 --exit=3", Wini::kRunAsynchronous,
                               nullptr, &quiet, 1, nullptr));
  EXPECT_FALSE(quiet.callsStartingWith("pumpEvents()").empty());
  EXPECT_TRUE(quiet.callsStartingWith("setOverallProgress(").empty());
  EXPECT_FALSE(wini.runProgram("C:\\missing.exe", nullptr, Wini::kRunAsynchronous, nullptr, nullptr,
                               0, nullptr));
}

}  // namespace
