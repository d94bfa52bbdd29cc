/*
 * Builds shell links and Internet shortcuts as byte arrays in memory and puts them on disk as
 * whole files. shellLinkBytes first works out the LinkInfo block, because the flags in the header
 * depend on whether there is one, and then appends header, LinkInfo and strings in the order the
 * format fixes. Each of the write functions ends in writeWholeFile, which syncs a temporary file
 * before renaming it into place. Bytes does the little-endian layout for both the link and its
 * LinkInfo.
 */
#include "plat/ShellLink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plat/ChangePoints.h"
#include "plat/DiskSync.h"
#include "plat/DiskSpace.h"
#include "plat/Errors.h"
#include "plat/FileReplace.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"
#include "plat/RegistryText.h"

namespace plat {

namespace {

// Sizes and words of the shell-link format.
constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint8_t kShellLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Link flags.
constexpr uint32_t kHasLinkInfo = 0x2;
// The flags from here to kHasIconLocation each announce one counted string. The strings carry no
// tag of their own, so a reader tells them apart by these bits and their fixed order.
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;
// File attributes of the target.
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kShowNormal = 1;
// LinkInfo.
constexpr uint32_t kLinkInfoHeaderUnicode = 0x24;  // with the offsets of the UTF-16 paths
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kCommonNetworkRelativeLink = 0x2;
constexpr uint32_t kVolumeIdHeader = 0x10;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kNetworkLinkHeader = 0x14;
constexpr uint32_t kValidNetType = 0x2;
constexpr uint32_t kNetworkProviderLanman = 0x00020000;
// A counted string holds at most this many UTF-16 units.
constexpr size_t kCountedMax = 0xFFFF;
// Seconds between 1601-01-01 and 1970-01-01, and FILETIME units per second.
constexpr int64_t kEpochDifference = 11644473600LL;
constexpr int64_t kFileTimeUnits = 10000000LL;

// A growing buffer that writes integers low byte first by shifting, so the result does not depend
// on the host's byte order: u16(0x1234) appends 34 12.
class Bytes {
 public:
  void u16(uint32_t v) {
    out_.push_back(uint8_t(v));
    out_.push_back(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void u64(uint64_t v) {
    u32(uint32_t(v));
    u32(uint32_t(v >> 32));
  }
  void raw(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }
  // The extra byte is the terminating null that c_str() supplies.
  void ansiz(const std::string& text) { raw(text.c_str(), text.size() + 1); }
  void utf16z(const std::u16string& text) {
    for (char16_t c : text) u16(c);
    u16(0);
  }
  // Overwrites four bytes that must already have been appended; it does not grow the buffer.
  void put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + size_t(i)] = uint8_t(v >> (8 * i));
  }
  size_t size() const { return out_.size(); }
  const std::vector<uint8_t>& data() const { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// The Windows-1252 form of a UTF-8 text, "?" for characters the code page lacks.
std::string ansiFromUtf8(std::string_view utf8) {
  std::string out;
  for (char16_t c : utf16FromUtf8(utf8)) {
    if (c < 0x80) {
      out.push_back(char(c));
      continue;
    }
    char byte = '?';
    for (int b = 0x80; b <= 0xFF; ++b) {
      if (utf16FromWindows1252(static_cast<unsigned char>(b)) == c) {
        byte = char(b);
        break;
      }
    }
    out.push_back(byte);
  }
  return out;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string withBackslashes(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// The Unix epoch itself, 0 seconds, becomes 116444736000000000.
uint64_t fileTimeOf(int64_t seconds) {
  return uint64_t((seconds + kEpochDifference) * kFileTimeUnits);
}

void countedString(Bytes& out, std::string_view text) {
  std::u16string units = utf16FromUtf8(text);
  // The count is a 16-bit field of UTF-16 units, not bytes. Without the cut, 65536 units would be
  // recorded as 0 while their data still followed.
  if (units.size() > kCountedMax) units.resize(kCountedMax);
  out.u16(uint32_t(units.size()));
  for (char16_t c : units) out.u16(c);
}

// The LinkInfo of a drive path ("C:\...") or a network path ("\\server\share\..."); false for any
// other target (then the link holds no LinkInfo).
bool linkInfo(Bytes& out, const std::string& target) {
  // The separator after the colon is required, so "C:\" qualifies while "C:name", which is
  // relative to the drive's current folder, does not.
  const bool drive = target.size() >= 3 && target[1] == ':' && isSeparator(target[2]);
  const bool network = target.size() > 2 && isSeparator(target[0]) && isSeparator(target[1]);
  if (!drive && !network) return false;
  Bytes info;
  // Holds the place of the size, which is known only when the block is complete.
  info.u32(0);  // LinkInfoSize, filled in below
  info.u32(kLinkInfoHeaderUnicode);
  if (drive) {
    const std::string path = withBackslashes(target);
    info.u32(kVolumeIdAndLocalBasePath);
    // Offsets count from the start of LinkInfo, whose nine 32-bit fields take 0x24 bytes. For
    // "C:\a.txt" the volume is at 36, the local path at 53, the empty suffix at 62, the UTF-16
    // path at 63 and its suffix at 81, 83 bytes in all.
    const uint32_t volumeAt = kLinkInfoHeaderUnicode;
    const uint32_t volumeSize = kVolumeIdHeader + 1;  // an empty label
    const std::string ansiPath = ansiFromUtf8(path);
    const uint32_t localAt = volumeAt + volumeSize;
    const uint32_t suffixAt = localAt + uint32_t(ansiPath.size() + 1);
    const uint32_t localUnicodeAt = suffixAt + 1;
    const std::u16string unicodePath = utf16FromUtf8(path);
    const uint32_t suffixUnicodeAt = localUnicodeAt + uint32_t(2 * (unicodePath.size() + 1));
    info.u32(volumeAt);
    info.u32(localAt);
    info.u32(0);  // no network link
    info.u32(suffixAt);
    info.u32(localUnicodeAt);
    info.u32(suffixUnicodeAt);
    info.u32(volumeSize);
    info.u32(kDriveFixed);
    info.u32(0);  // serial number
    info.u32(kVolumeIdHeader);
    // From here the data must follow in the order the offsets were computed in: label, path,
    // suffix, then the two UTF-16 texts. Adding or moving one means changing the offsets too.
    info.ansiz("");
    info.ansiz(ansiPath);
    info.ansiz("");
    info.utf16z(unicodePath);
    info.utf16z(u"");
  } else {
    // "\\server\share" is the network name, the rest the common path suffix.
    const std::string path = withBackslashes(target);
    // The first search finds the end of the server name, the second the end of the share.
    // "\\srv\docs\a.txt" splits at 10 into "\\srv\docs" and "a.txt"; without anything after the
    // share the whole path is the network name.
    size_t shareEnd = path.find('\\', 2);
    if (shareEnd != std::string::npos) shareEnd = path.find('\\', shareEnd + 1);
    const std::string netName = shareEnd == std::string::npos ? path : path.substr(0, shareEnd);
    const std::string suffix = shareEnd == std::string::npos ? "" : path.substr(shareEnd + 1);
    const std::string ansiNet = ansiFromUtf8(netName);
    const std::string ansiSuffix = ansiFromUtf8(suffix);
    info.u32(kCommonNetworkRelativeLink);
    const uint32_t netAt = kLinkInfoHeaderUnicode;
    // The network link is its 20-byte header and the terminated name: for "\\srv\docs" 20 + 11 =
    // 31 bytes, which puts the suffix at 36 + 31 = 67.
    const uint32_t netSize = kNetworkLinkHeader + uint32_t(ansiNet.size() + 1);
    const uint32_t suffixAt = netAt + netSize;
    const std::u16string unicodeSuffix = utf16FromUtf8(suffix);
    const uint32_t suffixUnicodeAt = suffixAt + uint32_t(ansiSuffix.size() + 1);
    info.u32(0);  // no volume
    info.u32(0);  // no local path
    info.u32(netAt);
    info.u32(suffixAt);
    info.u32(0);  // no UTF-16 local path
    info.u32(suffixUnicodeAt);
    info.u32(netSize);
    info.u32(kValidNetType);
    info.u32(kNetworkLinkHeader);  // the network name follows the header
    info.u32(0);                   // no device name
    info.u32(kNetworkProviderLanman);
    info.ansiz(ansiNet);
    info.ansiz(ansiSuffix);
    info.utf16z(unicodeSuffix);
  }
  // The size includes its own four bytes.
  info.put32(0, uint32_t(info.size()));
  out.raw(info.data().data(), info.size());
  return true;
}

// Writes the bytes to a new file beside the target (synced) and renames it over the target.
bool writeWholeFile(std::string_view windowsPath, const std::vector<uint8_t>& bytes) {
  const std::string host = toHostPath(windowsPath);
  if (host.empty()) {
    setLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::string tempWin = createReplacementFile(windowsPath);
  const std::string temp = tempWin.empty() ? std::string() : toHostPath(tempWin);
  // Opened without O_CREAT, so the file must already have been made by createReplacementFile.
  const int fd = temp.empty() ? -1 : ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    if (!temp.empty()) {
      // The error is recorded before unlink, which could change errno.
      setLastErrorFromErrno(errno);
      if (::unlink(temp.c_str()) == 0) noteChange("delete", temp);
    }
    return false;
  }
  // The steps stop at the first failure. Syncing before the rename means the target's name never
  // comes to stand for contents that have not reached the disk.
  bool ok = writeFileBytes(fd, bytes.data(), bytes.size()) && ::fchmod(fd, 0644) == 0 &&
            syncDescriptor(fd);
  // Kept before close, which may overwrite the errno of a failed step.
  const int err = errno;
  // A failed close counts as a failed write, so the target is left as it was.
  if (::close(fd) != 0 && ok) ok = false;
  if (ok && ::rename(temp.c_str(), host.c_str()) == 0) {
    noteRename(temp, host);
    // The link is on disk once this returns: its folder is synced too.
    const size_t slash = host.find_last_of('/');
    // A slash at 0 means the file lies directly in the root folder, whose name would otherwise
    // come out empty. If this sync fails the result is false although the new file is already in
    // place.
    if (slash == std::string::npos || syncHostFolder(slash == 0 ? "/" : host.substr(0, slash))) {
      return true;
    }
    setLastErrorFromErrno(errno);
    return false;
  }
  setLastErrorFromErrno(ok ? errno : err);
  if (::unlink(temp.c_str()) == 0) noteChange("delete", temp);
  return false;
}

}  // namespace

bool writeShortcutFile(std::string_view linkPath, const std::vector<uint8_t>& bytes) {
  return writeWholeFile(linkPath, bytes);
}

bool writeShellLink(std::string_view linkPath, const ShellLinkData& link) {
  // The bytes are complete before any file is created.
  return writeWholeFile(linkPath, shellLinkBytes(link));
}

std::vector<uint8_t> shellLinkBytes(const ShellLinkData& link) {
  std::string target = link.target;
  // A target may come quoted, as on a command line; the quotes would keep linkInfo from
  // recognising the drive and stat from finding the file. The length test keeps a single quote
  // character from counting as both ends.
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"') {
    target = target.substr(1, target.size() - 2);
  }
  Bytes linkInfoBytes;
  const bool hasInfo = linkInfo(linkInfoBytes, target);

  uint32_t flags = kIsUnicode;
  if (hasInfo) flags |= kHasLinkInfo;
  if (!link.description.empty()) flags |= kHasName;
  // The target is stored once: in LinkInfo when it is a drive or network path, otherwise as the
  // relative path string. With a drive target and arguments alone the flags are 0x80 | 0x2 | 0x20
  // = 0xA2.
  if (!hasInfo && !target.empty()) flags |= kHasRelativePath;
  if (!link.workingDir.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.iconLocation.empty()) flags |= kHasIconLocation;

  uint32_t attributes = 0;
  uint64_t created = 0, accessed = 0, written = 0;
  uint32_t size = 0;
  struct stat st;
  // A target that is empty or cannot be found leaves attributes, times and size at zero, and the
  // link is still built.
  if (!target.empty() && ::stat(toHostPath(target).c_str(), &st) == 0) {
    attributes = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeArchive;
    // st_ctime is the time of the last status change; it fills the creation field here.
    created = fileTimeOf(st.st_ctime);
    accessed = fileTimeOf(st.st_atime);
    written = fileTimeOf(st.st_mtime);
    // The field keeps the low 32 bits: a file of 5 GiB is recorded as 1 GiB.
    if (!S_ISDIR(st.st_mode)) size = uint32_t(st.st_size);
  }

  Bytes out;
  // The fields from here to the last reserved one must add up to kHeaderSize, 76 bytes, since what
  // follows is found by that size.
  out.u32(kHeaderSize);
  out.raw(kShellLinkClsid, sizeof kShellLinkClsid);
  out.u32(flags);
  out.u32(attributes);
  out.u64(created);
  out.u64(accessed);
  out.u64(written);
  out.u32(size);
  out.u32(uint32_t(link.iconIndex));
  out.u32(kShowNormal);
  out.u16(0);  // hot key
  out.u16(0);
  out.u32(0);
  out.u32(0);
  if (hasInfo) out.raw(linkInfoBytes.data().data(), linkInfoBytes.size());
  // The strings are tested in the format's order, not in order of use; swapping two lines would
  // make a reader take one text for the other.
  if (flags & kHasName) countedString(out, link.description);
  if (flags & kHasRelativePath) countedString(out, target);
  if (flags & kHasWorkingDir) countedString(out, link.workingDir);
  if (flags & kHasArguments) countedString(out, link.arguments);
  if (flags & kHasIconLocation) countedString(out, link.iconLocation);
  out.u32(0);  // the terminal block of the extra data
  return out.data();
}

bool writeInternetShortcut(std::string_view linkPath, std::string_view url) {
  return writeWholeFile(linkPath, internetShortcutBytes(url));
}

std::vector<uint8_t> internetShortcutBytes(std::string_view url) {
  // The URL goes in byte for byte, without any conversion or escaping.
  const std::string text = "[InternetShortcut]\r\nURL=" + std::string(url) + "\r\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string guessUrlProtocol(std::string_view url) {
  if (url.empty()) return std::string();
  size_t letters = 0;
  while (letters < url.size() && ((url[letters] >= 'a' && url[letters] <= 'z') ||
                                  (url[letters] >= 'A' && url[letters] <= 'Z'))) {
    ++letters;
  }
  // Two or more letters before a colon count as a protocol, so "mailto:x" comes back unchanged.
  // One letter is not enough, which keeps a drive letter from being taken for one.
  if (letters >= 2 && letters < url.size() && url[letters] == ':') return std::string(url);
  const bool ftp = url.size() > 4 && (url.substr(0, 4) == "ftp." || url.substr(0, 4) == "FTP.");
  return (ftp ? "ftp://" : "http://") + std::string(url);
}

}  // namespace plat
