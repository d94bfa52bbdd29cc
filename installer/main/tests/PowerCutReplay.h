// The machine a power cut leaves, rebuilt from a trace of a run (plat/ChangePoints.h with
// PLAT_SYNC_TRACE) and the machine root before it.
//
// A file's bytes survive only as they were at its last sync (fsync, or a syncfs after the write);
// a file the run made and never synced is empty, one it emptied stays empty. Names in folders
// (files and folders made, renamed, removed) follow one of two models:
//   - "ordered" (ext4 data=ordered): they persist as a prefix of the program's order: the state
//     after each change, every change before it kept;
//   - "POSIX": a name is on disk only once its folder (or its file system) was synced; one that
//     was not can be lost while every later change persists: for each change of a name, the state
//     at the crash points after it until its folder was synced (or the end of the run), with that
//     one change lost. The crash points are every one (LossPoints::Every), or those that end a
//     phase of what the run has made lasting (LossPoints::PhaseEnds): right after an entry of the
//     run's journal was synced, the registry or the firewall's store was written, or a file
//     system was synced, and the first one after the change and the last one before its folder
//     was synced. Between two such points the run only makes changes of the kind the ordered
//     states hold, and what recovery reads as said for good stays the same.
// A name lost takes what lies below it (a folder never made holds nothing).
#pragma once

#include <string>
#include <vector>

namespace powercut {

struct CrashState {
  std::string model;        // "ordered" or "POSIX"
  size_t kept = 0;          // the trace's events kept (a prefix), the crash point
  long long lost = 0;       // the line number of the change lost (POSIX), else 0
  std::string description;  // the last change kept, or the change lost
  std::string signature;    // what the state holds: equal signatures are equal machines
};

class CrashReplay {
 public:
  // The trace's lines, its folder of saved contents, the host root the run ran in and the copy
  // of the machine root before the run.
  CrashReplay(const std::vector<std::string>& traceLines, const std::string& traceFolder,
              const std::string& runRoot, const std::string& rootBefore);

  // Which crash points a name not yet synced is lost at (the POSIX model above).
  enum class LossPoints { Every, PhaseEnds };
  // Every state of both models, the same machine only once.
  std::vector<CrashState> states(LossPoints points) const;

  // Builds the machine root of a state at `root` (replacing what is there).
  void build(const CrashState& state, const std::string& root) const;

 private:
  struct Event {
    long long n = 0;
    std::string kind;
    std::string path;  // relative to the root ("" for paths outside it)
    std::string from;  // a rename's source
    int node = -1;     // the file or folder it changes
    int fromNode = -1;
  };
  struct Entry {
    int node;
    bool folder;
  };
  bool isNameChange(const Event& event) const;
  // Whether the run has made something lasting that recovery reads with this event: an entry of
  // its journal synced, the registry or the firewall's store written, a file system synced.
  bool endsPhase(const Event& event) const;
  // The names after the first `kept` events, but the one at index `lost` (or none: -1), and for
  // each file node where its bytes come from.
  void replay(size_t kept, long long lost, std::vector<std::pair<std::string, Entry>>* names,
              std::vector<std::string>* contents) const;
  std::string signatureOf(size_t kept, long long lost) const;

  std::string traceFolder_;
  std::string rootBefore_;
  std::vector<Event> events_;
  std::vector<std::pair<std::string, Entry>> initial_;  // the names before the run
  std::vector<std::string> initialContents_;            // per node: "before:<path>", ...
};

}  // namespace powercut
