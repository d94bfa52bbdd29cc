// An installation over an earlier installation of the product that it did not remove first (a
// script that does not uninstall the product before its copy step) finds the machine as the earlier
// installation left it: its own records name the earlier installation's values, keys and files as
// what was there before. Its uninstallation would then bring the earlier installation back, and
// what the earlier one had replaced (a user's file, a value, a key) would be lost for good.
//
// So the log that takes the earlier log's place carries the earlier records forward: the earlier
// installation's records come first and win wherever both name the same thing, and the new
// records add what only the new installation did:
//   FILE        the earlier record of a path wins (with its saved copy in the backup file)
//   DIR         one record per folder, with the larger level count
//   ENV         a CREATE or REPLACE of a variable the earlier log already names is dropped; ADD
//               records stay (each one added a text of its own; the installation adds no text that
//               is already there)
//   INI         a CREATE or REPLACE of a key (file, section, key) the earlier log names is dropped
//   SHORTCUT    one record per link; a link is a file: the earlier record of a path wins over a
//               later SHORTCUT or FILE record of it, and the other way round
//   MODIFYFILE  every record stays (each edit added its lines once more, each undo takes one away)
//   FIREWALL, REGVAL  one record per identical line
//   REGKEY      one record per key, with the larger level count
// "NONE" records, EXISTED lines (which only a revert of the installation that wrote them reads) and
// lines of no known kind are dropped.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

struct ActionLogMergeResult {
  std::vector<std::string> records;
  // pathKey of every file (and link) the earlier records name: the new backup file's copies of
  // them are not the state before, the earlier backup file's are.
  std::unordered_set<std::string> earlierFiles;
  // pathKey of every file (and link) the new records name: what lies there now is the new
  // installation's.
  std::unordered_set<std::string> newerFiles;
};

// The records of an action log, as lines without their line ends, split into the lines before the
// records (the two header lines and the variables block; none when the log has no variables block,
// whose records then begin at its top) and the records. False when the file cannot be read.
bool readActionLogParts(const std::string& path, std::vector<std::string>* head,
                        std::vector<std::string>* records);

// The lines kept are moved into the result: a caller done with its lines hands them over
// (std::move) rather than holding a second copy of both logs while the merged one is written.
ActionLogMergeResult mergeActionLogRecords(std::vector<std::string> earlier,
                                           std::vector<std::string> newer);
