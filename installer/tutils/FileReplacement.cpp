#include "tutils/FileReplacement.h"

#include <string>

#include "plat/FileReplace.h"
#include "plat/FileOps.h"
#include "tutils/FileOpen.h"

#include <utility>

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
    plat::removeFile(temp);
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
  ok = stream_.close() && ok;
  if (!ok) {
    discard();
    return kWriteFailed;
  }
  return kCommitted;
}

int FileReplacement::commit() {
  if (temp_.empty()) return kWriteFailed;
  if (stream_) {
    FILE* f = stream_.get();
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = ok && commitFile(f) == 0;
    ok = stream_.close() && ok;
    if (!ok) {
      discard();
      return kWriteFailed;
    }
  }
  if (!plat::replaceFile(temp_, target_, links_)) {
    discard();
    return kReplaceFailed;
  }
  temp_.clear();
  target_.clear();
  return kCommitted;
}

void FileReplacement::discard() {
  stream_.reset();
  if (!temp_.empty()) plat::removeFile(temp_);
  temp_.clear();
  target_.clear();
}

}  // namespace TUtils
