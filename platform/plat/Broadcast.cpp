/*
 * Records each settings change as one appended line in a log under the machine root.
 */
#include "plat/Broadcast.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "plat/Errors.h"
#include "plat/ChangePoints.h"
#include "plat/DiskSpace.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"

namespace plat {

std::string broadcastLogPath() { return machineRoot() + "/broadcast.log"; }

bool broadcastSettingChange(std::string_view area) {
  makeHostFolders(machineRoot(), 0700);
  const std::string line = "WM_SETTINGCHANGE\t" + std::string(area) + "\n";
  // One write of an O_APPEND descriptor: lines of several processes never mix.
  const std::string path = broadcastLogPath();
  // Checked before open, because O_CREAT would hide whether the file was new. Without counting it
  // stays false, so noteChange hears of a create each time and notes only the name.
  const bool existed = changeCountingActive() && ::access(path.c_str(), F_OK) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    setLastErrorFromErrno(errno);
    return false;
  }
  if (!existed) noteChange("create", path);
  const bool ok = writeFileBytes(fd, line.data(), line.size());
  // Kept before close can overwrite errno.
  if (!ok) setLastErrorFromErrno(errno);
  ::close(fd);
  return ok;
}

}  // namespace plat
