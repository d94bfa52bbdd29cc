// The stripe-stream writer, which compresses one stripe per pooled thread, read back by the reader:
// round trips at 1, 8 and 256 stripes, the stripe layout, empty stripes, and the writer's refusals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PayloadTestSupport.h"
#include "actions/payload/SolidChunk.h"
#include "actions/payload/SolidFactory.h"
#include "actions/payload/ZlibSolidDecompressor.h"

namespace {

struct Stream {
  std::unique_ptr<unsigned char[]> bytes;
  int32_t length = 0;
  int32_t blobLength = 0;
  int result = 0;
};

// The blob added in pieces of up to `piece` bytes, compressed at level 6.
Stream compressBlob(const std::vector<unsigned char>& blob, int stripes, size_t piece) {
  SolidCompressorPtr compressor(createSolidCompressor(kSolidTypeZlib));
  Stream stream;
  EXPECT_EQ(compressor->setStripes(stripes, 6), 0);
  for (size_t at = 0; at < blob.size(); at += piece) {
    const size_t n = std::min(piece, blob.size() - at);
    EXPECT_EQ(compressor->addData(blob.data() + at, static_cast<int32_t>(n)), 0);
  }
  stream.result = compressor->compress(&stream.bytes, &stream.length, &stream.blobLength);
  return stream;
}

TEST(ActionsSolidStream, WritingThenReadingGivesTheBlobBackWithStripesLaidOutInOrder) {
  struct Case {
    int stripes;
    size_t size;
    size_t piece;
  } cases[] = {
      {1, 100000, 100000},
      {8, 4194304 + 3, 65536},  // grows the blob past its first capacity
      {8, 1000, 7},
      {256, 300001, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stripes << " stripes, " << c.size << " bytes");
    const std::vector<unsigned char> blob = mixedBytes(c.size, static_cast<uint32_t>(c.stripes));
    Stream stream = compressBlob(blob, c.stripes, c.piece);
    ASSERT_EQ(stream.result, 0);
    EXPECT_EQ(stream.blobLength, static_cast<int32_t>(c.size));

    // Stripe i covers [i·S/n, (i+1)·S/n); the streams follow the table back to back.
    const unsigned char* p = stream.bytes.get();
    ASSERT_EQ(std::memcmp(p, "SolidHD", 8), 0);
    EXPECT_EQ(loadLe32(p + 8), 100u);
    EXPECT_EQ(loadLe32(p + 12), 0x20121111u);
    EXPECT_EQ(loadLe32(p + 16), static_cast<uint32_t>(c.stripes));
    int64_t expectedOffset = kSolidHeaderSize + kSolidChunkSize * c.stripes;
    const int64_t s = static_cast<int64_t>(c.size);
    for (int i = 0; i < c.stripes; ++i) {
      const SolidChunk chunk = loadSolidChunk(p + kSolidHeaderSize + kSolidChunkSize * i);
      EXPECT_EQ(chunk.uncompressedOffset, i * s / c.stripes);
      EXPECT_EQ(chunk.uncompressedSize, (i + 1) * s / c.stripes - i * s / c.stripes);
      EXPECT_EQ(chunk.compressedOffset, expectedOffset);
      expectedOffset += chunk.compressedSize;
    }
    EXPECT_EQ(stream.length, expectedOffset);

    SolidDecompressorPtr reader(createSolidDecompressor(p));
    ASSERT_TRUE(reader);
    std::unique_ptr<unsigned char[]> out;
    int32_t outLength = -1;
    ASSERT_EQ(reader->decompress(p, stream.length, &out, &outLength), 0);
    ASSERT_EQ(outLength, static_cast<int32_t>(c.size));
    EXPECT_TRUE(std::equal(blob.begin(), blob.end(), out.get()));
  }
}

// A blob of fewer bytes than stripes gives empty stripes, stored as empty zlib streams; the reader
// refuses the stream, because an empty stripe conflicts with the stripe that starts where it lies.
TEST(ActionsSolidStream, EmptyStripesAreWrittenButRefusedByTheReader) {
  const std::vector<unsigned char> blob = {'a', 'b', 'c'};
  Stream stream = compressBlob(blob, 8, 3);
  ASSERT_EQ(stream.result, 0);
  const SolidChunk first = loadSolidChunk(stream.bytes.get() + kSolidHeaderSize);
  EXPECT_EQ(first.uncompressedSize, 0);
  EXPECT_GT(first.compressedSize, 0);
  SolidDecompressorPtr reader(createSolidDecompressor(stream.bytes.get()));
  ASSERT_TRUE(reader);
  std::unique_ptr<unsigned char[]> out;
  int32_t outLength = -1;
  EXPECT_EQ(reader->decompress(stream.bytes.get(), stream.length, &out, &outLength), kSolidOverlap);
  EXPECT_EQ(outLength, -1);

  // An empty blob in one stripe is a valid stream of an empty blob.
  Stream empty = compressBlob({}, 1, 1);
  ASSERT_EQ(empty.result, 0);
  SolidDecompressorPtr emptyReader(createSolidDecompressor(empty.bytes.get()));
  ASSERT_TRUE(emptyReader);
  EXPECT_EQ(emptyReader->decompress(empty.bytes.get(), empty.length, &out, &outLength), 0);
  EXPECT_EQ(outLength, 0);
}

TEST(ActionsSolidStream, TheWriterRefusesWhatItCannotWrite) {
  EXPECT_EQ(createSolidCompressor(101), nullptr);
  SolidCompressorPtr compressor(createSolidCompressor(kSolidTypeZlib));
  std::unique_ptr<unsigned char[]> out;
  int32_t outLength = -1;
  int32_t blobLength = -1;
  // No stripe count yet, or one a reader would refuse.
  EXPECT_EQ(compressor->compress(&out, &outLength, &blobLength), -2);
  EXPECT_EQ(compressor->setStripes(0, 6), -2);
  EXPECT_EQ(compressor->setStripes(257, 6), -2);
  EXPECT_EQ(compressor->setLog(nullptr), -1);
  EXPECT_EQ(compressor->setStripes(2, 6), 0);

  unsigned char byte = 'x';
  EXPECT_EQ(compressor->addData(&byte, -1), -1);
  EXPECT_EQ(compressor->addData(nullptr, 1), -1);
  // Growing past 1 GiB is refused before any byte is read or appended.
  testing::internal::CaptureStderr();
  EXPECT_EQ(compressor->addData(&byte, 0x40000001), -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "FATAL ERROR: Uncompressed blob size exceeds supported size of 1073741824 B\n");
  EXPECT_EQ(compressor->addData(&byte, 1), 0);
  ASSERT_EQ(compressor->compress(&out, &outLength, &blobLength), 0);
  EXPECT_EQ(blobLength, 1);
  EXPECT_EQ(outLength, kSolidHeaderSize + 2 * kSolidChunkSize +
                           loadSolidChunk(out.get() + kSolidHeaderSize).compressedSize +
                           loadSolidChunk(out.get() + kSolidHeaderSize + 16).compressedSize);
}

}  // namespace
