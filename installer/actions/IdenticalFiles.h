// The files an installation would write again unchanged, asked by the removal of an earlier
// installation before the copy step (Wini::identicalFiles): a file that removal leaves in place is
// neither deleted nor written again (the copy step finds it identical and keeps it).
//
// A path is this installation's when one of its file records writes it (the destination set and
// expandable, its own and its file set's conditions true); the record must write the payload's
// bytes as they are (no ExpandVarsInFile), and the path must not be the uninstall copy of the
// script (the copy step saves and replaces it). The file on disk is then compared with the payload
// entry: its size first, then its MD5 against the one the payload records. The last record of a
// path decides, as the last one written wins in the copy step.
//
// A file marked BackupExisting is kept too, as the earlier installation's log names it:
//   - made by the earlier installation ("CREATE"): it was never the user's, and the copy step names
//     it as a file that was there (madeByEarlier), not as a user's file it replaced;
//   - installed over a user's file ("OVER"): the user's saved copy lies in the earlier
//     installation's backup file. The removal does not give it back over the installation's file
//     but carries it here (a temporary file of the run), and the copy step saves that copy into the
//     new backup file before it names the file as replaced (carriedCopy): the new installation's
//     uninstallation gives the user's file back.
//
// Shared by the engine that replays the earlier installation's log and the engine whose copy step
// follows; not for several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plat/FileHandle.h"

class IdenticalFiles {
 public:
  // What the installation writes at a path (by its pathKey).
  struct Planned {
    bool keepable = false;  // the payload's bytes as they are
    uint32_t size = 0;
    unsigned char md5[16] = {};
  };
  // `newTempFile` makes the temporary file the carried copies go to: its Windows path, "" when it
  // cannot be made (nothing is carried then).
  IdenticalFiles(std::unordered_map<std::string, Planned> planned,
                 std::function<std::string()> newTempFile);
  // The temporary file of the carried copies is removed.
  ~IdenticalFiles();
  IdenticalFiles(const IdenticalFiles&) = delete;
  IdenticalFiles& operator=(const IdenticalFiles&) = delete;

  // For the replay, before it deletes a file its log says the installation made: true when the
  // file holds what this installation writes there (it stays, and is noted as made by it).
  bool keepMade(const std::string& path);
  // For the replay, before it gives back the saved copy of a user's file its log says the
  // installation replaced: true when the file holds what this installation writes there (the saved
  // copy is then carried, not given back).
  bool keepReplaced(const std::string& path) const;
  // Keeps the saved copy of a user's file kept so: true when it is held, to be saved again by the
  // copy step. False when it cannot be (the replay then gives it back as usual).
  bool carry(const std::string& path, const std::vector<unsigned char>& bytes);

  // For the copy step: true for a file keepMade kept.
  bool madeByEarlier(const std::string& path) const;
  // For the copy step: true with the carried saved copy of the path in *bytes (checked against
  // the digest taken when it was carried); false when none was carried, or it cannot be read back
  // whole.
  bool carriedCopy(const std::string& path, std::vector<unsigned char>* bytes) const;

 private:
  // True when the file at the path holds the bytes this installation writes there.
  bool holdsPlannedBytes(const std::string& path) const;

  struct Carried {
    int64_t offset = 0;
    size_t size = 0;
    unsigned char md5[16] = {};
  };
  std::unordered_map<std::string, Planned> planned_;
  std::function<std::string()> newTempFile_;
  std::unordered_set<std::string> made_;  // pathKeys
  std::string carriedPath_;
  plat::FileHandle carriedFile_;
  int64_t carriedEnd_ = 0;
  std::unordered_map<std::string, Carried> carried_;  // by pathKey
};
