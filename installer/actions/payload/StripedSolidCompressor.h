// The stripe half of the stripe-stream writers: cuts the blob into equal stripes and compresses
// them on the utility library's thread pool, one worker per stripe (StripedCompressWorker).
//
// Stripe i covers [i·S/n, (i+1)·S/n) of a blob of S bytes (64-bit arithmetic), so sizes differ by
// at most one byte and the stripes cover the blob exactly. Each worker reads the blob, which does
// not change while the job runs, and writes only its own table entry and output slot; no lock is
// taken, and the results are read after the pool's run call has returned.
#pragma once

#include <memory>
#include <vector>

#include "actions/payload/CommonSolidCompressor.h"
#include "actions/payload/SolidChunk.h"

class StripedCompressWorker;

class StripedSolidCompressor : public CommonSolidCompressor {
 public:
  // Compresses the stripes only: the stripe table is filled (a failed stripe holds its zlib error
  // minus 200 as compressed size) and every stripe's block is kept; no stream is assembled and the
  // three outputs are left alone. 0; -1 without a blob; -2 without a valid stripe count; -3 when no
  // thread manager could be made; -5 when a stripe failed ("Worker %d failed with zlib error %d" on
  // standard output for each), its blocks freed.
  int compress(std::unique_ptr<unsigned char[]>* out, int32_t* outLength,
               int32_t* uncompressedLength) override;

  // Compresses src into dst, whose capacity *dstLength gives; *dstLength receives the compressed
  // length. 0 or the codec's (negative) error.
  virtual int compressStripe(unsigned char* dst, int32_t* dstLength, const unsigned char* src,
                             int32_t srcLength) = 0;

  const std::vector<SolidChunk>& stripeTable() const { return table_; }

 protected:
  friend class StripedCompressWorker;

  std::vector<SolidChunk> table_;
  std::vector<std::unique_ptr<unsigned char[]>> outputs_;
};
