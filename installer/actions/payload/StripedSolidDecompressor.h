// The stripe half of the stream readers: a log sink and the per-stripe codec slots.
#pragma once

#include "actions/payload/SolidDecompressor.h"

class StripedSolidDecompressor : public SolidDecompressor {
 public:
  void setLog(PConsole* log) override { log_ = log; }

  // Inflates srcLength bytes into dst, whose capacity *dstLength gives; *dstLength receives the
  // inflated length. 0 or the codec's (negative) error.
  virtual int decompressChunk(unsigned char* dst, int32_t* dstLength, const unsigned char* src,
                              int32_t srcLength) = 0;
  // The text of a codec error for the log; null here.
  virtual const char* errorText(int code);

 protected:
  PConsole* log_ = nullptr;  // not owned
};
