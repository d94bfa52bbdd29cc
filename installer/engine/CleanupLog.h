// The installs clean-up log: one machine-wide list of what a complete clean-up of the maker's
// products must remove. In the file, "FILE", "DIR" and "ENV" lines (tag, TAB, value) name files,
// folders and environment variables; any other line is an item that needs manual work.
//
//   FILE<TAB>C:\Program Files\Tarn\tarn.dll
//   DIR<TAB>C:\Program Files\Tarn
//   ENV<TAB>TARN_PATH
//   Remove the licence server by hand
//
// In memory it is four lists: 0 untagged, 1 files, 2 folders, 3 environment variables. The engine
// holds one for its whole life. The file lies in a folder that every installation shares, so it is
// read, rewritten or acted on only when it is safe to (plat/SharedFile.h).
#pragma once

#include <string>
#include <vector>

#include "tutils/CharString.h"
#include "tutils/PArray.h"

class CleanupLog {
 public:
  enum List { kUnknown = 0, kFile = 1, kDir = 2, kEnv = 3, kListCount = 4 };

  CleanupLog() = default;

  // Empties the four lists.
  void clear();
  // Append the text to list 0, 1, 2 or 3; a null text adds nothing.
  void addUnknown(const char* text) { add(kUnknown, text); }
  void addFile(const char* text) { add(kFile, text); }
  void addDir(const char* text) { add(kDir, text); }
  void addEnv(const char* text) { add(kEnv, text); }
  // Remove the first item of list 1, 2 or 3 byte-equal to the text, if any.
  void removeFile(const char* text) { remove(kFile, text); }
  void removeDir(const char* text) { remove(kDir, text); }
  void removeEnv(const char* text) { remove(kEnv, text); }
  // For each text in turn, removes the first remaining item of list 1, 2 or 3 byte-equal to it:
  // what a call of remove for each text does, in one pass over the list however many texts there
  // are.
  void removeEach(List which, const std::vector<std::string>& texts);

  PArray<TUtils::CharString>& list(List which) { return lists_[which]; }
  const PArray<TUtils::CharString>& list(List which) const { return lists_[which]; }
  // The number of items in all four lists.
  int count() const;

  // Sorts each list by byte order with bytes taken as unsigned values (the ASCII characters before
  // bytes 128 to 255, a text before the longer texts it begins), and keeps one copy of equal texts.
  void sort();
  // Sorts both records and merges the other's lists into this one's, list by list, in the same
  // order: a text in both is kept once. The other record is left sorted.
  void merge(CleanupLog& other);
  // Appends the items of the clean-up log file and sorts: 0, or -1 when its path is empty, it
  // cannot be opened or is not safe to act on (the lists are then unchanged). Lines are trimmed and
  // read whole; empty lines are skipped; a tagged line with nothing after its TABs is dropped.
  int read();
  // Writes the sorted lists to the clean-up log file (creating its folder), replacing the old file
  // in one step: 0, or -1 when the path is empty, the old file is not safe to act on, or the folder
  // or the file cannot be created.
  int write();

 private:
  void add(List which, const char* text);
  void remove(List which, const char* text);

  PArray<TUtils::CharString> lists_[kListCount];
  bool sorted_ = false;
};

// The index of the first item byte-equal to the text (a null text matches a null item); -1 when
// none.
int indexOf(const PArray<TUtils::CharString>& list, const char* text);

// The clean-up log file: the common application data folder, the maker's folder "QuillGroup" and
// "quill_installs_cleanup.log". A null text when the folder cannot be had.
TUtils::CharString cleanupLogPath();
