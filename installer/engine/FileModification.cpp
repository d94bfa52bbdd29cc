#include "engine/FileModification.h"

#include <string>

#include "tutils/FileOpen.h"

namespace {

// Reads a count line: the number, then the rest of its line is passed over. False when no number
// can be read.
bool readCount(FILE* file, int* count) {
  if (std::fscanf(file, "%d", count) != 1) return false;
  std::string rest;
  readTextLine(file, &rest);
  return true;
}

}  // namespace

FileModification::FileModification(const char* path) {
  if (path) file_.reset(openFile(path, "rb"));  // lines read as text mode gives them
}

FileModification::~FileModification() = default;

bool FileModification::load() {
  if (!file_) return false;
  anchors_.clear();
  added_.clear();
  int count = 0;
  while (readCount(file_.get(), &count)) {
    LineBlock anchor;
    if (!anchor.read(file_.get(), count)) return false;
    LineBlock added;
    if (!readCount(file_.get(), &count) || !added.read(file_.get(), count)) return false;
    anchors_.push_back(std::move(anchor));
    added_.push_back(std::move(added));
  }
  return !anchors_.empty();
}
