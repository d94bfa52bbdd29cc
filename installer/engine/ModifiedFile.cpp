/*
 * Streams the temporary copy into the replacement output through a window of lines held back until
 * they are compared. The constructor prepares both ends; an editing call then walks the pairs in
 * order and ends in finish, which commits. An object serves one edit, as used_ makes a further
 * call return 0.
 */
#include "engine/ModifiedFile.h"

#include "engine/FileModification.h"
#include "engine/Installer.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"

namespace {

// Temporary names are read into a buffer of this size.
constexpr int kTempPathSize = 1024;

bool sameLines(const std::deque<std::string>& window, const std::vector<std::string>& lines) {
  if (window.size() != lines.size()) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (window[i] != lines[i]) return false;
  }
  return true;
}

}  // namespace

ModifiedFile::ModifiedFile(Installer& engine, const char* target) : target_(target ? target : "") {
  char temp[kTempPathSize] = {};
  if (!target || engine.getTempFileName(temp, sizeof temp) != 0 || !temp[0]) return;
  tempPath_ = temp;
  copyMade_ = engine.copyFile(target, temp) == 1;
  if (!copyMade_) return;
  input_.reset(openFile(temp, "rb"));  // lines read as text mode gives them
  // Failures up to here are not reported at once; ready() sees them and the edit returns 0.
  if (input_) output_.open(target, "w");
}

ModifiedFile::~ModifiedFile() {
  input_.reset();  // closed before its file is removed
  output_.discard();
  if (!tempPath_.empty()) TUtils::deleteFile(tempPath_.c_str());
}

bool ModifiedFile::nextLine(std::string* line) { return readTextLine(input_.get(), line); }

void ModifiedFile::writeLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), output_.stream());
  std::fputc('\n', output_.stream());
}

void ModifiedFile::writeWindow() {
  for (const std::string& line : window_) writeLine(line);
  window_.clear();
}

bool ModifiedFile::fillWindow(size_t count) {
  std::string line;
  while (window_.size() < count) {
    if (!nextLine(&line)) return false;
    window_.push_back(line);
  }
  return true;
}

// Anchor A B over input A A B: the window A A differs, the first A is written, and the window A B
// matches. On false the unmatched lines stay in the window for finish to write.
bool ModifiedFile::findAnchor(const LineBlock& anchor) {
  if (!fillWindow(anchor.lines.size())) return false;
  std::string line;
  while (!sameLines(window_, anchor.lines)) {
    writeLine(window_.front());
    window_.pop_front();
    if (!nextLine(&line)) return false;
    window_.push_back(line);
  }
  return true;
}

int ModifiedFile::finish() {
  writeWindow();
  std::string line;
  while (nextLine(&line)) writeLine(line);
  // nextLine also returns false on a read error; without this check a shortened text would replace
  // the target.
  if (std::ferror(input_.get())) {
    output_.discard();
    return 0;
  }
  return output_.commit() == TUtils::FileReplacement::kCommitted ? 1 : 0;
}

int ModifiedFile::addAfter(const FileModification& modification) {
  if (!ready()) return 0;
  used_ = true;
  for (int pair = 0; pair < modification.pairCount(); ++pair) {
    // Stopping here still goes through finish, so the remaining input is copied unchanged.
    if (!findAnchor(modification.anchor(pair))) break;
    writeWindow();
    for (const std::string& added : modification.added(pair).lines) writeLine(added);
  }
  return finish();
}

int ModifiedFile::removeAdded(const FileModification& modification) {
  if (!ready()) return 0;
  used_ = true;
  for (int pair = 0; pair < modification.pairCount(); ++pair) {
    if (!findAnchor(modification.anchor(pair))) break;
    writeWindow();
    // The lines after the anchor go into the window; they are dropped when they are the added
    // block.
    const std::vector<std::string>& added = modification.added(pair).lines;
    if (!fillWindow(added.size())) break;
    // Lines that differ are written back below and are then passed: the next anchor is searched
    // only after them.
    if (sameLines(window_, added)) window_.clear();
    writeWindow();
  }
  return finish();
}
