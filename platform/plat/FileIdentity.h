// Which file a path names: its device, its inode and its birth time, as the file system keeps them
// (on Windows, the volume's serial number, the file's index and its creation time). Two paths name
// one file when their identities are equal (a hard link, or a path through a symbolic link when the
// link is followed). A file made again at the same place is another file (another inode, a later
// birth time), and so is a copy; a file written in place, appended to or renamed keeps its
// identity.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t born = 0;       // nanoseconds since 1970, when hasBirth
  bool hasBirth = false;  // false on a file system that keeps no birth times

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && hasBirth == other.hasBirth &&
           (!hasBirth || born == other.born);
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file, folder or link at path (a Windows path): the link itself unless
// followLinks, else what it leads to. False when nothing is there (a dangling link followed
// included) or it cannot be asked; *identity is then untouched.
bool fileIdentity(std::string_view path, FileIdentity* identity, bool followLinks = false);

}  // namespace plat
