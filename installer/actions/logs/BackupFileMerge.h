// The backup file that goes with a merged action log (ActionLogMerge.h): the earlier backup file's
// entries, then the new one's entries for files the earlier log does not name.
#pragma once

#include <string>
#include <unordered_set>

// Writes `out` (created or emptied) from the backup files `earlier` and `newer` (either may be
// missing or empty of entries; a damaged one gives its whole entries). An entry of `newer` whose
// path's pathKey is in `dropFromNewer` is left out. An entry of `earlier` whose path's pathKey is
// in `refresh` gets the checksum of the file now at its path (when it can be read): the new
// installation wrote that file again, and the restore puts the saved file back only over the file
// the installations left. True when `out` was written whole (not synced).
//
// `out` keeps the digests of its entries (BackupFileDigests.h). An entry that does not match the
// digest its input keeps for it, or one of `earlier` when `earlierKeepsDigests` and that file has
// none, is carried with a digest it cannot match: it stays damaged, and is never given back. So is
// every entry of `earlier` when `earlierTable` (the digest of its table that its action log names)
// is given and its table is not that one. *outTable, when given, gets the digest of the table of
// `out` (for the merged log to name).
bool mergeBackupFiles(const std::string& earlier, const std::string& newer, const std::string& out,
                      const std::unordered_set<std::string>& dropFromNewer,
                      const std::unordered_set<std::string>& refresh,
                      bool earlierKeepsDigests = false, const std::string& earlierTable = "",
                      std::string* outTable = nullptr);
