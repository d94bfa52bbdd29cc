// Freeing the disk space of the files a program replaces or deletes together, instead of waiting
// for each one.
//
// When a file loses its last name (a rename over it, its deletion) and nothing holds it open, the
// file system frees its blocks there and then; one that discards freed blocks (an ext4 mounted with
// "discard", above all without a journal) waits for the disk to discard them before the rename or
// the deletion returns. That is one wait for the disk per file: with another program writing, tens
// of milliseconds each, whatever else the program does in between.
//
// While a FreedTogether lives, the platform's writers that take a file's name away (replaceFile
// over an existing file, removeFile, HeldFolder::removeFile) first open the file that goes (O_PATH:
// no access is needed, nothing of it is read) and hand it over; the rename or deletion then returns
// at once, and the file's blocks are freed when its holder is closed, which threads of the
// FreedTogether do, up to kReleasesAtOnce at a time, so that the disk gets the discards together.
// The files go to the threads kHandedAtOnce at a time (a thread releases them one after another),
// so that a thread is woken once for that many files, not once a file.
// Nothing a program or a power cut can see changes: the names are gone when the call returns, and
// a file without a name is never seen again (a kill closes what the process held).
//
// The space comes back a little later than the call: drain() waits until everything handed over is
// released, before a step that needs the room (a restore after the deletions, the next files of a
// copy step); the destructor drains too. One FreedTogether at a time is the process's: a second
// one made while it lives hands nothing over. Thread rules: the writers may hand files over from
// any thread; drain() and the destructor belong to the thread that made it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

class FreedTogether {
 public:
  // At most this many files are released at once (threads), and this many wait to be; a thread
  // is handed this many at a time.
  static constexpr size_t kReleasesAtOnce = 64;
  static constexpr size_t kWaitingAtMost = 512;
  static constexpr size_t kHandedAtOnce = 8;

  FreedTogether();
  // Drains, then stops its threads.
  ~FreedTogether();
  FreedTogether(const FreedTogether&) = delete;
  FreedTogether& operator=(const FreedTogether&) = delete;

  // Waits until every file handed over is released.
  void drain();

  // For the platform's writers, right before a rename over `hostPath` or its deletion: holds the
  // regular file at that path (not following a last link) until a thread of the living
  // FreedTogether releases it. Does nothing when none lives or the path is no regular file. With
  // `folderFd` >= 0 the path is a name in that open folder.
  static void holdBeforeRemoval(const std::string& hostPath, int folderFd = -1);

  // The number of files handed over so far (for tests).
  size_t handedOver() const;

 private:
  void take(int fd);
  // Hands the files gathered so far to the threads (under lock_).
  void handOnGathered(std::unique_lock<std::mutex>& hold);
  void release();

  mutable std::mutex lock_;
  // A file is waiting to be released (one thread woken per file), or the threads are to stop.
  std::condition_variable work_;
  // Room among the files waiting, or nothing left to release.
  std::condition_variable room_;
  std::vector<int> gathered_;             // handed over, not yet to the threads
  std::deque<std::vector<int>> waiting_;  // for the threads, kHandedAtOnce files at most each
  size_t waitingFiles_ = 0;               // in waiting_
  size_t releasing_ = 0;                  // groups taken by a thread, not all closed yet
  size_t handedOver_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  bool current_ = false;  // the process's FreedTogether
};

}  // namespace plat
