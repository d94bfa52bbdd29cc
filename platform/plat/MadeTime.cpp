/*
 * Asks statx for the birth time alone and folds its seconds and nanoseconds into one signed 64-bit
 * count.
 */
#include "plat/MadeTime.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "plat/Paths.h"

namespace plat {

bool getMadeTime(std::string_view path, int64_t* nanoseconds) {
  if (!nanoseconds) return false;
  const std::string host = toHostPath(path);
  struct statx status = {};
  // The call can succeed without a birth time, so the returned mask is checked before stx_btime is
  // read.
  if (::statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) != 0 ||
      (status.stx_mask & STATX_BTIME) == 0) {
    return false;
  }
  *nanoseconds = static_cast<int64_t>(status.stx_btime.tv_sec) * 1000000000 +
                 static_cast<int64_t>(status.stx_btime.tv_nsec);
  return true;
}

}  // namespace plat
