// The journal of a run that changes the machine: how the next run of the installer finds a run
// that stopped half way (killed, a power cut, a crash) and finishes or rolls back what it did.
//
// The journal is a file "tninstall-run-XXXXXX.tmp" (six random characters, the run's id) in the
// installer's own folder of runs (folder(): in the common application data folder, beside the
// clean-up log's), which only the installing account may enter, read or write (mode 0700, checked
// before each use). It is made (mode 0600) before the run's first change and removed when the run
// is committed (an installation registered, an uninstallation finished) or rolled back. While the
// run lives its process holds the file locked; a journal that nobody holds belongs to a run that
// stopped. The run's temporary files are named after the journal in the same folder
// ("tninstall-run-XXXXXX-<n>.tmp"; the relaunch folder "tarnuninst-XXXXXX" is in the user's
// temporary folder), so whoever takes over a stopped run finds them all, also one made just
// before the run could have noted it. A journal is taken over only while it is a plain file of the
// running user that nobody else may read or write; one set aside ("tninstall-run-XXXXXX.kept") is
// taken over by no run, and its id is given to no new run.
//
// Each entry is one line, the word and its fields separated by TAB, ended by LF, and on disk
// (synced) before note() returns; a last line without its LF was cut by the stop and does not
// count, whatever is noted after it (the next entry is written over it). A field holding a TAB,
// CR or LF cannot be noted. The first line is "RUN" TAB kind TAB the
// product's full name TAB the check of the two (eight hexadecimal digits of their hash): a first
// line whose check does not match was damaged, and the journal names no run (a changed byte in the
// product's name would otherwise make it another product's). What follows is the run's own (see
// the words below and their users).
//
// One thread uses a journal. Two runs of the installer that start at the same moment may both
// find a stopped run; the lock lets only one of them take it over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "plat/FileHandle.h"

class RunJournal {
 public:
  enum Kind { kInstallRun, kUninstallRun, kRelaunchRun };
  // One entry: its word, then its fields.
  using Entry = std::vector<std::string>;

  // The words of the entries (their meaning is told where the runs write them).
  static const char kRun[];       // "RUN" kind product check (the first line)
  static const char kLog[];       // "LOG" the copy step's temporary action log, its place
  static const char kBackup[];    // "BACKUP" the copy step's temporary backup file
  static const char kFinal[];     // "FINAL" log place, backup place, their digests: the moves begin
  static const char kPlaces[];    // "PLACES" log place, backup place: where they will go
  static const char kSaved[];     // "SAVED" product, file backup, folders list
  static const char kAside[];     // "ASIDE" file, its copy
  static const char kRegister[];  // "REGISTER" version, uninstall string: the commit begins
  static const char kUndone[];    // "UNDONE": the roll-back replayed the run's log
  static const char kUninstall[];  // "UNINSTALL" the action log an uninstallation replays, digest
  static const char kRemove[];     // "REMOVE" a file to delete at the end, its digest
  static const char kRemoveDir[];  // "REMOVEDIR" a folder to remove (when empty) after them
  static const char kReplayed[];   // "REPLAYED": the uninstallation undid every record
  static const char kStarted[];    // "STARTED": the relaunch started its copy

  RunJournal() = default;
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;
  // Lets the file go (its lock with it) and keeps it: a run that ends without commit or roll-back
  // is taken over by the next one.
  ~RunJournal();

  // Starts the journal of a new run: the file is made, locked and given its first line. False
  // (nothing left behind) when it cannot be.
  bool begin(Kind kind, const std::string& product);
  // Why the last begin() or adopt() refused the folder or the journal ("" when it did not): a
  // journal that is not a private plain file of the running user, or a folder of runs others may
  // use.
  const std::string& refusal() const { return refusal_; }
  // Takes over the journal at that path (a Windows path) of a stopped run: locks it and reads its
  // entries. False when it is gone, when it cannot be read, or when a living run holds it: *busy
  // is then true, and kind(), product() and entries() tell whose it is (the journal is not held).
  // A journal without a whole first line is taken over with kind kInstallRun and no product: with
  // no entry (its run stopped before its first change), or with a first line that was damaged
  // (namesRun() tells).
  bool adopt(const std::string& path, bool* busy);

  bool active() const { return static_cast<bool>(file_); }
  Kind kind() const { return kind_; }
  const std::string& product() const { return product_; }
  // True when the first line is whole and its check matches: kind() and product() are the run's.
  bool namesRun() const { return namesRun_; }
  const std::string& path() const { return path_; }
  // The six characters that name the run's temporary files.
  const std::string& id() const { return id_; }
  // Every entry read or noted, the first line included, in order.
  const std::vector<Entry>& entries() const { return entries_; }
  // The entries with that word.
  std::vector<Entry> entriesOf(const char* word) const;
  bool has(const char* word) const { return !entriesOf(word).empty(); }

  // Appends an entry (the word first) and syncs it: true when it is on disk.
  bool note(std::initializer_list<std::string> entry);
  // After a "FINAL" entry named a place, before the file there changes (a record appended to the
  // log, the log written anew around its variables): a "FINAL" entry again, the same but for the
  // digest (fileDigestOf) the file at that place will have. True when noted, or when no "FINAL"
  // entry names the place or the last one noted that digest already.
  bool notePlacedFile(const std::string& place, const std::string& digest);
  // Makes a new empty temporary file named after the journal, exclusively: its Windows path, or ""
  // (no journal, or it cannot be made).
  std::string newTempFile();
  // Makes the folder of a relaunch named after the journal ("tarnuninst-" and the id) in the
  // temporary folder, exclusively and readable by this user alone: its Windows path, or "".
  std::string newRelaunchFolder();

  // Removes what the run left in the temporary folder: the files and folders named after the
  // journal and those of "TEMP" entries. True when none is left.
  bool removeTemporaries();
  // Removes the journal file and lets it go: the run is over. True when it is gone.
  bool remove();
  // Lets the file go, keeping it.
  void release();
  // Renames the journal (taken over, or refused by adopt()) so that no run takes it over, and lets
  // it go; the run's temporary files stay. True when it was renamed: setAsidePath() tells where.
  bool setAside();
  const std::string& setAsidePath() const { return setAsidePath_; }
  // The temporary files of the run in the folder of runs (Windows paths), found by its id.
  std::vector<std::string> filesOfRun() const;

  // The installer's folder of runs (a Windows path); prepareFolder() makes it or checks it.
  static std::string folder();
  static bool prepareFolder(std::string* why);
  // The same checks of the folder of runs, making nothing: true when it is private or missing.
  static bool folderIsPrivate(std::string* why);

  // The journals in the folder of runs (Windows paths), living runs' included.
  static std::vector<std::string> journalPaths();
  // The journals set aside there ("tninstall-run-XXXXXX.kept", Windows paths).
  static std::vector<std::string> setAsidePaths();
  // The whole entries of the journal at that path (a Windows path), read without taking it over or
  // changing it; none when it cannot be read or is larger than `maxBytes`.
  static std::vector<Entry> entriesAt(const std::string& path, int64_t maxBytes);

 private:
  // Reads the entries (and the kind and product of the first line) of an open journal.
  bool readEntries(FILE* file);
  // Cuts the file after its last whole entry (what a stop or a failed write left after it) and
  // leaves the stream at its end.
  bool cutAfterWholeEntries();

  plat::FileHandle file_;
  std::string path_;
  std::string id_;
  Kind kind_ = kInstallRun;
  std::string product_;
  std::vector<Entry> entries_;
  bool namesRun_ = false;
  int tempCount_ = 0;
  int64_t wholeEnd_ = 0;  // where the last whole entry ends
  std::string refusal_;
  std::string setAsidePath_;
};

// The word of a kind in the first line ("install", "uninstall", "relaunch").
const char* runKindWord(RunJournal::Kind kind);

// What an entry notes of a file it names, to tell it from any other file later: the MD5 of its
// bytes, followed by `appended` (the bytes about to be appended to it), as 32 lowercase
// hexadecimal digits; "" when nothing can be read at that path (a Windows path).
std::string fileDigestOf(const std::string& path, const std::string& appended = std::string());
// The same digest of bytes held in memory.
std::string bytesDigestOf(const std::string& bytes);

// Whether the path (a Windows path) names a journal set aside ("tninstall-run-XXXXXX.kept") in the
// folder of runs.
bool isSetAsideJournal(const std::string& path);

// The check of a first line's kind word and product (eight lower-case hexadecimal digits).
std::string runLineCheck(const std::string& kindWord, const std::string& product);

// At the end of the copy a relaunch started (its action-log copy at logCopy, in the relaunch's
// folder), the relaunch's journal goes when its run is over (nobody holds it); the folder stays
// with the copy of the program that is still running from it.
void removeRelaunchJournal(const std::string& logCopy);

// Removes the journal of a relaunch at that path (a Windows path) once nobody holds it.
void removeRelaunchJournalAt(const std::string& path);
