/*
 * Checks the translation of errno values into Windows error numbers and that the last error is
 * kept per thread.
 */
#include "plat/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(PlatErrorsTest, ErrnoValuesMapToWindowsNumbers) {
  const std::pair<int, unsigned> cases[] = {
      {0, 0},           {ENOENT, 2},         {ENOTDIR, 3}, {EACCES, 5},  {EPERM, 5},
      {EXDEV, 17},      {EBUSY, 32},         {EEXIST, 80}, {EINVAL, 87}, {ENOSPC, 112},
      {ENOTEMPTY, 145}, {ENAMETOOLONG, 206}, {EPROTO, 31},
  };
  for (const auto& [err, win] : cases)
    EXPECT_EQ(plat::winErrorFromErrno(err), win) << "errno " << err;
}

TEST(PlatErrorsTest, LastErrorBelongsToTheThread) {
  plat::setLastError(plat::ERROR_MORE_DATA);
  // Starts at 99 so that the 0 expected below must have been read by the new thread, not left
  // over.
  unsigned seenByOther = 99;
  std::thread([&] {
    seenByOther = plat::lastError();
    plat::setLastError(plat::ERROR_NO_MORE_ITEMS);
  }).join();
  EXPECT_EQ(seenByOther, 0u);
  // 234 is ERROR_MORE_DATA, set before the other thread stored its own error.
  EXPECT_EQ(plat::lastError(), 234u);
  EXPECT_EQ(plat::setLastErrorFromErrno(ENOENT), plat::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(plat::lastError(), 2u);
}

}  // namespace
