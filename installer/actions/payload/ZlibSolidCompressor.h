// The stripe-stream writer: zlib stripes (compress2 at the stored level) assembled into one
// "SolidHD" stream (SolidChunk.h). Made by createSolidCompressor(kSolidTypeZlib).
#pragma once

#include "actions/payload/StripedSolidCompressor.h"

class ZlibSolidCompressor : public StripedSolidCompressor {
 public:
  // Compresses the stripes, then writes magic, type, version, count, the table and each stripe at
  // its compressed offset (the first right after the table, each next where the previous ends)
  // into one new block. 0; the stripe errors of StripedSolidCompressor::compress; -1 when the
  // block cannot be allocated or the stream would reach 2 GiB.
  int compress(std::unique_ptr<unsigned char[]>* out, int32_t* outLength,
               int32_t* uncompressedLength) override;
  int compressStripe(unsigned char* dst, int32_t* dstLength, const unsigned char* src,
                     int32_t srcLength) override;
};
