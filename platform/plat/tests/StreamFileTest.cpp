// The lock a process holds on a file while it works on it, and telling whether an open file is
// still the one its path names.
#include "plat/StreamFile.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens the same path twice to show that a lock belongs to one open stream, not to the process:
// the holder may ask again, while the other stream is refused until the first closes. The second
// test follows a file whose path is removed and created anew.
TEST(PlatStreamFileTest, OneOpenOfAFileHoldsItsLockUntilItIsClosed) {
  plat::testing::ScopedMachineRoot root;
  plat::FileHandle first(plat::openFile("C:\\run.tmp", "a+b"));
  plat::FileHandle second(plat::openFile("C:\\run.tmp", "a+b"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  ASSERT_TRUE(plat::lockStreamExclusive(first.get()));
  EXPECT_TRUE(plat::lockStreamExclusive(first.get()));
  EXPECT_FALSE(plat::lockStreamExclusive(second.get()));
  EXPECT_EQ(plat::lastError(), plat::ERROR_LOCK_VIOLATION);
  first.reset();
  // No unlock call is needed; closing the first stream released the lock.
  EXPECT_TRUE(plat::lockStreamExclusive(second.get()));
  EXPECT_FALSE(plat::lockStreamExclusive(nullptr));
}

TEST(PlatStreamFileTest, AnOpenFileIsAtItsPathUntilThePathNamesAnother) {
  plat::testing::ScopedMachineRoot root;
  plat::FileHandle open(plat::openFile("C:\\run.tmp", "wb"));
  ASSERT_TRUE(open);
  EXPECT_TRUE(plat::isFileAtPath(open.get(), "C:\\run.tmp"));
  ASSERT_TRUE(plat::removeFile("C:\\run.tmp"));
  EXPECT_FALSE(plat::isFileAtPath(open.get(), "C:\\run.tmp"));
  plat::FileHandle again(plat::openFile("C:\\run.tmp", "wb"));
  ASSERT_TRUE(again);
  // The name matches again but the file does not. The old stream is still open, so the system
  // cannot give its inode to the new file.
  EXPECT_FALSE(plat::isFileAtPath(open.get(), "C:\\run.tmp"));
  EXPECT_TRUE(plat::isFileAtPath(again.get(), "C:\\run.tmp"));
  EXPECT_TRUE(plat::syncFileAt("C:\\run.tmp"));
  EXPECT_FALSE(plat::syncFileAt("C:\\missing.tmp"));
}

}  // namespace
