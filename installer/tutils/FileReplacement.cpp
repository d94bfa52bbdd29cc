#include "tutils/FileReplacement.h"

#include <cerrno>
#include <string>
#include <utility>

#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "tutils/FileOpen.h"

namespace TUtils {

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::open(const char* path, const char* mode) {
  return open(path, mode, plat::LinkAtTarget::kFollow);
}

bool FileReplacement::open(const char* path, const char* mode, plat::LinkAtTarget links) {
  discard();
  if (!path || !*path || !mode) return false;
  // Through a symbolic link, the file it leads to is replaced: the temporary file goes beside it
  // (unless the link itself is to be replaced).
  std::string target = links == plat::LinkAtTarget::kFollow ? plat::replacementTarget(path) : path;
  std::string temp = plat::createReplacementFile(target, links);
  if (temp.empty()) return false;
  // The file was made empty just now: a writing mode opens it without emptying it again (on ext4
  // a file emptied and written again has its bytes sent to the disk when it is closed, a wait for
  // the disk each).
  const std::string opened = mode[0] == 'w' ? "r+" + std::string(mode + 1) : std::string(mode);
  plat::FileHandle f(fopenUtf8(temp.c_str(), opened.c_str()));
  if (!f) {
    const unsigned code = plat::winErrorFromErrno(errno);
    plat::removeFile(temp);
    plat::setLastError(code);
    return false;
  }
  target_ = target;
  temp_ = temp;
  links_ = links;
  stream_ = std::move(f);
  return true;
}

int FileReplacement::closeUnsynced() {
  if (!stream_) return kWriteFailed;
  FILE* f = stream_.get();
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  const int written = errno;
  if (!stream_.close() && ok) return failWith(kWriteFailed, plat::winErrorFromErrno(errno));
  if (!ok) return failWith(kWriteFailed, plat::winErrorFromErrno(written));
  return kCommitted;
}

int FileReplacement::commit() {
  if (temp_.empty()) return kWriteFailed;
  if (stream_) {
    FILE* f = stream_.get();
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = ok && commitFile(f) == 0;
    const int written = errno;
    if (!stream_.close() && ok) return failWith(kWriteFailed, plat::winErrorFromErrno(errno));
    if (!ok) return failWith(kWriteFailed, plat::winErrorFromErrno(written));
  }
  if (!plat::replaceFile(temp_, target_, links_))
    return failWith(kReplaceFailed, plat::lastError());
  temp_.clear();
  target_.clear();
  return kCommitted;
}

int FileReplacement::failWith(int result, unsigned code) {
  discard();
  plat::setLastError(code);
  return result;
}

void FileReplacement::discard() {
  stream_.reset();
  if (!temp_.empty()) plat::removeFile(temp_);
  temp_.clear();
  target_.clear();
}

}  // namespace TUtils
