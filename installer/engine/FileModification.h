// The specification of a text-file modification (MODIFYFILE): pairs of line blocks, the anchor
// lines to look for and the lines to add after them.
//
// The file is text: for each pair a line holding the anchor block's line count (read as "%d", so
// blank lines and white space before it are skipped; the rest of that line is ignored), the anchor
// lines, then the added block's count line and its lines. The file ends where no further count can
// be read.
#pragma once

#include <cstdio>
#include <vector>

#include "engine/LineBlock.h"
#include "plat/FileHandle.h"

class FileModification {
 public:
  // Opens the specification file for text reading; a missing file leaves it closed.
  explicit FileModification(const char* path);
  FileModification(const FileModification&) = delete;
  FileModification& operator=(const FileModification&) = delete;
  ~FileModification();

  // Reads all pairs: true when at least one pair was read and the file ended cleanly after the last
  // one; false when the file is not open, a block has fewer lines than its count, an anchor block
  // lacks the count of its added block, or there is no pair.
  bool load();

  int pairCount() const { return static_cast<int>(anchors_.size()); }
  const LineBlock& anchor(int pair) const { return anchors_[static_cast<size_t>(pair)]; }
  const LineBlock& added(int pair) const { return added_[static_cast<size_t>(pair)]; }

 private:
  plat::FileHandle file_;
  std::vector<LineBlock> anchors_;
  std::vector<LineBlock> added_;
};
