#include "tutils/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "tutils/FileOpen.h"

namespace TUtils {

namespace {

// The runtime library's error number for the platform's last error, as the Windows runtime sets it.
int failRuntime() {
  switch (plat::lastError()) {
    case plat::ERROR_FILE_NOT_FOUND:
    case plat::ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case plat::ERROR_ACCESS_DENIED:
      errno = EACCES;
      break;
    case plat::ERROR_ALREADY_EXISTS:
    case plat::ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    case plat::ERROR_DIR_NOT_EMPTY:
      errno = ENOTEMPTY;
      break;
    default:
      errno = EIO;
      break;
  }
  return -1;
}

// Moves a file to another file system by copying it and deleting the source, as a Windows move of
// a file between volumes does. An existing target is left alone; on failure nothing has moved.
bool moveAcrossDevices(const char* from, const char* to) {
  if (plat::isDirectory(from)) return false;
  if (plat::exists(to)) {
    plat::setLastError(plat::ERROR_ALREADY_EXISTS);
    return false;
  }
  if (!plat::copyFile(from, to)) return false;
  if (!plat::removeFile(from)) {
    unsigned err = plat::lastError();
    plat::removeFile(to);
    plat::setLastError(err);
    return false;
  }
  return true;
}

// Moves a file or folder; a file also to another file system.
bool moveEntry(const char* from, const char* to) {
  if (plat::renameFile(from, to)) return true;
  if (plat::lastError() != plat::ERROR_NOT_SAME_DEVICE) return false;
  unsigned err = plat::lastError();
  if (moveAcrossDevices(from, to)) return true;
  if (plat::isDirectory(from)) plat::setLastError(err);
  return false;
}

}  // namespace

bool fileExists(const char* path) { return path && *path && plat::exists(path); }

bool isDirectory(const char* path) { return path && *path && plat::isDirectory(path); }

bool createDirectory(const char* path) {
  if (!path || !*path) return false;
  if (plat::createDirectory(path)) return true;
  // An existing folder is what was asked for; an existing file of that name is not.
  return plat::lastError() == plat::ERROR_ALREADY_EXISTS && plat::isDirectory(path);
}

int removeDirectory(const char* path) {
  if (!path || !*path) return -1;
  return plat::removeDirectory(path) ? 0 : failRuntime();
}

int deleteFile(const char* path) {
  if (!path || !*path) return -1;
  return plat::removeFile(path) ? 0 : failRuntime();
}

int removeFile(const char* path) { return path && *path && plat::removeFile(path) ? 1 : 0; }

int moveFile(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) return 0;
  return moveEntry(from, to) ? 1 : 0;
}

int copyFile(const char* from, const char* to) {
  return from && to && *from && *to && plat::copyFile(from, to) ? 1 : 0;
}

int copyFileBytes(const char* from, const char* to) {
  plat::FileHandle in(fopenUtf8(from, "rb"));
  if (!in) return 0;
  plat::FileHandle out(fopenUtf8(to, "wb"));
  if (!out) return 0;
  char block[1024];
  bool ok = true;
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
    if (std::fwrite(block, 1, n, out.get()) != n) {
      ok = false;
      break;
    }
  }
  if (std::ferror(in.get())) ok = false;
  in.reset();
  if (!out.close()) ok = false;
  return ok ? 1 : 0;
}

int fileSize(const char* path) {
  if (!path || !*path) return 0;
  int64_t size = plat::fileSize(path);
  return size < 0 || size > INT_MAX ? 0 : static_cast<int>(size);
}

time_t fileModificationTime(const char* path) {
  plat::FileTimes t;
  if (!path || !*path || !plat::getFileTimes(path, t)) return 0;
  return static_cast<time_t>(t.modified);
}

time_t fileAccessTime(const char* path) {
  plat::FileTimes t;
  if (!path || !*path || !plat::getFileTimes(path, t)) return 0;
  return static_cast<time_t>(t.accessed);
}

bool setFileModificationTime(const char* path, time_t seconds) {
  return path && *path && plat::setFileModificationTime(path, static_cast<int64_t>(seconds));
}

}  // namespace TUtils

int removeDirectory(const char* path) {
  if (!path) return -1;
  return TUtils::removeDirectory(path);
}

int deleteFile(const char* path) {
  if (!path) return -1;
  return TUtils::deleteFile(path);
}

int unlinkFile(const char* path) { return deleteFile(path); }

int renameFile(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) return -1;
  if (TUtils::moveEntry(from, to)) return 0;
  errno = plat::lastError() == plat::ERROR_ALREADY_EXISTS ? EACCES : ENOENT;
  return -1;
}
