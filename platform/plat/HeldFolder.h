// A folder held open while the files in it are deleted, the way `rm -r` works through a tree: each
// file is reached from the folder itself (one name, not its whole path again), so that a link put
// where the folder, or a folder above it, was after it was opened never leads a delete elsewhere.
//
//   plat::HeldFolder folder;
//   if (folder.open("C:\\Program Files\\Foo\\bin", 2))      // "Foo" and "bin" must not be links
//     folder.removeFile("app.exe");
//
// Failures leave a Windows error number in lastError(), as the path-based operations do.
#pragma once

#include <string>
#include <string_view>

namespace plat {

class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder() { close(); }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // Opens the folder (a Windows path). Its last `levelsNotLinks` names, the folder's own last, are
  // opened one from the other without following a link: one of them that is a link fails the open
  // with ERROR_CANT_RESOLVE_FILENAME, one that is no folder with ERROR_DIRECTORY. The names above
  // them are followed as any path is. A path with a "." or ".." name, or an empty one, is not
  // opened (ERROR_INVALID_NAME): its names are not those of the folders it reaches.
  bool open(std::string_view folder, int levelsNotLinks);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  // The Windows path it was opened with.
  const std::string& path() const { return path_; }

  // Deletes the file of that name in the folder, as removeFile does a path: a folder, and a
  // read-only file (no owner's write permission), fail with ERROR_ACCESS_DENIED; a link is
  // deleted itself. A name with a separator fails with ERROR_INVALID_NAME.
  bool removeFile(std::string_view name);

 private:
  int fd_ = -1;
  std::string path_;
  std::string hostPath_;
};

}  // namespace plat
