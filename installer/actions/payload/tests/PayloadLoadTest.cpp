// Installer::loadPayload and the extraction of entries: solid and legacy payloads read from a file
// at an offset, lookups by alias, the action-log mode, and a table of damaged payloads with the
// code of the entry point each damage belongs to.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/testing/CapturingConsole.h"
#include "PayloadTestSupport.h"
#include "actions/payload/PayloadHeader.h"
#include "actions/payload/SolidChunk.h"
#include "actions/payload/SolidFactory.h"
#include "actions/payload/ZlibSolidDecompressor.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "tutils/MD5.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The file under test in every load that reads a payload; the fixture maps this path below its own
// machine root, so no real drive is touched.
const char kPayloadPath[] = "C:\\payload.bin";

// The tests refer to these by position: entry 1 is 5000 + 3 = 5003 bytes long and entry 4 has a
// NUL inside it, which is why its length 7 is passed explicitly. Its literal is split after \x7f
// because E is a hex digit and would be read into the escape. The alias "twice" is there two times
// so that a lookup has to choose.
const std::vector<TestEntry> kEntries = {
    {"install.xml", "<QuillGroupInstallation/>"},
    {"readme.txt", std::string(5000, 'r') + "end"},
    {"empty.dat", ""},
    {"twice", "first"},
    {"Program Filesbintool.exe", std::string("\x7f"
                                             "ELF\0\1\2",
                                             7)},
    {"twice", "second"},
};

// The engine keeps the address of the log, so the log and the root are declared before it and are
// destroyed after it. Tests that loop build a new fixture in each round, which keeps payload state
// and log lines from leaking between cases.
struct Fixture {
  plat::testing::ScopedMachineRoot root;
  CapturingConsole log;
  PayloadEngine engine;

  Fixture() { engine.setDebugLog(&log, 1); }
  void writePayload(const Bytes& bytes) { writeBytes(root.hostPath(kPayloadPath), bytes); }
  int load(int64_t offset = 0) { return engine.loadPayload(kPayloadPath, offset, kModeBackup); }
};

// One cabinet record: header and data as given (tag, sizes and alias chosen by the test).
Bytes cabinetRecord(uint32_t tag, uint32_t size, const std::string& alias, const Bytes& stored) {
  // The stored size is taken from the data while the other size comes from the caller, so a test
  // can make the two disagree. An alias too long for its field is cut by snprintf and still ends
  // in a NUL.
  CabinetFileHeader header;
  header.tag = tag;
  header.size = size;
  header.storedSize = static_cast<uint32_t>(stored.size());
  std::snprintf(header.alias, sizeof header.alias, "%s", alias.c_str());
  Bytes record(CabinetFileHeader::kSize);
  storeCabinetFileHeader(record.data(), header);
  record.insert(record.end(), stored.begin(), stored.end());
  return record;
}
// Closes a cabinet built by hand; leaving it out is how a test gets a cabinet whose walk finds no
// end.
Bytes endRecord() { return cabinetRecord(CabinetFileHeader::kEndTag, 0, "", {}); }

// A solid payload of a raw cabinet.
Bytes solidPayloadOf(const Bytes& cabinet) {
  // The cabinet is compressed as it stands, without a look at its records. A malformed cabinet
  // therefore arrives inside a valid stream, and a failure in the test comes from the walk over
  // the records or from the extraction, not from decompression.
  SolidCompressorPtr compressor(createSolidCompressor(kSolidTypeZlib));
  EXPECT_EQ(compressor->setStripes(2, 6), 0);
  EXPECT_EQ(compressor->addData(cabinet.data(), static_cast<int32_t>(cabinet.size())), 0);
  std::unique_ptr<unsigned char[]> stream;
  int32_t length = 0;
  int32_t blobLength = 0;
  EXPECT_EQ(compressor->compress(&stream, &length, &blobLength), 0);
  // The vector starts at header size because the header is written in place; the stream is then
  // appended directly behind it, where the loader expects it.
  Bytes payload(PayloadHeader::kSize);
  storePayloadHeader(payload.data(), PayloadHeader());
  payload.insert(payload.end(), stream.get(), stream.get() + length);
  return payload;
}

TEST(ActionsPayloadLoad, SolidAndLegacyPayloadsGiveEveryEntryByAlias) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "solid");
    Fixture f;
    // The payload lies behind other bytes and is followed by a trailer, as in an installer.
    Bytes file(1000, 'P');
    // With 1000 bytes in front and 23 bytes of trailer behind, the load passes only if it starts
    // at the given offset and takes the end from the payload's own structure instead of from the
    // file's end.
    const Bytes payload = buildTestPayload(kEntries, legacy);
    file.insert(file.end(), payload.begin(), payload.end());
    const std::string trailer = "v2sum: 0123456789abcdef";
    file.insert(file.end(), trailer.begin(), trailer.end());
    f.writePayload(file);

    ASSERT_EQ(f.load(1000), 0);
    EXPECT_EQ(f.engine.payloadSolid, legacy ? 0 : 1);
    EXPECT_STREQ(f.engine.payloadPath.c_str(), kPayloadPath);
    EXPECT_EQ(f.engine.modeFlags, static_cast<unsigned>(kModeBackup));
    // The empty entry and both entries named "twice" count; the end header does not.
    ASSERT_EQ(f.engine.payloadEntries.count(), 6);
    EXPECT_EQ(f.engine.payloadEntries.at(1).alias(), "readme.txt");
    EXPECT_EQ(f.engine.payloadEntries.at(1).size(), 5003u);

    EXPECT_EQ(f.engine.entryText("install.xml"), "<QuillGroupInstallation/>");
    EXPECT_EQ(f.engine.entryText("readme.txt"), kEntries[1].bytes);
    EXPECT_EQ(f.engine.entryText("Program Filesbintool.exe"), kEntries[4].bytes);
    EXPECT_EQ(f.engine.entryText("twice"), "second");  // the later entry wins
    // Aliases are compared with case, so the upper-case spelling is as unknown as a name that was
    // never packed.
    EXPECT_EQ(f.engine.entryText("INSTALL.XML"), "<-1>");
    EXPECT_EQ(f.engine.entryText("missing"), "<-1>");
    // The copy step's reading (in the solid cabinet where the entry lies, without a copy) gives the
    // same bytes and digest as the extraction.
    for (const char* alias : {"install.xml", "readme.txt", "Program Filesbintool.exe", "twice",
                              "empty.dat", "INSTALL.XML", "missing"}) {
      SCOPED_TRACE(alias);
      unsigned char seen[16] = {}, extracted[16] = {};
      // The last two aliases are not found, and both helpers then give "<-1>", so the comparison
      // holds for failures too. The digests are compared only after a successful extraction.
      EXPECT_EQ(f.engine.entryBytes(alias, seen), f.engine.entryText(alias));
      TUtils::RefBuffer<unsigned char> copy;
      int copied = 0;
      if (f.engine.payloadFileByAlias(alias, &copied, &copy, extracted) == 0) {
        EXPECT_EQ(std::memcmp(seen, extracted, 16), 0);
      }
    }

    // Every buffer ends in a NUL after the data; an empty entry is that NUL alone. The stored
    // digest is the MD5 of the entry's bytes.
    TUtils::RefBuffer<unsigned char> buffer;
    // The start value -1 shows that the call itself wrote the 0 for the empty entry.
    int length = -1;
    unsigned char digest[16] = {};
    ASSERT_EQ(f.engine.payloadFileByAlias("empty.dat", &length, &buffer, digest), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer.size, legacy ? 1025 : 1);  // legacy entries get room to inflate into
    EXPECT_EQ(buffer.data[0], '\0');
    unsigned char expected[16];
    TUtils::md5Digest("", 0, expected);
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);
    // The same buffer object is handed in again while it still holds the empty entry, so
    // extraction has to replace earlier contents. Index 1 is readme.txt.
    ASSERT_EQ(f.engine.payloadEntryData(1, &length, &buffer, digest), 0);
    EXPECT_EQ(buffer.data[length], '\0');
    TUtils::md5Digest(kEntries[1].bytes.data(), 5003, expected);
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);

    // Six entries have the indexes 0 to 5, so these are the nearest invalid ones on either side.
    // The 9 shows that a failed call resets the length to 0; a null digest pointer is accepted.
    for (int index : {-1, 6}) {
      length = 9;
      EXPECT_EQ(f.engine.payloadEntryData(index, &length, &buffer, nullptr), -1);
      EXPECT_EQ(length, 0);
    }
  }
}

TEST(ActionsPayloadLoad, ASolidLoadLogsItsStepsInOrder) {
  Fixture f;
  // One stripe is asked for, which is the chunk count that the expected log names.
  const Bytes payload = buildTestPayload({{"install.xml", "<x/>"}}, false, 1);
  f.writePayload(payload);
  ASSERT_EQ(f.load(), 0);
  // The mapped size is the whole file from offset 0, so it includes the payload header as well as
  // the stream.
  const std::string n = std::to_string(payload.size());
  // The uncompressed cabinet is two record headers, one for the entry and one for the end, plus
  // the 4 bytes of "<x/>".
  const std::string cabinet = std::to_string(2 * CabinetFileHeader::kSize + 4);
  // The whole list is compared, so an extra line, a missing line or a changed order fails the
  // test.
  EXPECT_EQ(f.log.lines(),
            (std::vector<std::string>{
                "Mapping the compressed cabinet (" + n + " B)",
                "Seeking file offset 0",
                "Reading compressed cabinet into memory",
                "Checking compressed cabinet version compatibility",
                "Starting decompression of data ...",
                "Decompressor: Allocating memory for uncompressed cabinet (" + cabinet + " B)",
                "Decompressor: Starting decompression ... (1 chunks)",
                "Finished decompression. Initializing file headers ...",
                "Finished file headers initialization.",
            }));
}

TEST(ActionsPayloadLoad, ACabinetOfOnlyTheEndHeaderHasNoEntries) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "solid");
    Fixture f;
    // An empty cabinet is a valid load with result 0, in contrast to a cabinet without its end
    // header, which is refused with kPayloadNoEnd.
    f.writePayload(buildTestPayload({}, legacy));
    ASSERT_EQ(f.load(), 0);
    EXPECT_EQ(f.engine.payloadEntries.count(), 0);
    EXPECT_EQ(f.engine.entryText("install.xml"), "<-1>");
  }
}

// A second load replaces the cabinet; the index of the first, which pointed into the released
// block, is emptied with it, and so are the aliases looked up in it (the second cabinet has as
// many entries as the first).
TEST(ActionsPayloadLoad, ASecondLoadReplacesTheCabinetAndItsIndex) {
  Fixture f;
  f.writePayload(buildTestPayload({{"a", "1"}, {"b", "2"}}, false));
  ASSERT_EQ(f.load(), 0);
  // This lookup must come before the second load: it makes the engine resolve an alias in the
  // first cabinet, so that a remembered result would show up below as a wrong answer for "a".
  EXPECT_EQ(f.engine.entryText("a"), "1");
  // The second payload is legacy and the first was solid, so the reload also switches the format.
  f.writePayload(buildTestPayload({{"c", "3"}, {"d", "4"}}, true));
  ASSERT_EQ(f.load(), 0);
  ASSERT_EQ(f.engine.payloadEntries.count(), 2);
  EXPECT_EQ(f.engine.entryText("c"), "3");
  EXPECT_EQ(f.engine.entryText("d"), "4");
  EXPECT_EQ(f.engine.entryText("a"), "<-1>");
  f.engine.releasePayload();  // the entries, read from the cabinet, go with it
  EXPECT_EQ(f.engine.payloadEntries.count(), 0);
  EXPECT_EQ(f.engine.entryText("c"), "<-1>");
}

TEST(ActionsPayloadLoad, TheActionLogModeOnlyOpensTheLog) {
  Fixture f;
  writeBytes(f.root.hostPath("C:\\install.log"), {'l', 'o', 'g', '\n'});
  // A path set beforehand makes it visible that opening a log leaves the payload path alone.
  f.engine.payloadPath = "C:\\earlier.bin";
  // The uninstall flag decides, even when the backup flag is set with it; the flags are stored
  // together as given.
  ASSERT_EQ(f.engine.loadPayload("C:\\install.log", 0, kModeUninstall | kModeBackup), 0);
  ASSERT_TRUE(f.engine.actionLog);
  // Reading the first character shows that the handle is open for reading and stands at the start
  // of the file.
  EXPECT_EQ(std::fgetc(f.engine.actionLog.get()), 'l');
  EXPECT_STREQ(f.engine.payloadPath.c_str(), "C:\\earlier.bin");
  EXPECT_EQ(f.engine.modeFlags, static_cast<unsigned>(kModeUninstall | kModeBackup));

  // A log that cannot be opened: -1, and the log opened before is closed.
  EXPECT_EQ(f.engine.loadPayload("C:\\missing.log", 0, kModeUninstall), kPayloadLogOpenFailed);
  EXPECT_FALSE(f.engine.actionLog);
  EXPECT_TRUE(
      f.log.hasLineContaining("ERROR: Failed to open the installation log file (C:\\missing.log)"));
  // The one line is the error, so the successful open before it wrote nothing.
  EXPECT_TRUE(f.log.lines().size() == 1);
}

// Damaged payloads, each with the entry point whose check catches it.
TEST(ActionsPayloadLoad, DamagedPayloadsGiveTheCodesOfTheirEntryPoints) {
  // Four stripes are asked for, so the table edits below may use the indexes 0 to 3.
  const Bytes solid = buildTestPayload(kEntries, false, 4);
  const Bytes legacy = buildTestPayload(kEntries, true);
  const size_t h = PayloadHeader::kSize;
  // Edits one table entry in place. The address skips the payload header, then the stream header,
  // then i entries; the entry is decoded, changed and stored back, so fields that the edit does
  // not touch keep their values.
  auto chunk = [h](Bytes& p, int i, const std::function<void(SolidChunk&)>& edit) {
    unsigned char* at = p.data() + h + kSolidHeaderSize + kSolidChunkSize * i;
    SolidChunk c = loadSolidChunk(at);
    edit(c);
    storeSolidChunk(at, c);
  };
  // The payload is a function so that each case damages its own copy and the two intact payloads
  // stay usable for the next case. A case with a nonzero load code has a null alias, since nothing
  // can be extracted after a failed load.
  struct Case {
    const char* entryPoint;
    const char* damage;
    std::function<Bytes()> payload;  // the file's bytes; empty: no file
    int64_t offset;
    int loadCode;
    const char* alias;  // with loadCode 0: the entry whose extraction fails with -1
    const char* line;   // a debug-log line (null: none checked)
  } cases[] = {
      {"loadPayload", "no file", [] { return Bytes(); }, 0, kPayloadOpenFailed, nullptr,
       "ERROR: Failed to open C:\\payload.bin for decompressing!"},
      {"loadPayload", "negative offset", [&] { return solid; }, -1, kPayloadSeekFailed, nullptr,
       nullptr},
      // The size less this offset does not fit 64 bits.
      {"loadPayload", "the least offset", [&] { return solid; },
       std::numeric_limits<int64_t>::min(), kPayloadSeekFailed, nullptr, nullptr},
      {"loadPayload", "fewer than 64 bytes",
       [&] { return Bytes(solid.begin(), solid.begin() + 63); }, 0, kPayloadReadFailed, nullptr,
       nullptr},
      {"loadPayload", "offset beyond the end", [&] { return solid; },
       static_cast<int64_t>(solid.size()) + 1, kPayloadNoMemory, nullptr,
       "ERROR: Failed to allocate memory for the compressed cabinet (the offset lies beyond the "
       "end of the file)"},
      {"loadPayload", "magic 1",
       [&] {
         Bytes p = solid;
         p[0] ^= 1;
         return p;
       },
       0, kPayloadBadMagic1, nullptr, nullptr},
      {"loadPayload", "magic 2 (magic 1 right)",
       [&] {
         // Bytes 0 to 3 stay as they were, so the first magic check passes and the second one is
         // reached.
         Bytes p = solid;
         p[4] ^= 1;
         return p;
       },
       0, kPayloadBadMagic2, nullptr, nullptr},
      {"loadPayload", "magic 3",
       [&] {
         Bytes p = solid;
         p[11] ^= 1;
         return p;
       },
       0, kPayloadBadMagic3, nullptr, nullptr},
      {"loadPayload", "a tag that is no cabinet tag",
       [&] {
         // A legacy cabinet lies uncompressed behind the payload header, so this byte belongs to
         // the first record's tag and can be damaged directly.
         Bytes p = legacy;
         p[h] ^= 1;
         return p;
       },
       0, kPayloadBadTag, nullptr, nullptr},
      {"loadPayload", "legacy cabinet without end header",
       [&] { return Bytes(legacy.begin(), legacy.end() - CabinetFileHeader::kSize); }, 0,
       kPayloadNoEnd, nullptr, nullptr},
      {"loadPayload", "legacy entry running past the end",
       [&] {
         // The value is 268435456, far more than the payload holds. The walk over the records
         // steps past the end and so reports a missing end header.
         Bytes p = legacy;
         storeLe32(p.data() + h + 8, 0x10000000u);
         return p;
       },
       0, kPayloadNoEnd, nullptr, nullptr},
      {"loadPayload", "solid cabinet without end header",
       [&] {
         // The stream itself is sound and inflates; the single record is then followed by nothing,
         // and only the walk over the cabinet can notice it.
         return solidPayloadOf(cabinetRecord(CabinetFileHeader::kFileTag, 2, "a", {'h', 'i'}));
       },
       0, kPayloadNoEnd, nullptr, nullptr},
      {"createSolidDecompressor", "stripe count 0: read as legacy",
       [&] {
         // The stripe count lies at byte 16 of the stream header. When the factory refuses the
         // header there is no decompressor, the bytes are walked as a legacy cabinet, and the
         // stream's own magic then fails as a record tag.
         Bytes p = solid;
         storeLe32(p.data() + h + 16, 0);
         return p;
       },
       0, kPayloadBadTag, nullptr, nullptr},
      {"createSolidDecompressor", "stripe count 257: read as legacy",
       [&] {
         // The largest count accepted is 256, so this is the first one above the range.
         Bytes p = solid;
         storeLe32(p.data() + h + 16, 257);
         return p;
       },
       0, kPayloadBadTag, nullptr, nullptr},
      {"decompress", "negative table size",
       [&] {
         Bytes p = solid;
         chunk(p, 1, [](SolidChunk& c) { c.compressedSize = -4; });
         return p;
       },
       0, kSolidBadHeader, nullptr,
       "ERROR: The solid decompressor failed decompressing the data (-21)!"},
      {"decompress", "offset inside the table",
       [&] {
         // Stream offsets count from the start of the stream, and 20 is less than the stream
         // header plus four table entries, so the stripe's data would begin within the table.
         Bytes p = solid;
         chunk(p, 0, [](SolidChunk& c) { c.compressedOffset = 20; });
         return p;
       },
       0, kSolidOffsetInHeader, nullptr,
       "ERROR: The solid decompressor failed decompressing the data (-22)!"},
      {"decompress", "overlapping stripes",
       [&] {
         // Stripe 1 now begins on the last output byte of stripe 0.
         Bytes p = solid;
         chunk(p, 1, [](SolidChunk& c) { c.uncompressedOffset -= 1; });
         return p;
       },
       0, kSolidOverlap, nullptr, nullptr},
      {"decompress", "a hole",
       [&] {
         // The last stripe starts and ends one byte late. Nothing overlaps, but the output reaches
         // one byte further than the stripe sizes add up to.
         Bytes p = solid;
         chunk(p, 3, [](SolidChunk& c) { c.uncompressedOffset += 1; });
         return p;
       },
       0, kSolidSizeMismatch, nullptr, nullptr},
      {"decompress", "a stripe inflating long",
       [&] {
         // Stripe 2 gets one byte less room than its data needs, and stripe 3 takes that byte
         // over. The ranges still touch and the total is unchanged, so the table checks pass and
         // the failure comes from inflating.
         Bytes p = solid;
         chunk(p, 2, [](SolidChunk& c) { c.uncompressedSize -= 1; });
         chunk(p, 3, [](SolidChunk& c) {
           c.uncompressedOffset -= 1;
           c.uncompressedSize += 1;
         });
         return p;
       },
       0, kSolidInflateFailed, nullptr, nullptr},
      {"decompress", "a stripe inflating short",
       [&] {
         // The opposite shift: stripe 2 claims one byte more than its data gives, again with a
         // table that is consistent in itself.
         Bytes p = solid;
         chunk(p, 2, [](SolidChunk& c) { c.uncompressedSize += 1; });
         chunk(p, 3, [](SolidChunk& c) {
           c.uncompressedOffset += 1;
           c.uncompressedSize -= 1;
         });
         return p;
       },
       0, kSolidInflateFailed, nullptr, nullptr},
      {"decompress", "stream cut", [&] { return Bytes(solid.begin(), solid.end() - 1); }, 0,
       kSolidReadFailed, nullptr, nullptr},
      {"payloadEntryData", "solid entry stored longer than its size",
       [&] {
         // The load succeeds because it steps over the 3 stored bytes. Extraction fails because
         // the entry states a size of 2.
         Bytes cabinet = cabinetRecord(CabinetFileHeader::kFileTag, 2, "long", {'a', 'b', 'c'});
         Bytes end = endRecord();
         cabinet.insert(cabinet.end(), end.begin(), end.end());
         return solidPayloadOf(cabinet);
       },
       0, 0, "long", nullptr},
      {"payloadEntryData", "legacy entry that does not inflate",
       [&] {
         // The three stored bytes are no zlib stream. Loading walks the records without inflating
         // them, so the error appears only when the entry is asked for.
         Bytes cabinet = cabinetRecord(CabinetFileHeader::kFileTag, 2, "bad", {'n', 'o', 't'});
         Bytes end = endRecord();
         cabinet.insert(cabinet.end(), end.begin(), end.end());
         Bytes p(h);
         storePayloadHeader(p.data(), PayloadHeader());
         p.insert(p.end(), cabinet.begin(), cabinet.end());
         return p;
       },
       0, 0, "bad", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entryPoint) + ": " + c.damage);
    Fixture f;
    const Bytes bytes = c.payload();
    if (!bytes.empty()) f.writePayload(bytes);
    EXPECT_EQ(f.load(c.offset), c.loadCode);
    if (c.line) {
      EXPECT_TRUE(f.log.hasLineContaining(c.line)) << testing::PrintToString(f.log.lines());
    }
    if (c.loadCode != 0) {
      // No entry is left listed to read from the released block.
      EXPECT_EQ(f.engine.payloadData, nullptr);
      EXPECT_EQ(f.engine.payloadEntries.count(), 0);
      for (int i = 0; i < f.engine.payloadEntries.count(); ++i) {
        TUtils::RefBuffer<unsigned char> buffer;
        int length = 0;
        EXPECT_EQ(f.engine.payloadEntryData(i, &length, &buffer, nullptr), -1);
      }
    } else {
      // Both ways of reading must refuse the entry. The second helper gives "<-1>" only if the
      // failed call also emptied the view it was handed.
      EXPECT_EQ(f.engine.entryText(c.alias), "<-1>");
      EXPECT_EQ(f.engine.entryBytes(c.alias), "<-1>");
    }
  }
}

}  // namespace
