/*
 * Keeps the clean-up log as four lists in memory and carries them to and from the shared file.
 * Adding an item only clears sorted_; the next sort, merge, read or write then puts all four lists
 * in order and drops repeats. Until then repeats stay and are counted. Removal keeps the order of
 * what is left, so it need not touch the flag.
 */
#include "engine/CleanupLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ReadWholeLine.h"
#include "plat/FileHandle.h"
#include "plat/SharedFile.h"
#include "plat/KnownFolders.h"
#include "tutils/AsciiChars.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileReplacement.h"

namespace {

// Indexed by List. The untagged list has a null entry, so loops that use a tag as text must start
// at kFile or leave out kUnknown.
const char* const kTags[CleanupLog::kListCount] = {nullptr, "FILE", "DIR", "ENV"};

// Byte order with bytes as unsigned values (strcmp's); a text before the longer texts it begins.
// Sorting and merging use this one order, so a merge of sorted lists stays sorted whatever bytes
// the paths hold.
int compareItems(const TUtils::CharString& a, const TUtils::CharString& b) {
  // A null text is compared as an empty one, so the two count as equal here.
  return std::strcmp(a.text() ? a.text() : "", b.text() ? b.text() : "");
}

bool itemLess(const TUtils::CharString& a, const TUtils::CharString& b) {
  return compareItems(a, b) < 0;
}

// Must treat null as compareItems does, or items that sort as equal would not be recognised as
// repeats.
bool sameText(const TUtils::CharString& a, const TUtils::CharString& b) {
  const char* x = a.text() ? a.text() : "";
  const char* y = b.text() ? b.text() : "";
  return std::strcmp(x, y) == 0;
}

std::string trimmed(const std::string& text) {
  size_t from = 0;
  size_t to = text.size();
  while (from < to && TUtils::isSpaceChar(text[from])) ++from;
  while (to > from && TUtils::isSpaceChar(text[to - 1])) --to;
  return text.substr(from, to - from);
}

}  // namespace

// Empty lists are in order by definition, so the flag can be set without sorting.
void CleanupLog::clear() {
  for (auto& l : lists_) l.clear();
  sorted_ = true;
}

void CleanupLog::add(List which, const char* text) {
  if (!text) return;
  lists_[which].append(TUtils::CharString(text));
  sorted_ = false;
}

void CleanupLog::remove(List which, const char* text) {
  if (!text) return;
  removeEach(which, {std::string(text)});
}

void CleanupLog::removeEach(List which, const std::vector<std::string>& texts) {
  if (texts.empty()) return;
  // How many items of each text are still to go: the first ones met in list order go.
  std::unordered_map<std::string_view, int> pending;
  // The map's keys are views into the strings of texts, which must stay unchanged until the pass
  // ends. With texts {a, a}, a list a, b, a, a becomes b, a.
  for (const std::string& text : texts) ++pending[text];
  PArray<TUtils::CharString>& list = lists_[which];
  PArray<TUtils::CharString> remaining(list.growthStep());
  remaining.reserve(list.count());
  for (const TUtils::CharString& item : list) {
    // An item with a null text matches nothing and is kept.
    if (item.text()) {
      const auto found = pending.find(std::string_view(item.text()));
      if (found != pending.end() && found->second > 0) {
        --found->second;
        continue;
      }
    }
    remaining.append(item);
  }
  list.swap(remaining);
}

// Walks both sorted lists with one index each and takes the smaller item: {a, c} and {b, c} give
// a, b, c. Both records must be sorted first, since only the two front items are compared.
void CleanupLog::merge(CleanupLog& other) {
  sort();
  other.sort();
  for (int which = 0; which < kListCount; ++which) {
    const PArray<TUtils::CharString>& mine = lists_[which];
    const PArray<TUtils::CharString>& theirs = other.lists_[which];
    std::vector<TUtils::CharString> merged;
    merged.reserve(static_cast<size_t>(mine.count() + theirs.count()));
    int i = 0;
    int j = 0;
    while (i < mine.count() && j < theirs.count()) {
      const int order = compareItems(mine.at(i), theirs.at(j));
      // Equal items advance both indexes, which is what keeps a shared text once.
      if (order == 0) {
        merged.push_back(mine.at(i++));
        ++j;
      } else if (order < 0) {
        merged.push_back(mine.at(i++));
      } else {
        merged.push_back(theirs.at(j++));
      }
    }
    for (; i < mine.count(); ++i) merged.push_back(mine.at(i));
    for (; j < theirs.count(); ++j) merged.push_back(theirs.at(j));
    // mine refers to this very list, so it may be emptied only now that merged holds the copies.
    lists_[which].clear();
    for (const TUtils::CharString& item : merged) lists_[which].append(item);
  }
  sorted_ = true;
}

int CleanupLog::count() const {
  int total = 0;
  for (const auto& l : lists_) total += l.count();
  return total;
}

void CleanupLog::sort() {
  if (sorted_) return;
  for (auto& l : lists_) {
    std::vector<TUtils::CharString> items(l.begin(), l.end());
    std::sort(items.begin(), items.end(), itemLess);
    // std::unique drops only neighbouring repeats and so relies on the sort just before it.
    items.erase(std::unique(items.begin(), items.end(), sameText), items.end());
    l.clear();
    for (const TUtils::CharString& item : items) l.append(item);
  }
  sorted_ = true;
}

// Adds to what the lists already hold; a caller that wants the file's items alone calls clear
// first.
int CleanupLog::read() {
  const TUtils::CharString path = cleanupLogPath();
  if (path.isEmpty()) return -1;
  plat::FileHandle file(plat::openSharedFileForReading(path.text(), nullptr));
  if (!file) return -1;
  std::string line;
  while (readWholeLine(file.get(), &line)) {
    const std::string item = trimmed(line);
    if (item.empty()) continue;
    int tagged = kUnknown;
    for (int list = kFile; list < kListCount; ++list) {
      if (item.compare(0, std::strlen(kTags[list]), kTags[list]) == 0) {
        tagged = list;
        break;
      }
    }
    // The value follows the first TAB and any TABs after it. A line that goes on after the tag's
    // letters without a TAB is no tagged line but an item for manual clean-up; a tag alone (its
    // TABs trimmed) names nothing.
    size_t at = item.find('\t');
    // "FILES to check" begins with FILE but has no TAB and is longer than the tag, so it becomes
    // an untagged item.
    if (tagged != kUnknown && at == std::string::npos && item.size() > std::strlen(kTags[tagged])) {
      tagged = kUnknown;
    }
    if (tagged == kUnknown) {
      add(kUnknown, item.c_str());
      continue;
    }
    // A lone "DIR" arrives here still tagged, its 3 characters being no more than the tag's, and
    // is skipped.
    if (at == std::string::npos) continue;
    while (at < item.size() && item[at] == '\t') ++at;
    if (at < item.size()) add(static_cast<List>(tagged), item.c_str() + at);
  }
  sort();
  return 0;
}

int CleanupLog::write() {
  const TUtils::CharString path = cleanupLogPath();
  if (path.isEmpty()) return -1;
  // Checked before anything is created or written, so a refusal leaves the folder and the file as
  // they were.
  if (!plat::isSafeSharedFile(path.text(), nullptr)) return -1;
  if (createDirectories(path.text()) != 0) return -1;
  TUtils::FileReplacement file;
  if (!file.open(path.text(), "wb")) return -1;
  sort();
  // Untagged items come last in the file although their list is number 0.
  for (int list : {kFile, kDir, kEnv, kUnknown}) {
    for (const TUtils::CharString& item : lists_[list]) {
      const char* text = item.text() ? item.text() : "";
      // These lines are written bare, as kTags has no text for them; read puts them back into the
      // same list.
      if (list == kUnknown) {
        std::fprintf(file.stream(), "%s\n", text);
      } else {
        std::fprintf(file.stream(), "%s%c%s\n", kTags[list], '\t', text);
      }
    }
  }
  return file.commit() == TUtils::FileReplacement::kCommitted ? 0 : -1;
}

int indexOf(const PArray<TUtils::CharString>& list, const char* text) {
  for (int i = 0; i < list.count(); ++i) {
    const char* item = list.at(i).text();
    // If either side is null the pointers themselves are compared, so null matches only null and
    // not an empty text, unlike in compareItems.
    if (!item || !text ? item == text : std::strcmp(item, text) == 0) return i;
  }
  return -1;
}

TUtils::CharString cleanupLogPath() {
  std::string folder = plat::knownFolder(plat::KnownFolder::ProgramData);
  const char* maker = "\\QuillGroup\\";
  if (folder.empty()) {
    folder = plat::knownFolder(plat::KnownFolder::ProgramData);
    maker = "\\Quill Group\\";
  }
  // The null text makes both read and write return -1 before they touch any file.
  if (folder.empty()) return TUtils::CharString();
  return TUtils::CharString((folder + maker + "quill_installs_cleanup.log").c_str());
}
