// Removing the folders an installation created (the DIR records of its action log).
#pragma once

#include <cstdint>
#include <string>

class InstallerUI;
class PConsole;
class ReportList;

// One DIR record: the installation created the deepest `levels` folders of `folder`.
struct CreatedDirRecord {
  std::string folder;
  int32_t levels = 0;
};

// Removes the created levels of the record, deepest first: a folder that does not end with a
// separator first (not counting as a level), then, walking the text from its end, the folder at
// each separator while levels remain. A folder is removed only when it is empty: one that holds
// files put there after the installation (a user's files) is left with the line "Left " + folder,
// which is no failure. Each removal writes "Dir: <folder> (ok|failed|left)" to the sink (may be
// null) and "Remove ", "FAILED to remove " or "Left " + folder to the front end (may be null);
// failed lines also go to the report list (may be null). True when a removal failed; false also for
// a record with an empty folder or fewer than one level.
bool removeCreatedDirs(const CreatedDirRecord& record, PConsole* sink, InstallerUI* ui,
                       ReportList* report);
