// The folders an installation created (every level of the DIR records of its action log), as the
// deletes of its uninstallation see them: the script's wildcards delete only inside them, and a
// link that now stands where one of them was is never followed (what it points to is not the
// installation's: the link goes, as a link, when the folders are removed).
#pragma once

#include <string>
#include <unordered_set>

#include "actions/RemoveCreatedDirs.h"

class CreatedFolders {
 public:
  void add(const CreatedDirRecord& record);
  // True when the path lies below a created folder.
  bool holds(const std::string& path) const;
  // True when the folder is one of them.
  bool isCreated(const std::string& folder) const;
  // Of the path itself and the folders that hold it, the first created folder that is now a link
  // ("" when there is none): a delete of the path would reach through it.
  std::string linkOnTheWay(const std::string& path) const;
  // The number of names, from the folder's own up to the outermost created folder that holds it
  // (or is it), that must not be links for a delete inside it to stay within the installation's
  // folders (0 when no created folder holds it).
  int levelsToHold(const std::string& folder) const;

 private:
  std::unordered_set<std::string> keys_;
};
