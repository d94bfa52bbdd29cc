/*
 * Reduces each failure reason to one clean line, keeps the distinct ones up to the limit and joins
 * them on request. Because fail() cleans before it compares, "ERROR: Disk full." and "Disk full"
 * are one reason. summaryLine() puts the prefix back once, for the whole line.
 */
#include "engine/RunOutcome.h"

#include <algorithm>
#include <cstring>

namespace {

const char kErrorPrefix[] = "ERROR: ";

}  // namespace

void RunOutcome::fail(const char* reason) {
  failed_ = true;
  // The flag is already set, so a run without a reason still counts as failed.
  if (!reason) return;
  std::string text = reason;
  if (text.compare(0, sizeof kErrorPrefix - 1, kErrorPrefix) == 0) {
    text.erase(0, sizeof kErrorPrefix - 1);
  }
  // One line: a reason that spans lines keeps its first.
  text = text.substr(0, text.find_first_of("\r\n"));
  // The line goes on after each reason: its own closing marks and blanks go.
  while (!text.empty() && std::strchr(" \t.!", text.back())) text.pop_back();
  if (text.empty() || std::find(reasons_.begin(), reasons_.end(), text) != reasons_.end()) return;
  if (static_cast<int>(reasons_.size()) < kMaxReasons) {
    reasons_.push_back(text);
  } else {
    ++unkept_;
  }
}

std::string RunOutcome::summaryLine(const std::string& debugLogPath,
                                    const std::string& note) const {
  std::string line;
  if (!reasons_.empty()) {
    line = kErrorPrefix;
    for (size_t i = 0; i < reasons_.size(); ++i) {
      if (i > 0) line += "; ";
      line += reasons_[i];
    }
    if (unkept_ > 0) line += "; and " + std::to_string(unkept_) + " more";
    if (!note.empty()) line += ". " + note;
  }
  if (!debugLogPath.empty()) {
    // fail() took the closing marks off, so this full stop is not doubled.
    line += line.empty() ? "The debug log is " : ". The debug log is ";
    line += debugLogPath;
  }
  return line;
}
