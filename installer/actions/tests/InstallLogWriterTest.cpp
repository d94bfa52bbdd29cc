// The copy step's action log while it is written: records held in memory reach the file with the
// next record written at once, a sync or the close, in their order; a cut back takes held records
// without touching the file; a held record that cannot be written breaks the log and leaves only
// whole records in the file.
#include <gtest/gtest.h>

#include <string>

#include "ActionsTestSupport.h"
#include "actions/InstallLogWriter.h"
#include "plat/DiskSpace.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/PConsole.h"
#include "tutils/PFileConsole.h"

namespace {

// A writer of one record: the line as it stands.
std::function<TUtils::ErrorChain(PConsole&)> line(const std::string& text) {
  return [text](PConsole& sink) {
    sink.logLineUncut("%s", text.c_str());
    return TUtils::ErrorChain();
  };
}

class ActionsInstallLogWriter : public ::testing::Test {
 protected:
  std::string file() { return readHostFile(temp_.file("install.log")); }

  plat::testing::ScopedMachineRoot root_;
  plat::testing::ScopedTempFolder temp_{"log-writer"};
  const std::string path_ = plat::toWindowsPath(temp_.file("install.log"));
  PFileConsole sink_;
};

TEST_F(ActionsInstallLogWriter, HeldRecordsReachTheFileInOrderWithTheNextWrite) {
  InstallLogWriter log(sink_);
  ASSERT_EQ(log.open(path_.c_str()), 0);
  ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tA")));
  ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tB")));
  EXPECT_EQ(file(), "");
  EXPECT_EQ(log.mark(), 30);  // held records count
  // A record written at once goes after the held ones.
  ASSERT_TRUE(log.record(line("DIR\t1\tC")));
  EXPECT_EQ(file(), "FILE\tCREATE\tA\r\nFILE\tCREATE\tB\r\nDIR\t1\tC\r\n");

  // A sync writes them; a cut back to a held record takes it and those after it, in memory.
  ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tD")));
  ASSERT_TRUE(log.sync());
  EXPECT_EQ(file(), "FILE\tCREATE\tA\r\nFILE\tCREATE\tB\r\nDIR\t1\tC\r\nFILE\tCREATE\tD\r\n");
  ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tE")));
  const int64_t afterE = log.mark();
  ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tF")));
  ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tG")));
  ASSERT_TRUE(log.cutBack(afterE));
  EXPECT_EQ(log.mark(), afterE);
  ASSERT_TRUE(log.sync());
  EXPECT_EQ(
      file(),
      "FILE\tCREATE\tA\r\nFILE\tCREATE\tB\r\nDIR\t1\tC\r\nFILE\tCREATE\tD\r\nFILE\tCREATE\tE\r\n");

  // A cut back into the file drops what is held and cuts the file.
  ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tH")));
  ASSERT_TRUE(log.cutBack(afterE - 15));
  ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tI")));
  ASSERT_TRUE(log.close());
  EXPECT_EQ(
      file(),
      "FILE\tCREATE\tA\r\nFILE\tCREATE\tB\r\nDIR\t1\tC\r\nFILE\tCREATE\tD\r\nFILE\tCREATE\tI\r\n");
}

// The disk fills while held records are written: the log is broken, no record after is taken,
// and closing leaves the file with the whole records only.
TEST_F(ActionsInstallLogWriter, HeldRecordsThatCannotBeWrittenBreakTheLog) {
  for (const bool bySync : {true, false}) {
    SCOPED_TRACE(bySync ? "written by a sync" : "written with a record");
    plat::setSimulatedDiskSpace(40);
    InstallLogWriter log(sink_);
    ASSERT_EQ(log.open(path_.c_str()), 0);
    ASSERT_TRUE(log.record(line("FILE\tCREATE\tA")));
    ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tB")));
    ASSERT_TRUE(log.recordHeld(line("FILE\tCREATE\tC")));
    EXPECT_FALSE(bySync ? log.sync() : log.record(line("DIR\t1\tD")));
    EXPECT_TRUE(log.broken());
    EXPECT_EQ(log.mark(), 15);
    EXPECT_FALSE(log.recordHeld(line("FILE\tCREATE\tE")));
    EXPECT_FALSE(log.close());
    plat::setSimulatedDiskSpace(-1);
    EXPECT_EQ(file(), "FILE\tCREATE\tA\r\n");
  }
}

}  // namespace
