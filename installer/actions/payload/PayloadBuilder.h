// The writing side of the payload format (PayloadHeader.h), for the packing tool and for tests:
// entries are added one after another, each behind its 608-byte cabinet header with the MD5 of its
// bytes, and finish closes the cabinet with the end header and makes the payload.
//
// A solid payload feeds the cabinet into a stripe-stream writer as it grows (one zlib stream per
// stripe, compressed one worker per stripe); a legacy payload keeps the cabinet itself, every
// entry's data one zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actions/payload/PayloadHeader.h"
#include "actions/payload/SolidFactory.h"

struct BuiltPayload {
  unsigned char header[PayloadHeader::kSize] = {};
  std::unique_ptr<unsigned char[]> body;  // the stripe stream or the legacy cabinet
  size_t bodySize = 0;
  size_t cabinetSize = 0;  // bytes of the uncompressed cabinet

  // Header and body in one block of bytes.
  std::vector<unsigned char> bytes() const;
};

class PayloadBuilder {
 public:
  // Stripes 1 to 256 (one compressing worker each) and the zlib level; legacy ignores the stripes.
  PayloadBuilder(bool legacy, int stripes, int level);

  // Adds one file entry: true, or false with *error (a stripe count out of range, a file of 2 GiB
  // or more, a cabinet that would pass the 1 GiB a stream holds, a failed compression).
  bool addEntry(const std::string& alias, const std::string& name, const unsigned char* data,
                size_t size, uint32_t kind, std::string* error);
  // Closes the cabinet and makes the payload: true, or false with *error. The builder is spent.
  bool finish(BuiltPayload* payload, std::string* error);

 private:
  bool append(const void* data, size_t length, std::string* error);

  bool legacy_;
  int level_;
  SolidCompressorPtr compressor_;
  bool compressorReady_ = false;
  std::vector<unsigned char> cabinet_;  // the legacy cabinet
  PayloadHeader outer_;
  uint64_t dataTotal_ = 0;
  size_t cabinetSize_ = 0;
};
