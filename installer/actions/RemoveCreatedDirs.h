// Removing the folders an installation created (the DIR records of its action log).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CreatedFolders;
class InstallerUI;
class PConsole;
class ReportList;

// One DIR record: the installation created the deepest `levels` folders of `folder`.
struct CreatedDirRecord {
  std::string folder;
  int32_t levels = 0;
};

// The folders the record names as created, deepest first: a folder that does not end with a
// separator first (not counting as a level), then, walking the text from its end, the folder at
// each separator while levels remain; never a drive or network root. None for an empty folder or
// fewer than one level.
std::vector<std::string> createdDirLevels(const CreatedDirRecord& record);

// Removes the created levels of the record (createdDirLevels), deepest first. A folder is removed
// only when it is empty: one that holds files put there after the installation (a user's files) is
// left with the line "Left " + folder, which is no failure. A link that now stands where a created
// folder was is removed itself, never what it points to; a folder reached through such a link (one
// of the record's higher levels, or a created folder of `created`, may be null) is not the
// installation's and is passed over. Each removal writes "Dir: <folder> (ok|failed|left)" to the
// sink (may be null) and "Remove ", "FAILED to remove " or "Left " + folder to the front end (may
// be null); a failed line names the system's reason after ": " and also goes to the report list
// (may be null), and "Could not remove the folder <folder>: <reason>" to `failures` (may be null).
// True when a removal failed; false also for a record with an empty folder or fewer than one level.
bool removeCreatedDirs(const CreatedDirRecord& record, PConsole* sink, InstallerUI* ui,
                       ReportList* report, const CreatedFolders* created = nullptr,
                       std::vector<std::string>* failures = nullptr);
