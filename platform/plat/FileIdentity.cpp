#include "plat/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <string>

#include "plat/Errors.h"
#include "plat/Paths.h"

namespace plat {

namespace {

// The decimal number that the whole text is: false for any other text.
template <typename Number>
bool parseNumber(std::string_view text, Number* value) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, *value);
  return ec == std::errc() && ptr == last;
}

}  // namespace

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
  identity->hasBirth = (status.stx_mask & STATX_BTIME) != 0;
  identity->born = identity->hasBirth
                       ? static_cast<int64_t>(status.stx_btime.tv_sec) * 1000000000 +
                             static_cast<int64_t>(status.stx_btime.tv_nsec)
                       : 0;
  return true;
}

std::string identityText(const FileIdentity& identity) {
  return std::to_string(identity.device) + ":" + std::to_string(identity.inode) + ":" +
         (identity.hasBirth ? std::to_string(identity.born) : std::string("-"));
}

bool parseIdentityText(std::string_view text, FileIdentity* identity) {
  const size_t first = text.find(':');
  const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  FileIdentity parsed;
  const std::string_view birth = text.substr(second + 1);
  if (!parseNumber(text.substr(0, first), &parsed.device) ||
      !parseNumber(text.substr(first + 1, second - first - 1), &parsed.inode)) {
    return false;
  }
  if (birth != "-") {
    if (!parseNumber(birth, &parsed.born) || parsed.born < 0) return false;
    parsed.hasBirth = true;
  }
  *identity = parsed;
  return true;
}

}  // namespace plat
