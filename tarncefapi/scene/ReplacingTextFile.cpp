/*
 * Collects text in a temporary file in the target's folder, then swaps it in; temporary_ stays set
 * until that succeeds, which tells the destructor to remove the file.
 */
#include "scene/ReplacingTextFile.h"

#include "scene/ModuleFolder.h"

#include "plat/File.h"
#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"

#include <cstdio>

namespace TarnCef {

ReplacingTextFile::ReplacingTextFile(const std::string& path) : path_(path) {
  std::string folder = directoryOfPath(path);
  if (folder.empty()) folder = ".";
  temporary_ = plat::createTempFile(folder, "~tnsave", ".tmp");
  if (!temporary_.empty()) file_.reset(plat::openFile(temporary_, "w"));
}

ReplacingTextFile::~ReplacingTextFile() {
  if (temporary_.empty()) return;
  // Closed first, since Windows normally refuses to delete an open file.
  file_.reset();
  plat::removeFile(temporary_);
}

void ReplacingTextFile::write(std::string_view text) {
  if (!file_ || failed_ || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) failed_ = true;
}

bool ReplacingTextFile::complete() {
  if (temporary_.empty()) return false;
  // close() is tested before failed_, so the file is closed even after a failed write; buffered
  // text may also fail to reach the disk only here.
  const bool written = static_cast<bool>(file_) && file_.close() && !failed_;
  if (!written || !plat::replaceFile(temporary_, path_)) return false;  // removed by the destructor
  temporary_.clear();
  return true;
}

}  // namespace TarnCef
