// Small process-wide services: the C runtime's generator, debugger output, environment, time and
// opening documents.
#include "plat/MessageBox.h"
#include "plat/CrtRand.h"
#include "plat/DebugOutput.h"
#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/Paths.h"
#include "plat/Shell.h"
#include "plat/Time.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Exercises services whose state belongs to the whole process: the random generator, the debug
// output's destination and hook, and environment variables. The generator test reads its first
// values before any seeding, so it relies on no earlier draw in the process. Other tests steer the
// code through variables such as PLAT_DEBUG_OUTPUT and PLAT_SHELL_OPEN, and set them to an empty
// value at the end, which removes them for the tests that follow. The shell tests also need a
// probe program, which writes the arguments it received to a file that the fixture polls for.
TEST(PlatCrtRandTest, FollowsTheWindowsRuntimeSequence) {
  EXPECT_EQ(plat::crtRand(), 41);  // the initial seed is 1
  EXPECT_EQ(plat::crtRand(), 18467);
  EXPECT_EQ(plat::crtRand(), 6334);
  plat::crtSrand(1);
  EXPECT_EQ(plat::crtRand(), 41);
  // The Windows recurrence is state * 214013 + 2531011, with bits 16 to 30 as the result: from 0
  // the state becomes 2531011, and 2531011 / 65536 gives 38.
  plat::crtSrand(0);
  EXPECT_EQ(plat::crtRand(), 38);
  EXPECT_EQ(plat::crtRand(), 7719);
  EXPECT_EQ(plat::crtRand(), 21238);
  plat::crtSrand(12345);
  for (int i = 0; i < 10000; ++i) {
    int v = plat::crtRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, plat::CRT_RAND_MAX);
  }
}

// Reads in binary so that CR LF stays visible to the comparisons; a file that cannot be opened
// gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(PlatDebugOutputTest, SilentByDefaultThenStderrFileOrHook) {
  plat::testing::ScopedTempFolder tmp;
  plat::setEnv("PLAT_DEBUG_OUTPUT", "");
  ::testing::internal::CaptureStderr();
  plat::outputDebugString("quiet\r\n");
  plat::setEnv("PLAT_DEBUG_OUTPUT", "stderr");
  plat::outputDebugString("loud\r\n");
  // One comparison covers both calls: had "quiet" been written, it would stand before "loud" here.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "loud\r\n");

  const std::string file = tmp.file("debug.log");
  plat::setEnv("PLAT_DEBUG_OUTPUT", file);
  plat::outputDebugString("one\r\n");
  plat::outputDebugString("two\r\n");
  EXPECT_EQ(slurp(file), "one\r\ntwo\r\n");

  std::string captured;
  // The hook holds a reference to the local string, so it must be taken out before the test
  // returns.
  plat::setDebugOutputCapture([&](std::string_view t) { captured.append(t); });
  plat::outputDebugString("hooked");
  plat::setDebugOutputCapture(nullptr);
  plat::outputDebugString("three");
  EXPECT_EQ(captured, "hooked");
  // "hooked" is absent because the hook takes the text instead of the file, and "three" follows
  // the older lines because the file is appended to.
  EXPECT_EQ(slurp(file), "one\r\ntwo\r\nthree");
  plat::setEnv("PLAT_DEBUG_OUTPUT", "");
}

TEST(PlatEnvTest, EmptyValueRemoves) {
  EXPECT_TRUE(plat::setEnv("PLAT_TEST_VAR", "a=b c"));
  EXPECT_EQ(plat::getEnv("PLAT_TEST_VAR").value_or("?"), "a=b c");
  bool inBlock = false;
  // The value contains no second "=", so the entry is simply name, "=" and value, with the space
  // unquoted.
  for (const auto& e : plat::environmentBlock()) inBlock |= e == "PLAT_TEST_VAR=a=b c";
  EXPECT_TRUE(inBlock);
  EXPECT_TRUE(plat::setEnv("PLAT_TEST_VAR", ""));
  EXPECT_FALSE(plat::getEnv("PLAT_TEST_VAR").has_value());
  EXPECT_FALSE(plat::setEnv("", "x"));
  // "=" separates name from value in the block, so a name cannot contain one.
  EXPECT_FALSE(plat::setEnv("A=B", "x"));
}

TEST(PlatTimeTest, TickCountMovesOnWithSleep) {
  uint64_t before = plat::tickCount();
  plat::sleepMs(20);
  uint64_t after = plat::tickCount();
  EXPECT_GE(after - before, 20u);
  plat::sleepMs(0);
  // Only "not earlier" is required, since a sleep of 0 may end within the same tick.
  EXPECT_GE(plat::tickCount(), after);
}

class PlatShellTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder tmp;

  // Waits for the probe that stands for the opener to record its arguments.
  std::string recorded(const std::string& file) {
    // The opener may still be running when shellOpen returns; 3000 tries of 10 ms bound the wait
    // at about 30 seconds.
    for (int i = 0; i < 3000; ++i) {
      struct stat st;
      if (::stat(file.c_str(), &st) == 0) return slurp(file);
      plat::sleepMs(10);
    }
    return "<nothing recorded>";
  }
};

TEST_F(PlatShellTest, OpensUrlsAndDocumentsWithTheNamedProgram) {
  plat::setEnv("PLAT_SHELL_OPEN", PLAT_PROBE);
  const std::string record = tmp.file("opened.txt");
  plat::setEnv("PLAT_PROBE_RECORD", record);

  // A command shell would act on "&" and "$(id)", so their unchanged arrival shows the address is
  // passed as plain text.
  ASSERT_TRUE(plat::shellOpen("https://example.invalid/a?b=1&c=$(id)"));
  EXPECT_EQ(recorded(record), "https://example.invalid/a?b=1&c=$(id)\n");
  ::unlink(record.c_str());

  ASSERT_TRUE(plat::shellOpen("C:\\Docs\\read me.pdf"));
  // The old record has to be gone before each new open, or recorded() would return it at once.
  EXPECT_EQ(recorded(record), root.hostPath("C:\\Docs\\read me.pdf") + "\n");
  ::unlink(record.c_str());

  // A name that begins with "-" reaches the opener as a name, never as an option.
  ASSERT_TRUE(plat::shellOpen("--help"));
  EXPECT_EQ(recorded(record), "./--help\n");

  plat::setEnv("PLAT_SHELL_OPEN", "/nonexistent/opener");
  EXPECT_FALSE(plat::shellOpen("https://example.invalid/"));
  EXPECT_FALSE(plat::shellOpen(""));
  plat::setEnv("PLAT_PROBE_RECORD", "");
  plat::setEnv("PLAT_SHELL_OPEN", "");
}

}  // namespace

TEST(PlatMessageBox, WritesCaptionAndTextToStandardErrorAndAnswersTheFirstButton) {
  ::testing::internal::CaptureStderr();
  // The icon flag changes neither the line written nor the answer.
  int ok = plat::messageBox("Disk full", "Setup", plat::MB_OKCANCEL | plat::MB_ICONERROR);
  int yes = plat::messageBox("Go on?", "Setup", plat::MB_YESNO);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Setup: Disk full\nSetup: Go on?\n");
  EXPECT_EQ(ok, plat::IDOK);
  EXPECT_EQ(yes, plat::IDYES);
}
