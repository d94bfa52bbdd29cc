// The stripe-stream reader: validates the whole stripe table before inflating anything, then
// inflates the stripes one after another, in table order, each straight into its place in one
// output block (one-shot: each stripe is a whole zlib stream, inflated by libdeflate).
//
// The table must tile the output exactly: every compressed stream starts after the table, no two
// stripes overlap in the stream or in the output, and the stripe sizes add up to the output's
// length. A range of length 0 conflicts with a range that contains its position or ends exactly
// there, so a stream with an empty stripe is refused (kSolidOverlap).
#pragma once

#include <memory>

#include "actions/payload/StripedSolidDecompressor.h"
#include "tutils/FormatAttr.h"

// Results of decompress.
const int kSolidShortData = -11;       // fewer bytes than the header and table need
const int kSolidBadHeader = -21;       // version, stripe count or a negative size in the table
const int kSolidOffsetInHeader = -22;  // a compressed stream starts inside the header or table
const int kSolidNegativeOffset = -23;  // an uncompressed offset is negative
const int kSolidOverlap = -24;         // two stripes overlap in the stream or in the output
const int kSolidSizeMismatch = -25;    // the stripes do not cover the output exactly
const int kSolidNoMemory = -26;        // the output cannot be allocated
const int kSolidSeekFailed = -27;      // a compressed offset lies beyond the data
const int kSolidReadFailed = -28;      // a compressed stream runs past the data
const int kSolidInflateFailed = -29;   // a stripe does not inflate to exactly its size
// The reader's inner errors, printed in the lines of kSolidSeekFailed and kSolidReadFailed.
const int kSolidSeekError = -12;
const int kSolidReadError = -11;

struct libdeflate_decompressor;

class ZlibSolidDecompressor : public StripedSolidDecompressor {
 public:
  int decompress(const unsigned char* data, int32_t length, std::unique_ptr<unsigned char[]>* out,
                 int32_t* outLength) override;
  int decompressChunk(unsigned char* dst, int32_t* dstLength, const unsigned char* src,
                      int32_t srcLength) override;
  // -5 "output buffer is not big enough", -4 "insufficient memory", -3 "corrupted compressed
  // data", any other code "unknown error".
  const char* errorText(int code) override;

 private:
  struct FreeInflater {
    void operator()(libdeflate_decompressor* d) const;
  };
  void log(const char* format, ...) const TUTILS_PRINTF_FORMAT(2, 3);

  std::unique_ptr<libdeflate_decompressor, FreeInflater> inflater_;  // made at the first stripe
};
