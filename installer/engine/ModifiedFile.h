// The target of a text-file modification, rewritten once: with the specification's lines added
// after their anchors, or without them.
//
// The target is first copied to a temporary file named by the engine (a checked copy: a short copy
// leaves the target alone) and read from that copy; the new content goes to a temporary file beside
// the target, which takes the target's place only when every line was read and written. Whatever
// fails, the target keeps its old content. Both files are text files (CR LF line ends); every line
// is written with a line end.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "plat/FileHandle.h"
#include "tutils/FileReplacement.h"

class FileModification;
class Installer;
struct LineBlock;

class ModifiedFile {
 public:
  ModifiedFile(Installer& engine, const char* target);
  ModifiedFile(const ModifiedFile&) = delete;
  ModifiedFile& operator=(const ModifiedFile&) = delete;
  // Closes both files, drops an uncommitted rewrite and deletes the temporary copy.
  ~ModifiedFile();

  // Each pair's added lines after the first match of its anchor lines (searched after the previous
  // pair's match; a pair whose anchor is missing stops the later pairs). 1 when the target was
  // rewritten (also when no anchor matched), 0 when the copy or a file is missing or the rewrite
  // failed (the target is then untouched).
  int addAfter(const FileModification& modification);
  // Drops, right after each pair's anchor, the pair's added lines when they are there unchanged.
  // Results as addAfter.
  int removeAdded(const FileModification& modification);

 private:
  bool ready() const { return copyMade_ && input_ && output_.stream() && !used_; }
  bool nextLine(std::string* line);
  void writeLine(const std::string& line);
  void writeWindow();
  // Reads input lines into the window until it holds count lines; false when the input ended first.
  bool fillWindow(size_t count);
  // Fills the window to the anchor's size and slides it over the input, writing the lines passed,
  // until it equals the anchor. False when the input ended first.
  bool findAnchor(const LineBlock& anchor);
  // Writes the window and the rest of the input, then puts the new content in the target's place.
  int finish();

  plat::FileHandle input_;          // the temporary copy of the target
  TUtils::FileReplacement output_;  // the new content, taking the target's place at the end
  std::deque<std::string> window_;  // the input's current lines
  std::string tempPath_;            // the temporary copy (at most 1023 bytes)
  std::string target_;
  bool copyMade_ = false;
  bool used_ = false;
};
