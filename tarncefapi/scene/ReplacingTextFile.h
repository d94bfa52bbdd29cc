// A text file written beside the file it replaces and put in its place in one step once complete,
// for writers of user files: a write that fails, or one never completed, leaves the old file as it
// was and no new file behind. The new file is written in text mode (LF written as CR LF) and may be
// written piece by piece, so a long text need not be held whole.
#pragma once

#include "plat/FileHandle.h"

#include <string>
#include <string_view>

namespace TarnCef {

class ReplacingTextFile {
 public:
  // Creates the new file in the folder of the path; isOpen() is false when the folder cannot take
  // it.
  explicit ReplacingTextFile(const std::string& path);
  // A new file not completed is removed.
  ~ReplacingTextFile();

  ReplacingTextFile(const ReplacingTextFile&) = delete;
  ReplacingTextFile& operator=(const ReplacingTextFile&) = delete;

  bool isOpen() const { return static_cast<bool>(file_); }
  // Appends the text; a failed write fails complete().
  void write(std::string_view text);
  // Closes the new file and puts it in the path's place; false, the new file removed, when it was
  // never open, a write or the close failed, or the old file cannot be replaced (read-only, a
  // folder).
  bool complete();

 private:
  std::string path_;
  std::string temporary_;
  plat::FileHandle file_;
  bool failed_ = false;
};

}  // namespace TarnCef
