/*
 * Asks statx in one call for the inode and the birth time, which plain stat does not report, and
 * packs the answer into values that can be compared.
 */
#include "plat/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

#include "plat/Errors.h"
#include "plat/Paths.h"

namespace plat {

bool fileIdentity(std::string_view path, FileIdentity* identity, bool followLinks) {
  if (!identity || path.empty()) return false;
  const std::string host = toHostPath(path);
  struct statx status = {};
  const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::statx(AT_FDCWD, host.c_str(), flags, STATX_INO | STATX_BTIME, &status) != 0) {
    setLastError(winErrorFromErrno(errno));
    return false;
  }
  identity->device = ::makedev(status.stx_dev_major, status.stx_dev_minor);
  identity->inode = status.stx_ino;
  // The call can succeed without a birth time, so the returned mask decides; 2 s and 5 ns become
  // 2000000005.
  identity->hasBirth = (status.stx_mask & STATX_BTIME) != 0;
  identity->born = identity->hasBirth ? static_cast<int64_t>(status.stx_btime.tv_sec) * 1000000000 +
                                            static_cast<int64_t>(status.stx_btime.tv_nsec)
                                      : 0;
  return true;
}

}  // namespace plat
