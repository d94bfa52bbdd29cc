// The run's outcome: the reasons kept for the user's line, the line itself, and the error flag
// whose later success never clears an earlier failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ErrorFlag.h"
#include "engine/RunOutcome.h"

namespace {

// Failing and having a reason are kept apart. The first row passes null and an empty text, leaves
// no reason, and must still turn failed() true.
TEST(EngineRunOutcome, ReasonsAreKeptOnceAsOneLineWithoutTheirErrorWordAndClosingMarks) {
  struct Case {
    const char* what;
    std::vector<const char*> failures;
    std::vector<std::string> reasons;
  } cases[] = {
      {"none given", {nullptr, ""}, {}},
      {"the error word goes", {"ERROR: Parsing installation file"}, {"Parsing installation file"}},
      {"closing marks and blanks go",
       {"ERROR: Unable to copy the installation log file (C:\\a.log)! "},
       {"Unable to copy the installation log file (C:\\a.log)"}},
      {"a reason of several lines keeps its first", {"first\r\nsecond"}, {"first"}},
      {"the same reason once", {"a", "ERROR: a", "b"}, {"a", "b"}},
      {"the first ones only", {"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    RunOutcome outcome;
    EXPECT_FALSE(outcome.failed()) << c.what;
    // A repeat is judged after the error word is gone, so "a" and "ERROR: a" give one reason. Of
    // six different reasons the first four stay.
    for (const char* failure : c.failures) outcome.fail(failure);
    EXPECT_TRUE(outcome.failed()) << c.what;
    EXPECT_EQ(outcome.reasons(), c.reasons) << c.what;
  }
}

TEST(EngineRunOutcome, TheUsersLineNamesTheReasonsAndTheDebugLog) {
  const std::string log = "C:\\Users\\me\\AppData\\Local\\Temp\\installer_debug.log";
  RunOutcome none;
  none.fail();
  // A failure without a text gives no line of its own. The summary is empty, or just the sentence
  // about the log when a path is given.
  EXPECT_EQ(none.summaryLine(""), "");
  EXPECT_EQ(none.summaryLine(log), "The debug log is " + log);

  RunOutcome some;
  some.fail("ERROR: Failed reading installation file (C:\\x\\install.xml)");
  some.fail("ERROR: Obtaining actionlog filename for \"Tarn\"!");
  const std::string reasons =
      "ERROR: Failed reading installation file (C:\\x\\install.xml); Obtaining actionlog filename "
      "for \"Tarn\"";
  // The error word is taken off each reason and put back once in front of the joined line. The "!"
  // goes too, so that "; " or ". " can follow.
  EXPECT_EQ(some.summaryLine(""), reasons);
  EXPECT_EQ(some.summaryLine(log), reasons + ". The debug log is " + log);

  RunOutcome many;
  for (const char* reason : {"a", "b", "c", "d", "e", "f"}) many.fail(reason);
  // Reasons beyond the fourth are dropped but still counted: 6 given less 4 kept gives "and 2
  // more".
  EXPECT_EQ(many.summaryLine(""), "ERROR: a; b; c; d; and 2 more");
  // What became of the product stands after the reasons, never alone.
  EXPECT_EQ(many.summaryLine(log, "Tarn stays installed"),
            "ERROR: a; b; c; d; and 2 more. Tarn stays installed. The debug log is " + log);
  EXPECT_EQ(none.summaryLine(log, "Tarn stays installed"), "The debug log is " + log);
}

TEST(EngineRunOutcome, AStepThatSucceedsClearsTheFlagButNotTheFailureBeforeIt) {
  ErrorFlag flag;
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(flag.anyStepFailed());
  flag = 0;
  EXPECT_FALSE(flag.anyStepFailed());
  // The flag reads back as the last value assigned, while anyStepFailed() remembers the -1. That
  // is why the 0 assigned next hides the failure from a plain comparison but not from
  // anyStepFailed().
  flag = -1;
  EXPECT_EQ(flag, -1);
  flag = 0;
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(flag.anyStepFailed());
}

}  // namespace
