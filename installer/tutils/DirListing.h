// The entries of a folder that match a file pattern ("folder\*.txt"; wildcards ignore case).
#pragma once

#include <string>
#include <vector>

namespace TUtils {

class DirListing {
 public:
  DirListing() = default;
  // An empty listing, then list(pattern).
  explicit DirListing(const char* pattern);
  ~DirListing() { release(); }
  DirListing(const DirListing&) = delete;
  DirListing& operator=(const DirListing&) = delete;

  // Replaces the held names by the pattern's folder part followed by each matching entry name
  // (files and folders, hidden ones too; entries named "." or beginning ".." are skipped). 1, or 0
  // when the search cannot start (a null pattern, a missing folder, or no match where a Windows
  // search would find none): the held names then stay.
  int list(const char* pattern);
  int count() const { return static_cast<int>(names_.size()); }
  bool isEmpty() const { return names_.empty(); }
  // The name at an index, null outside 0 .. count - 1.
  const char* at(int index) const;
  // The name at the cursor, moving the cursor on; null at the end.
  const char* next();
  void rewind() { cursor_ = 0; }
  // Sorts the names ascending by unsigned byte comparison.
  void sort();
  // Frees the names; count 0.
  void release();

 private:
  std::vector<std::string> names_;
  int cursor_ = 0;
};

}  // namespace TUtils
