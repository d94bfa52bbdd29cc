#include "tutils/FileReplacement.h"

#include "plat/FileReplace.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "tutils/FileOpen.h"

#include <utility>

namespace TUtils {

namespace {

// Longest part of the target's name that goes into the temporary file's name.
const size_t kTempNameStem = 64;

}  // namespace

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::open(const char* path, const char* mode) {
  discard();
  if (!path || !*path || !mode) return false;
  // Through a symbolic link, the file it leads to is replaced: the temporary file goes beside it.
  std::string target = plat::replacementTarget(path);
  size_t sep = target.find_last_of("\\/");
  std::string folder = sep == std::string::npos ? std::string(".") : target.substr(0, sep + 1);
  std::string name = sep == std::string::npos ? target : target.substr(sep + 1);
  if (name.empty()) return false;
  if (name.size() > kTempNameStem) name.resize(kTempNameStem);
  std::string temp = plat::createTempFile(folder, "~" + name + ".", ".tmp");
  if (temp.empty()) return false;
  plat::FileHandle f(fopenUtf8(temp.c_str(), mode));
  if (!f) {
    plat::removeFile(temp);
    return false;
  }
  target_ = target;
  temp_ = temp;
  stream_ = std::move(f);
  return true;
}

int FileReplacement::commit() {
  if (!stream_) return kWriteFailed;
  FILE* f = stream_.get();
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  ok = ok && commitFile(f) == 0;
  ok = stream_.close() && ok;
  if (!ok) {
    discard();
    return kWriteFailed;
  }
  if (!plat::replaceFile(temp_, target_)) {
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
