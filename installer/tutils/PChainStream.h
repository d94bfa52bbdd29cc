// A read-only stream over an ordered list of streams, read one after another as if they were one.
// The chain does not own its streams: the caller keeps them alive and destroys them.
#pragma once

#include <cstdint>

#include "tutils/PList.h"
#include "tutils/PStream.h"

class PChainStream : public PStream {
 public:
  PChainStream() = default;
  ~PChainStream() override = default;

  // Appends a stream to the chain; 0.
  int addStream(PStream* stream);

  // Rewinds and opens every stream, the last first; the first error is returned as it is.
  int open() override;
  // Closes every stream, the last first; the first error is returned as it is.
  int close() override;
  // Nothing is written: 0.
  int flush() override { return 0; }
  int write(const void* bytes, uint32_t count, uint32_t* written) override;
  int writeText(const char* text) override;
  // Reads from the stream that holds the chain's position (each stream starts where the sizes of
  // those before it end) and goes on in the following streams until count bytes came or the chain
  // ends. 0, or the error of a stream.
  int read(void* buffer, uint32_t count, uint32_t* got) override;
  int seek(int64_t position) override;
  // Moves by distance, not below 0.
  int seekBy(int64_t distance) override;
  // size - distance - 1; -1 for a distance below 0 or beyond the size.
  int seekFromEnd(int64_t distance) override;
  // The sum of the streams' sizes.
  int64_t size() override;
  int64_t tell() override { return position_; }
  bool atEnd() override { return position_ >= size(); }
  int isOpen() override { return openCount_; }

  int streamCount() { return streams_.count(); }

 private:
  int openCount_ = 0;
  PList<PStream*> streams_;
  int64_t position_ = 0;
};
