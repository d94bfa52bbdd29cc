/*
 * Parses a recorded trace into writes and flushes, then derives from them the disk images a power
 * cut could leave. read() must succeed first: it keeps the whole trace in memory, and each write
 * refers to its bytes there by position. states() turns a record count, such as recordsIn() gave
 * earlier, into a starting point and lists crash states as write indices. To build one, a caller
 * applies writes 0 to writesBefore with apply(), then the state's extra writes with applyExtra().
 */
#include "BlockTrace.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

namespace blocklevel {

namespace {

// Going from the highest byte down makes the result independent of the host's byte order: the
// bytes 34 12 (hex) give 0x1234. The caller has checked that the bytes exist.
uint64_t little(const std::string& bytes, size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
  }
  return value;
}

constexpr size_t kWriteHeader = 1 + 8 + 4;

}  // namespace

std::string CrashState::describe() const {
  std::string text = "flush point " + std::to_string(flushPoint) + " (after write " +
                     std::to_string(writesBefore) + ")";
  if (writesSinceFlush == 0) return text;
  text += ", " + std::to_string(extra.size()) + " of the " + std::to_string(writesSinceFlush) +
          " writes after it:";
  for (size_t i = 0; i < extra.size() && i < 12; ++i) text += " " + std::to_string(extra[i]);
  return extra.size() > 12 ? text + " ..." : text;
}

bool BlockTrace::read(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot read the trace " + path;
    return false;
  }
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  writes_.clear();
  flushes_.clear();
  writesBeforeRecord_.clear();
  flushesBeforeRecord_.clear();
  for (size_t at = 0; at < bytes_.size();) {
    writesBeforeRecord_.push_back(writes_.size());
    flushesBeforeRecord_.push_back(flushes_.size());
    if (bytes_[at] == 'F') {
      flushes_.push_back(writes_.size());
      ++at;
    } else if (bytes_[at] == 'W' && bytes_.size() - at >= kWriteHeader) {
      BlockWrite write;
      write.offset = little(bytes_, at + 1, 8);
      write.length = size_t(little(bytes_, at + 9, 4));
      write.at = at + kWriteHeader;
      // Subtracting from the size, rather than adding the length to the position, cannot wrap
      // around: the header check above ensures that write.at is at most the size.
      if (bytes_.size() - write.at < write.length) {
        *why = "a write cut short at byte " + std::to_string(at);
        return false;
      }
      writes_.push_back(write);
      at = write.at + write.length;
    } else {
      *why = "an unknown record at byte " + std::to_string(at);
      return false;
    }
  }
  // One closing entry past the last record lets a start after the whole trace be looked up too.
  // The tables thus hold one entry more than there are records, which recordsIn() subtracts.
  writesBeforeRecord_.push_back(writes_.size());
  flushesBeforeRecord_.push_back(flushes_.size());
  return true;
}

size_t BlockTrace::recordsIn(const std::string& path) {
  BlockTrace trace;
  std::string why;
  return trace.read(path, &why) ? trace.writesBeforeRecord_.size() - 1 : 0;
}

std::vector<CrashState> BlockTrace::states(size_t startRecords, int subsets) const {
  std::vector<CrashState> states;
  if (startRecords >= writesBeforeRecord_.size()) return states;
  const size_t firstFlush = flushesBeforeRecord_[startRecords];
  // The moment the run started, then each flush after it.
  std::vector<size_t> points = {writesBeforeRecord_[startRecords]};
  for (size_t f = firstFlush; f < flushes_.size(); ++f) points.push_back(flushes_[f]);
  for (size_t p = 0; p < points.size(); ++p) {
    const size_t next = p + 1 < points.size() ? points[p + 1] : writes_.size();
    CrashState at;
    at.flushPoint = p;
    at.writesBefore = points[p];
    states.push_back(at);
    const size_t since = next - points[p];
    // With one write or none, the only subsets are none and all, and those are this point and the
    // next.
    if (since < 2) continue;
    std::mt19937 random(static_cast<uint32_t>(p * 7919 + 17));
    for (int s = 0; s < subsets; ++s) {
      CrashState subset = at;
      subset.writesSinceFlush = since;
      for (size_t w = points[p]; w < next; ++w) {
        if (random() & 1) subset.extra.push_back(w);
      }
      // All of them is the next point, none this one.
      if (subset.extra.empty() || subset.extra.size() == since) continue;
      states.push_back(subset);
    }
  }
  // The end is added unless the last state already is it. For the records W W F W from record 0,
  // the points are 0 and 2 writes, and the end adds a state with 3; without the last W, point 2 is
  // already the end.
  CrashState end;
  end.flushPoint = points.size();
  end.writesBefore = writes_.size();
  if (states.empty() || states.back().writesBefore != end.writesBefore ||
      !states.back().extra.empty()) {
    states.push_back(end);
  }
  return states;
}

bool BlockTrace::applyOne(int image, const BlockWrite& write) const {
  size_t done = 0;
  while (done < write.length) {
    const ssize_t n = pwrite(image, bytes_.data() + write.at + done, write.length - done,
                             off_t(write.offset + done));
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool BlockTrace::apply(int image, size_t from, size_t to) const {
  for (size_t w = from; w < to && w < writes_.size(); ++w) {
    if (!applyOne(image, writes_[w])) return false;
  }
  return true;
}

// The indices ascend as states() built them, so where kept writes overlap, the later one wins. Run
// this after apply(), or older writes would cover these.
bool BlockTrace::applyExtra(int image, const CrashState& state) const {
  for (size_t w : state.extra) {
    if (!applyOne(image, writes_[w])) return false;
  }
  return true;
}

}  // namespace blocklevel
