// The installs clean-up log in memory: four lists of texts, untagged lines and the "FILE", "DIR" and
// "ENV" entries. The engine holds one for its whole life; reading and writing the log file belong to
// the install actions.
#pragma once

#include "tutils/CharString.h"
#include "tutils/PArray.h"

class CleanupLog {
 public:
  enum List { kUnknown = 0, kFile = 1, kDir = 2, kEnv = 3, kListCount = 4 };

  CleanupLog() = default;

  // Empties the four lists.
  void clear();
  // Append the text to list 0, 1, 2 or 3.
  void addUnknown(const char* text) { lists_[kUnknown].append(TUtils::CharString(text)); }
  void addFile(const char* text) { lists_[kFile].append(TUtils::CharString(text)); }
  void addDir(const char* text) { lists_[kDir].append(TUtils::CharString(text)); }
  void addEnv(const char* text) { lists_[kEnv].append(TUtils::CharString(text)); }

  PArray<TUtils::CharString>& list(List which) { return lists_[which]; }
  const PArray<TUtils::CharString>& list(List which) const { return lists_[which]; }

 private:
  PArray<TUtils::CharString> lists_[kListCount];
};
