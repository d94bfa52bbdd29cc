// The block writes and cache flushes a disk was sent while a program ran (the trace of
// block_recorder), and the images of that disk a power cut could leave.
//
// A flush makes every write before it lasting; a write after the last flush may or may not have
// reached the medium, in any combination and order, when the power goes. So a crash state is the
// image before the run with every write up to some flush applied, and some subset of the writes
// between that flush and the next one (CrashMonkey's model of a disk with a volatile cache). The
// states taken, for each flush point from the run's start on, in the trace's order: the flush
// point itself (no write after it), then a few subsets of the writes that follow it, each write
// kept or dropped by a generator seeded with the point's number, so that every run of the test
// builds the same states from the same trace. The end of the trace (every write) is the last
// state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace blocklevel {

struct BlockWrite {
  uint64_t offset = 0;
  size_t at = 0;  // where its bytes lie in the trace
  size_t length = 0;
};

struct CrashState {
  size_t flushPoint = 0;        // the flush points before it (counted from the run's start)
  size_t writesBefore = 0;      // the writes applied whole: every one before that flush point
  std::vector<size_t> extra;    // the writes after it kept (indices into writes())
  size_t writesSinceFlush = 0;  // the writes between the flush point and the next one
  std::string describe() const;
};

class BlockTrace {
 public:
  // Reads a trace file; false (with the reason) when it is not one.
  bool read(const std::string& path, std::string* why);
  // The number of records read so far of a trace still being written: the mark of a moment.
  static size_t recordsIn(const std::string& path);

  const std::vector<BlockWrite>& writes() const { return writes_; }
  // For each flush, the number of writes before it.
  const std::vector<size_t>& flushes() const { return flushes_; }

  // The crash states of the part of the trace after its first `startRecords` records (the writes
  // before them are part of every state): each flush point and `subsets` seeded subsets of the
  // writes after it, and the end.
  std::vector<CrashState> states(size_t startRecords, int subsets) const;

  // Applies writes [from, to) to an image file open for writing (a file descriptor), then the
  // extra writes of a state: false when a write fails.
  bool apply(int image, size_t from, size_t to) const;
  bool applyExtra(int image, const CrashState& state) const;

 private:
  bool applyOne(int image, const BlockWrite& write) const;

  std::string bytes_;
  std::vector<BlockWrite> writes_;
  std::vector<size_t> flushes_;
  // For each record, the writes before it (to turn a record count into a write count).
  std::vector<size_t> writesBeforeRecord_;
  std::vector<size_t> flushesBeforeRecord_;
};

}  // namespace blocklevel
