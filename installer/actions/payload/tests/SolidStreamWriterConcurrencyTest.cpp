// The streaming stripe-stream writer, whose workers compress blocks of the stripes at the same
// time: its streams read back by plain zlib stripe by stripe and by the installer's reader, laid
// out as the one-worker-per-stripe writer lays them out, the same bytes for any worker count, and
// its refusals and failures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PayloadTestSupport.h"
#include "actions/payload/SolidChunk.h"
#include "actions/payload/SolidFactory.h"
#include "actions/payload/SolidStreamWriter.h"
#include "actions/payload/ZlibSolidDecompressor.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The blob from memory, in the pieces the writer asks for; fails once failAt bytes are handed out.
class MemorySource : public SolidBlobSource {
 public:
  explicit MemorySource(const Bytes& blob, size_t failAt = SIZE_MAX)
      : blob_(blob), failAt_(failAt) {}
  bool read(unsigned char* dst, size_t length, std::string* error) override {
    if (at_ + length > failAt_ || at_ + length > blob_.size()) {
      *error = "the source broke";
      return false;
    }
    std::memcpy(dst, blob_.data() + at_, length);
    at_ += length;
    return true;
  }
  size_t handedOut() const { return at_; }

 private:
  const Bytes& blob_;
  const size_t failAt_;
  size_t at_ = 0;
};

// The blob with some ranges handed out as zeros and announced as late bytes, computed on the
// writer's threads; a late range at failAt fails instead. With resolvedAfter, each range is
// resolved by the reading that many bytes after its start instead, and its computing fails when
// the reading has not got there yet.
class LateSource : public SolidBlobSource {
 public:
  LateSource(const Bytes& blob, std::vector<std::pair<size_t, size_t>> ranges,
             size_t failAt = SIZE_MAX, int64_t resolvedAfter = 0)
      : blob_(blob), ranges_(std::move(ranges)), failAt_(failAt), resolvedAfter_(resolvedAfter) {}
  bool read(unsigned char* dst, size_t length, std::string* error) override {
    if (at_ + length > blob_.size()) {
      *error = "the source broke";
      return false;
    }
    std::memcpy(dst, blob_.data() + at_, length);
    for (const auto& range : ranges_) {
      if (range.first >= at_ + length || range.first + range.second <= at_) continue;
      const size_t from = std::max(range.first, at_);
      const size_t to = std::min(range.first + range.second, at_ + length);
      std::memset(dst + (from - at_), 0, to - from);
      if (range.first >= at_) {
        late_.push_back(std::make_unique<Late>(*this, range.first, range.second,
                                               range.first == failAt_, resolvedAfter_));
      }
    }
    at_ += length;
    return true;
  }
  std::vector<std::unique_ptr<SolidLateBytes>> takeLateBytes() override {
    return std::exchange(late_, {});
  }

 private:
  class Late : public SolidLateBytes {
   public:
    Late(const LateSource& source, size_t at, size_t length, bool fails, int64_t resolvedAfter)
        : SolidLateBytes(static_cast<int64_t>(at), length,
                         resolvedAfter == 0 ? 0 : static_cast<int64_t>(at) + resolvedAfter),
          source_(source),
          fails_(fails) {}
    bool compute(std::string* error) override {
      if (fails_) {
        *error = "the late bytes broke";
        return false;
      }
      // Only the reading thread reads the source's position, once the reading has got here.
      if (resolvedAt != 0 && static_cast<int64_t>(source_.at_) < resolvedAt) {
        *error = "resolved before the reading got there";
        return false;
      }
      std::memcpy(bytes.data(), source_.blob_.data() + at, bytes.size());
      return true;
    }

   private:
    const LateSource& source_;
    const bool fails_;
  };

  const Bytes& blob_;
  const std::vector<std::pair<size_t, size_t>> ranges_;
  const size_t failAt_;
  const int64_t resolvedAfter_;
  size_t at_ = 0;
  std::vector<std::unique_ptr<SolidLateBytes>> late_;
};

struct Written {
  bool done = false;
  std::string error;
  Bytes stream;  // the bytes after the prefix
};

// Writes the stream of a blob from source into a temporary file behind a 10-byte prefix and reads
// it back.
Written writeStream(SolidBlobSource* source, size_t blobSize, const SolidStreamOptions& options) {
  Written written;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  EXPECT_TRUE(file);
  EXPECT_EQ(std::fwrite("0123456789", 1, 10, file.get()), 10u);
  written.done =
      writeSolidStream(file.get(), static_cast<int64_t>(blobSize), source, options, &written.error);
  const long end = std::ftell(file.get());
  EXPECT_EQ(std::fseek(file.get(), 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(file.get()), end) << "the position is left at the stream's end";
  written.stream.resize(static_cast<size_t>(end - 10));
  EXPECT_EQ(std::fseek(file.get(), 10, SEEK_SET), 0);
  EXPECT_EQ(std::fread(written.stream.data(), 1, written.stream.size(), file.get()),
            written.stream.size());
  return written;
}

Written writeStream(const Bytes& blob, const SolidStreamOptions& options) {
  MemorySource source(blob);
  return writeStream(&source, blob.size(), options);
}

Bytes compress2At(const unsigned char* data, size_t size, int level) {
  uLongf length = compressBound(static_cast<uLong>(size));
  Bytes out(length);
  EXPECT_EQ(compress2(out.data(), &length, data, static_cast<uLong>(size), level), Z_OK);
  out.resize(length);
  return out;
}

// Checks the layout of the stream of blob and reads it back: every stripe by itself with zlib's
// uncompress (its zlib header as compress2 writes it) and with the reader's own inflater, which
// must give the same bytes, then the whole through the reader.
void expectStreamOf(const Bytes& stream, const Bytes& blob, int stripes, int level) {
  ASSERT_GE(stream.size(), static_cast<size_t>(kSolidHeaderSize + kSolidChunkSize * stripes));
  const unsigned char* p = stream.data();
  ASSERT_EQ(std::memcmp(p, "SolidHD", 8), 0);
  EXPECT_EQ(loadLe32(p + 8), 100u);
  EXPECT_EQ(loadLe32(p + 12), 0x20121111u);
  ASSERT_EQ(loadLe32(p + 16), static_cast<uint32_t>(stripes));
  const Bytes header = compress2At(nullptr, 0, level);
  ZlibSolidDecompressor stripeReader;
  const int64_t s = static_cast<int64_t>(blob.size());
  int64_t expectedOffset = kSolidHeaderSize + kSolidChunkSize * stripes;
  for (int i = 0; i < stripes; ++i) {
    SCOPED_TRACE(testing::Message() << "stripe " << i);
    const SolidChunk chunk = loadSolidChunk(p + kSolidHeaderSize + kSolidChunkSize * i);
    ASSERT_EQ(chunk.uncompressedOffset, i * s / stripes);
    ASSERT_EQ(chunk.uncompressedSize, (i + 1) * s / stripes - i * s / stripes);
    ASSERT_EQ(chunk.compressedOffset, expectedOffset);
    ASSERT_LE(static_cast<size_t>(chunk.compressedOffset) + chunk.compressedSize, stream.size());
    expectedOffset += chunk.compressedSize;
    EXPECT_EQ(p[chunk.compressedOffset], header[0]);
    EXPECT_EQ(p[chunk.compressedOffset + 1], header[1]);
    Bytes inflated(static_cast<size_t>(chunk.uncompressedSize) + 1);
    uLongf length = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &length, p + chunk.compressedOffset,
                         static_cast<uLong>(chunk.compressedSize)),
              Z_OK);
    ASSERT_EQ(length, static_cast<uLongf>(chunk.uncompressedSize));
    EXPECT_TRUE(std::equal(inflated.begin(), inflated.begin() + chunk.uncompressedSize,
                           blob.begin() + chunk.uncompressedOffset));
    Bytes ours(inflated.size(), 0xa5);
    int32_t oursLength = static_cast<int32_t>(ours.size());
    ASSERT_EQ(stripeReader.decompressChunk(ours.data(), &oursLength, p + chunk.compressedOffset,
                                           chunk.compressedSize),
              0);
    ASSERT_EQ(oursLength, chunk.uncompressedSize);
    EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + oursLength, inflated.begin()));
  }
  EXPECT_EQ(static_cast<int64_t>(stream.size()), expectedOffset);

  SolidDecompressorPtr reader(createSolidDecompressor(p));
  ASSERT_TRUE(reader);
  std::unique_ptr<unsigned char[]> out;
  int32_t outLength = -1;
  ASSERT_EQ(reader->decompress(p, static_cast<int32_t>(stream.size()), &out, &outLength), 0);
  ASSERT_EQ(outLength, static_cast<int32_t>(blob.size()));
  EXPECT_TRUE(std::equal(blob.begin(), blob.end(), out.get()));
}

TEST(ActionsSolidStreamWriter, StreamsReadBackStripeByStripeAndAreTheSameForAnyWorkerCount) {
  struct Case {
    const char* name;
    int stripes;
    size_t size;
    int workers;
  } cases[] = {
      {"one stripe, one block", 1, 100000, 1},
      {"one stripe of many blocks, each primed with the one before", 1, 3000000, 4},
      {"eight stripes of several blocks", 8, 5000003, 8},
      {"stripes ending inside blocks", 3, 2000000, 2},
      {"more workers than blocks", 2, 1000, 16},
      {"256 stripes", 256, 300001, 3},
      {"an empty blob", 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes blob = mixedBytes(c.size, static_cast<uint32_t>(c.size + 1));
    SolidStreamOptions options;
    options.stripes = c.stripes;
    options.workers = c.workers;
    const Written many = writeStream(blob, options);
    ASSERT_TRUE(many.done) << many.error;
    expectStreamOf(many.stream, blob, c.stripes, 6);

    options.workers = 1;
    const Written one = writeStream(blob, options);
    ASSERT_TRUE(one.done) << one.error;
    EXPECT_TRUE(one.stream == many.stream);
  }
}

// Blocks primed with the window before them compress as well as one compress2 call over the
// stripe: the blob repeats a unit shorter than the window, which a block without its dictionary
// would store once more at its start.
TEST(ActionsSolidStreamWriter, BlocksCompressAsWellAsTheWholeStripe) {
  Bytes blob;
  const Bytes unit = mixedBytes(20000, 3);
  while (blob.size() < 4000000) blob.insert(blob.end(), unit.begin(), unit.end());
  SolidStreamOptions options;
  options.stripes = 1;
  options.workers = 4;
  const Written written = writeStream(blob, options);
  ASSERT_TRUE(written.done) << written.error;
  ASSERT_GT(solidStreamBlockSize(static_cast<int64_t>(blob.size())), size_t(0));
  ASSERT_LT(solidStreamBlockSize(static_cast<int64_t>(blob.size())), blob.size());
  const size_t whole = compress2At(blob.data(), blob.size(), 6).size();
  const size_t ours = written.stream.size() - kSolidHeaderSize - kSolidChunkSize;
  EXPECT_LT(static_cast<double>(ours), static_cast<double>(whole) * 1.02 + 64);
}

TEST(ActionsSolidStreamWriter, EveryLevelGivesTheZlibHeaderOfThatLevel) {
  const Bytes blob = mixedBytes(400000, 11);
  for (int level : {-1, 0, 1, 5, 6, 9}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    SolidStreamOptions options;
    options.stripes = 2;
    options.level = level;
    options.workers = 3;
    const Written written = writeStream(blob, options);
    ASSERT_TRUE(written.done) << written.error;
    expectStreamOf(written.stream, blob, 2, level);
  }
}

// Late bytes reach every block that holds them or holds them in its window, wherever they fall:
// the stream is that of the final blob, for any worker count.
TEST(ActionsSolidStreamWriter, LateBytesEndUpInTheStreamAsIfTheyHadBeenThereFromTheStart) {
  const Bytes blob = mixedBytes(3000000, 21);
  const size_t block = solidStreamBlockSize(static_cast<int64_t>(blob.size()));
  ASSERT_LT(3 * block, blob.size() / 4);
  std::vector<std::pair<size_t, size_t>> ranges = {
      {0, 16},                   // at the very start
      {block - 8, 16},           // across two blocks of a stripe
      {2 * block - 100, 16},     // in the window of the next block
      {3 * block + 5, 16},       // inside a block
      {blob.size() / 4 - 3, 6},  // across two stripes
      {blob.size() - 16, 16},    // at the very end
  };
  // And many small ones close together, each in several windows.
  for (size_t at = 1000000; at < 1400000; at += 2000) ranges.push_back({at, 16});
  MemorySource plain(blob);
  SolidStreamOptions options;
  options.stripes = 4;
  options.workers = 1;
  const Written expected = writeStream(&plain, blob.size(), options);
  ASSERT_TRUE(expected.done) << expected.error;
  for (int workers : {1, 2, 8}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    LateSource source(blob, ranges);
    options.workers = workers;
    const Written written = writeStream(&source, blob.size(), options);
    ASSERT_TRUE(written.done) << written.error;
    EXPECT_TRUE(written.stream == expected.stream);
  }
  // Late bytes that cannot be computed fail the stream.
  LateSource failing(blob, ranges, 3 * block + 5);
  options.workers = 4;
  const Written failed = writeStream(&failing, blob.size(), options);
  EXPECT_FALSE(failed.done);
  EXPECT_EQ(failed.error, "the late bytes broke");
}

// Late bytes the reading resolves, each some way past where it lies (a digest of the bytes that
// follow it): the blocks holding them wait while the reading goes on, up to the writer's reach.
TEST(ActionsSolidStreamWriter, LateBytesResolvedByTheReadingWaitForIt) {
  const Bytes blob = mixedBytes(6000000, 23);
  const size_t block = solidStreamBlockSize(static_cast<int64_t>(blob.size()));
  MemorySource plain(blob);
  SolidStreamOptions options;
  options.stripes = 3;
  options.workers = 1;
  const Written expected = writeStream(&plain, blob.size(), options);
  ASSERT_TRUE(expected.done) << expected.error;
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, size_t>> ranges;
    int64_t resolvedAfter;
    int workers;
  } cases[] = {
      {"within the block", {{100, 16}, {block + 40, 16}}, 5000, 1},
      {"across blocks and a stripe's end, one after the other",
       {{0, 16}, {1900000, 16}, {4100000, 16}},
       1500000,
       1},
      {"many workers", {{0, 16}, {1900000, 16}, {4100000, 16}}, 1500000, 8},
      {"the last byte of the blob", {{blob.size() - 3000000, 16}}, 3000000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateSource source(blob, c.ranges, SIZE_MAX, c.resolvedAfter);
    options.workers = c.workers;
    const Written written = writeStream(&source, blob.size(), options);
    ASSERT_TRUE(written.done) << written.error;
    EXPECT_TRUE(written.stream == expected.stream);
  }

  // Refused: resolved beyond the writer's reach, or beyond the blob; two waiting at once.
  struct Refusal {
    const char* name;
    std::vector<std::pair<size_t, size_t>> ranges;
    int64_t resolvedAfter;
    const char* error;
  } refusals[] = {
      {"beyond the reach",
       {{0, 16}},
       kSolidLateReach + 1,
       "late bytes are resolved too far from where they lie"},
      {"beyond the blob",
       {{blob.size() - 100, 16}},
       1000,
       "late bytes wait for bytes beyond the blob"},
      {"two waiting",
       {{1000, 16}, {500000, 16}},
       3000000,
       "late bytes wait for the reading while earlier ones still do"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    LateSource source(blob, r.ranges, SIZE_MAX, r.resolvedAfter);
    options.workers = 2;
    const Written written = writeStream(&source, blob.size(), options);
    EXPECT_FALSE(written.done);
    EXPECT_EQ(written.error, r.error);
  }
}

TEST(ActionsSolidStreamWriter, RefusalsAndFailuresAreReportedWithoutAStream) {
  const Bytes blob = mixedBytes(3000000, 5);
  struct Case {
    const char* name;
    int stripes;
    int level;
    int workers;
    int64_t blobSize;
    size_t failAt;
    const char* error;
  } cases[] = {
      {"no stripes", 0, 6, 1, 100, SIZE_MAX, "the stripe count must be 1 to 256"},
      {"257 stripes", 257, 6, 1, 100, SIZE_MAX, "the stripe count must be 1 to 256"},
      {"level 10", 8, 10, 1, 100, SIZE_MAX, "the level must be -1 to 9"},
      {"no workers", 8, 6, 0, 100, SIZE_MAX, "the worker count must be 1 to 256"},
      {"a blob beyond 1 GiB", 8, 6, 4, int64_t(1) << 31, SIZE_MAX,
       "the cabinet would pass the largest size a stream holds (1 GiB)"},
      {"a source failing at once", 8, 6, 4, 3000000, 0, "the source broke"},
      {"a source failing midway", 8, 6, 4, 3000000, 2000000, "the source broke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_TRUE(file);
    MemorySource source(blob, c.failAt);
    SolidStreamOptions options;
    options.stripes = c.stripes;
    options.level = c.level;
    options.workers = c.workers;
    std::string error;
    EXPECT_FALSE(writeSolidStream(file.get(), c.blobSize, &source, options, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_LE(source.handedOut(), std::min(c.failAt, blob.size()));
  }

  // A file that takes no bytes.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "wb"), std::fclose);
  ASSERT_TRUE(full);
  std::setvbuf(full.get(), nullptr, _IONBF, 0);
  MemorySource source(blob);
  SolidStreamOptions options;
  options.workers = 4;
  std::string error;
  EXPECT_FALSE(
      writeSolidStream(full.get(), static_cast<int64_t>(blob.size()), &source, options, &error));
  EXPECT_EQ(error, "cannot write the stream");
}

}  // namespace
