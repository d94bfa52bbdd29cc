// A log console that keeps its most recent writes in a ring buffer of fixed size, readable entry by
// entry. Each write is one entry of at most 511 characters (control characters and bytes from 0x80
// stored as spaces); when the buffer is full the oldest entries make room; an entry that cannot fit
// at all is dropped. Every operation takes the console's lock, so several threads may write and
// step at once; an entry text returned by next or previous points into the ring, so it stays valid
// only until the next write.
#pragma once

#include <vector>

#include "tutils/CriticalSection.h"
#include "tutils/PConsole.h"
#include "tutils/PReadableConsole.h"

class PBufConsole : public PConsole, public PReadableConsole {
 public:
  // A ring buffer of size bytes.
  explicit PBufConsole(int size);
  ~PBufConsole() override;

  void write(const char* text, int length) override;
  PReadableConsole* readable() override { return this; }

  // Stores one entry: 1, or 0 when it was dropped.
  int append(const char* text, int length);
  int entryCount() const;

  int first(PConsoleIterator& it) override;
  int last(PConsoleIterator& it) override;
  void endIteration(PConsoleIterator& it) override;
  const char* next(PConsoleIterator& it) override;
  const char* previous(PConsoleIterator& it) override;
  bool isFirst(const PConsoleIterator& it) override;
  bool isLast(const PConsoleIterator& it) override;

 private:
  void dropOldest();
  void store(const char* text, int n);

  std::vector<char> buffer_;
  int first_ = 0;    // offset of the oldest entry
  int end_ = 0;      // offset at which the next entry goes
  int size_;         // capacity in bytes
  int wrapEnd_ = 0;  // where valid data stops once the writer has wrapped to 0; 0 while not wrapped
  int count_ = 0;
  mutable TUtils::CriticalSection lock_;
};

// Longest entry text of a PBufConsole.
const int kBufConsoleEntryMax = 511;
