#include "plat/Broadcast.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "plat/Errors.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"

namespace plat {

std::string broadcastLogPath() { return machineRoot() + "/broadcast.log"; }

bool broadcastSettingChange(std::string_view area) {
  makeHostFolders(machineRoot(), 0700);
  const std::string line = "WM_SETTINGCHANGE\t" + std::string(area) + "\n";
  // One write of an O_APPEND descriptor: lines of several processes never mix.
  const int fd =
      ::open(broadcastLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    setLastErrorFromErrno(errno);
    return false;
  }
  const bool ok = writeAll(fd, line.data(), line.size());
  if (!ok) setLastErrorFromErrno(errno);
  ::close(fd);
  return ok;
}

}  // namespace plat
