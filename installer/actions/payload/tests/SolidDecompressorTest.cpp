// The stripe-stream reader against damaged streams: the factory's header checks, and a table of
// corruptions of a valid four-stripe stream, each with the reader's code, its log line and the
// output left untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/CapturingConsole.h"
#include "PayloadTestSupport.h"
#include "actions/payload/SolidChunk.h"
#include "actions/payload/SolidFactory.h"
#include "actions/payload/ZlibSolidDecompressor.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A valid stream of four stripes of a 40000-byte blob.
Bytes validStream(Bytes* blob) {
  *blob = mixedBytes(40000, 7);
  // The stripes are set first, then the data is added, then everything is compressed. The blob is
  // handed back as well, so that a test can compare the inflated output with it.
  SolidCompressorPtr compressor(createSolidCompressor(kSolidTypeZlib));
  EXPECT_EQ(compressor->setStripes(4, 6), 0);
  EXPECT_EQ(compressor->addData(blob->data(), static_cast<int32_t>(blob->size())), 0);
  std::unique_ptr<unsigned char[]> out;
  int32_t length = 0;
  int32_t blobLength = 0;
  EXPECT_EQ(compressor->compress(&out, &length, &blobLength), 0);
  return Bytes(out.get(), out.get() + length);
}

// The table follows the fixed stream header directly, with entries of equal size, so an entry's
// place follows from its index alone. There is no bounds check: i must be below the stream's
// stripe count.
SolidChunk chunkAt(const Bytes& stream, int i) {
  return loadSolidChunk(stream.data() + kSolidHeaderSize + kSolidChunkSize * i);
}
void setChunk(Bytes& stream, int i, const SolidChunk& chunk) {
  storeSolidChunk(stream.data() + kSolidHeaderSize + kSolidChunkSize * i, chunk);
}
// Changes one stripe's entry.
void editChunk(Bytes& stream, int i, const std::function<void(SolidChunk&)>& edit) {
  // Works on a decoded copy and stores it back, so an edit changes just the fields it names.
  SolidChunk chunk = chunkAt(stream, i);
  edit(chunk);
  setChunk(stream, i, chunk);
}

TEST(ActionsSolidDecompressor, TheFactoryAcceptsOnlyTheOneMagicTypeVersionAndStripeCount) {
  Bytes blob;
  const Bytes stream = validStream(&blob);
  struct Case {
    // Each case overwrites one 32-bit field of a good header; "valid" writes the existing value
    // back. The magic takes up the first 8 bytes with its closing NUL, so it is tested in two
    // halves, at offsets 0 and 4.
    const char* name;
    int offset;
    uint32_t value;
    bool accepted;
  } cases[] = {
      {"valid", 0, loadLe32(stream.data()), true},
      {"magic", 0, loadLe32(reinterpret_cast<const unsigned char*>("solidHD")), false},
      {"magic without NUL", 4, loadLe32(reinterpret_cast<const unsigned char*>("dHD!")), false},
      {"type 101", 8, 101, false},
      {"version", 12, 0x20121112u, false},
      {"stripe count 0", 16, 0, false},
      {"stripe count 257", 16, 257, false},
      {"stripe count 256", 16, 256, true},
      {"stripe count 1", 16, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the header is copied. The factory decides from these bytes alone, which is why 256
    // stripes are accepted here although no table follows.
    Bytes header(stream.begin(), stream.begin() + kSolidHeaderSize);
    storeLe32(header.data() + c.offset, c.value);
    SolidDecompressorPtr reader(createSolidDecompressor(header.data()));
    EXPECT_EQ(reader != nullptr, c.accepted);
  }
  EXPECT_EQ(createSolidDecompressor(nullptr), nullptr);
}

TEST(ActionsSolidDecompressor, DamagedStreamsGiveTheirCodesAndLinesAndNoOutput) {
  Bytes blob;
  const Bytes valid = validStream(&blob);
  const int32_t validLength = static_cast<int32_t>(valid.size());
  // The first byte behind the table of four entries, and so the lowest offset at which compressed
  // data may begin.
  const int32_t tableEnd = kSolidHeaderSize + 4 * kSolidChunkSize;
  // Most cases change one field and leave the rest valid, so that the intended check is the one
  // that answers. For the hole, stripe 1 loses 10 bytes while the last stripe still ends at 40000:
  // the sizes add up to 39990, and the two numbers appear in the log line.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    int code;
    const char* line;  // a line the reader writes to its log (null: none checked)
  } cases[] = {
      {"fewer than 20 bytes", [](Bytes& s) { s.resize(19); }, kSolidShortData, nullptr},
      {"table cut", [&](Bytes& s) { s.resize(static_cast<size_t>(tableEnd - 1)); }, kSolidShortData,
       nullptr},
      {"version", [](Bytes& s) { storeLe32(s.data() + 12, 0x20121110u); }, kSolidBadHeader,
       nullptr},
      {"stripe count 0", [](Bytes& s) { storeLe32(s.data() + 16, 0); }, kSolidBadHeader, nullptr},
      {"stripe count 257", [](Bytes& s) { storeLe32(s.data() + 16, 257); }, kSolidBadHeader,
       nullptr},
      {"negative uncompressed size",
       [](Bytes& s) { editChunk(s, 2, [](SolidChunk& c) { c.uncompressedSize = -5; }); },
       kSolidBadHeader, "ERROR: Decompressor: Negative size (corrupted header - 2)"},
      {"negative compressed size",
       [](Bytes& s) { editChunk(s, 3, [](SolidChunk& c) { c.compressedSize = -1; }); },
       kSolidBadHeader, "ERROR: Decompressor: Negative size (corrupted header - 3)"},
      {"stream starting inside the table",
       [&](Bytes& s) {
         // One below the limit, the closest offset that must be refused.
         editChunk(s, 0, [&](SolidChunk& c) { c.compressedOffset = tableEnd - 1; });
       },
       kSolidOffsetInHeader,
       "ERROR: Decompressor: Compressed offset is less than total header size (corrupted header - "
       "0)"},
      {"negative uncompressed offset",
       [](Bytes& s) { editChunk(s, 0, [](SolidChunk& c) { c.uncompressedOffset = -1; }); },
       kSolidNegativeOffset,
       "ERROR: Decompressor: Uncompressed offset is negative (corrupted header - 0)"},
      {"two stripes at one compressed offset",
       [&](Bytes& s) {
         // Stripe 2 now shares its start with stripe 0, which is not its neighbour, so the check
         // has to compare more than adjacent stripes. The log line names both of them.
         const int32_t first = chunkAt(s, 0).compressedOffset;
         editChunk(s, 2, [&](SolidChunk& c) { c.compressedOffset = first; });
       },
       kSolidOverlap,
       "ERROR: Decompressor: Overlapping offset/size ranges (corrupted header - 0 2)"},
      {"overlapping output",
       [&](Bytes& s) {
         // Stripe 2 would write from the second byte of stripe 1's output onward. The move also
         // opens a gap before stripe 3, but the overlap is what gets reported.
         const int32_t at = chunkAt(s, 1).uncompressedOffset + 1;
         editChunk(s, 2, [&](SolidChunk& c) { c.uncompressedOffset = at; });
       },
       kSolidOverlap,
       "ERROR: Decompressor: Overlapping offset/size ranges (corrupted header - 1 2)"},
      {"a hole in the output",
       [](Bytes& s) { editChunk(s, 1, [](SolidChunk& c) { c.uncompressedSize -= 10; }); },
       kSolidSizeMismatch,
       "ERROR: Decompressor: Accounted size (39990) differs from uncompressed size (40000) as "
       "reporterd (corrupted header)"},
      {"compressed offset beyond the data",
       [&](Bytes& s) {
         // The table is consistent in itself; the offset is wrong only against the length of the
         // data. It is therefore noticed when stripe 3 is reached, and the code is that of a
         // failed seek.
         editChunk(s, 3, [&](SolidChunk& c) { c.compressedOffset = validLength + 1; });
       },
       kSolidSeekFailed,
       "ERROR: Decompressor (chunk 3): Seeking compressed offset failed (Error: -12)"},
      {"last stream cut short", [](Bytes& s) { s.resize(s.size() - 1); }, kSolidReadFailed,
       "ERROR: Decompressor (chunk 3): Reading compressed data failed (Error: -11)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream = valid;
    c.damage(stream);
    CapturingConsole log;
    // The reader is created directly and not through the factory, which would return null for a
    // bad version or stripe count; this way the reader's own header checks run.
    ZlibSolidDecompressor reader;
    reader.setLog(&log);
    std::unique_ptr<unsigned char[]> out;
    // The -7 is a value no successful call would give, so finding it afterwards shows that a
    // failed call did not write the length.
    int32_t outLength = -7;
    EXPECT_EQ(
        reader.decompress(stream.data(), static_cast<int32_t>(stream.size()), &out, &outLength),
        c.code);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outLength, -7);
    if (c.line) {
      EXPECT_TRUE(log.hasLineContaining(c.line)) << testing::PrintToString(log.lines());
    }
  }
}

// The stripe's zlib error names the failure: a longer stream overflows its place ("output buffer
// is not big enough"), a shorter one inflates without an error and fails the length check
// ("unknown error"), a damaged one is "corrupted compressed data".
TEST(ActionsSolidDecompressor, AFailedStripeIsNamedByItsZlibError) {
  Bytes blob;
  const Bytes valid = validStream(&blob);
  struct Case {
    int sizeChange;  // moved from stripe 1 to stripe 0
    bool corrupt;
    const char* text;
  } cases[] = {
      {-1, false, "output buffer is not big enough"},
      {1, false, "unknown error"},
      {0, true, "corrupted compressed data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Bytes stream = valid;
    // With a change of -1, stripe 0 gets one byte less room, while stripe 1 starts one byte
    // earlier and grows by one. Its end stays where it was, so the table checks pass and stripe 0
    // fails while inflating.
    editChunk(stream, 0, [&](SolidChunk& k) { k.uncompressedSize += c.sizeChange; });
    editChunk(stream, 1, [&](SolidChunk& k) {
      k.uncompressedOffset += c.sizeChange;
      k.uncompressedSize -= c.sizeChange;
    });
    // Byte 2 follows the two-byte zlib header. In 0xff the three lowest bits announce a last block
    // of the reserved type 3, which inflate rejects as a data error.
    if (c.corrupt) stream[static_cast<size_t>(chunkAt(stream, 0).compressedOffset) + 2] = 0xff;
    CapturingConsole log;
    ZlibSolidDecompressor reader;
    reader.setLog(&log);
    std::unique_ptr<unsigned char[]> out;
    int32_t outLength = 0;
    ASSERT_EQ(
        reader.decompress(stream.data(), static_cast<int32_t>(stream.size()), &out, &outLength),
        kSolidInflateFailed);
    // The size in the message is the compressed one, which none of the edits changes.
    const std::string expected =
        "ERROR: Decompressor (chunk 0): Uncompressing data failed (size: " +
        std::to_string(chunkAt(stream, 0).compressedSize) + " B; msg: " + c.text + ")";
    EXPECT_TRUE(log.hasLineContaining(expected)) << testing::PrintToString(log.lines());
  }
}

TEST(ActionsSolidDecompressor, AValidStreamLogsItsStepsAndGivesTheBlob) {
  Bytes blob;
  const Bytes stream = validStream(&blob);
  CapturingConsole log;
  SolidDecompressorPtr reader(createSolidDecompressor(stream.data()));
  ASSERT_TRUE(reader);
  reader->setLog(&log);
  std::unique_ptr<unsigned char[]> out;
  int32_t outLength = 0;
  // The result is asserted, not just expected, because the next comparison reads through the
  // output pointer.
  ASSERT_EQ(
      reader->decompress(stream.data(), static_cast<int32_t>(stream.size()), &out, &outLength), 0);
  EXPECT_EQ(Bytes(out.get(), out.get() + outLength), blob);
  // These two lines are all that the reader writes on success; the list is compared as a whole.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "Decompressor: Allocating memory for uncompressed cabinet (40000 B)",
                             "Decompressor: Starting decompression ... (4 chunks)"}));
}

// Each stripe's compressed bytes are handed back once, in the table's order, after the stripe is
// inflated and never read again: zeroing them in the call still gives the blob. A stripe that
// fails to inflate is not handed back, nor are the ones after it.
TEST(ActionsSolidDecompressor, EachStripesBytesAreHandedBackOnceInflated) {
  Bytes blob;
  const Bytes valid = validStream(&blob);
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "second stripe damaged" : "valid");
    Bytes stream = valid;
    // Damages stripe 1 at the same byte as in the test above. Stripe 0 before it is intact, so
    // exactly one range should be handed back.
    if (damaged) stream[static_cast<size_t>(chunkAt(stream, 1).compressedOffset) + 2] = 0xff;
    SolidDecompressorPtr reader(createSolidDecompressor(stream.data()));
    ASSERT_TRUE(reader);
    std::vector<std::pair<int64_t, int32_t>> handed;
    // The callback is set before decompressing and receives positions relative to the start of the
    // stream. It zeroes the range in the very buffer that the reader is working on, so a late or
    // repeated read of those bytes would spoil the output.
    reader->setStripeDone([&](int64_t offset, int32_t length) {
      handed.emplace_back(offset, length);
      std::fill(stream.begin() + offset, stream.begin() + offset + length, 0);
    });
    std::unique_ptr<unsigned char[]> out;
    int32_t outLength = 0;
    const int result =
        reader->decompress(stream.data(), static_cast<int32_t>(stream.size()), &out, &outLength);
    std::vector<std::pair<int64_t, int32_t>> expected;
    // The expected ranges come from the untouched stream: all four when it is valid, just stripe 0
    // when stripe 1 fails.
    for (int i = 0; i < (damaged ? 1 : 4); ++i) {
      expected.emplace_back(chunkAt(valid, i).compressedOffset, chunkAt(valid, i).compressedSize);
    }
    EXPECT_EQ(handed, expected);
    if (damaged) {
      EXPECT_EQ(result, kSolidInflateFailed);
      // A failed run has no output to compare.
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Bytes(out.get(), out.get() + outLength), blob);
  }
}

}  // namespace
