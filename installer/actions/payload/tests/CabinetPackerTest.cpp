// CabinetPacker: the packed cabinet gives every entry's fields and stored bytes as the cabinet
// had them, whatever order its stripes land in and however many units of the block go back on the
// way; its walk stops with the listing's codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "actions/payload/CabinetPacker.h"
#include "actions/payload/PayloadHeader.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Entry {
  std::string name, alias;
  Bytes stored;
};

void appendRecord(Bytes* cabinet, uint32_t tag, const Entry& entry, uint32_t seed) {
  CabinetFileHeader header;
  header.tag = tag;
  header.size = static_cast<uint32_t>(entry.stored.size()) + seed % 3;
  header.storedSize = static_cast<uint32_t>(entry.stored.size());
  header.kind = seed % 2;
  for (int i = 0; i < 16; ++i) header.md5[i] = static_cast<uint8_t>(seed * 31 + i);
  // Fields filled to their last byte keep no NUL: the entry reads one byte less.
  entry.name.copy(header.name, sizeof header.name);
  entry.alias.copy(header.alias, sizeof header.alias);
  const size_t at = cabinet->size();
  cabinet->resize(at + CabinetFileHeader::kSize);
  storeCabinetFileHeader(cabinet->data() + at, header);
  cabinet->insert(cabinet->end(), entry.stored.begin(), entry.stored.end());
}

// The cabinet of the entries (their tag given by the caller's damage, if any) and its end header.
Bytes cabinetOf(const std::vector<Entry>& entries) {
  Bytes cabinet;
  for (size_t i = 0; i < entries.size(); ++i)
    appendRecord(&cabinet, CabinetFileHeader::kFileTag, entries[i], static_cast<uint32_t>(i));
  appendRecord(&cabinet, CabinetFileHeader::kEndTag, Entry(), 0);
  return cabinet;
}

std::vector<Entry> sampleEntries(int count, size_t bytesEach) {
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    Entry entry;
    entry.name = i % 7 == 0 ? std::string(300, 'n') : "file" + std::to_string(i) + ".txt";
    entry.alias = i % 5 == 0 ? std::string(276, 'a') : "dir\\alias" + std::to_string(i);
    if (i % 11 == 3) entry.alias.clear();
    entry.stored.resize(i % 9 == 4 ? 0 : bytesEach + static_cast<size_t>(i % 13));
    for (size_t k = 0; k < entry.stored.size(); ++k)
      entry.stored[k] = static_cast<unsigned char>(i * 7 + k);
    entries.push_back(entry);
  }
  return entries;
}

// The entries the raw cabinet lists, with their fields and stored bytes.
struct Listed {
  CabinetFileHeader header;
  Bytes stored;
};

std::vector<Listed> rawListing(const Bytes& cabinet) {
  std::vector<Listed> listed;
  for (size_t at = 0; at + CabinetFileHeader::kSize <= cabinet.size();) {
    const CabinetEntry entry(cabinet.data() + at, static_cast<int>(at));
    if (entry.header().tag != CabinetFileHeader::kFileTag) break;
    const unsigned char* stored = cabinet.data() + at + CabinetFileHeader::kSize;
    listed.push_back({entry.header(), Bytes(stored, stored + entry.storedSize())});
    at += CabinetFileHeader::kSize + entry.storedSize();
  }
  return listed;
}

void expectSameEntries(const std::vector<Listed>& raw, const PayloadEntries& packed,
                       const unsigned char* block, int64_t packedSize) {
  ASSERT_EQ(packed.count(), static_cast<int>(raw.size()));
  for (int i = 0; i < packed.count(); ++i) {
    const CabinetEntry entry = packed.at(i);
    const CabinetFileHeader header = entry.header();
    const Listed& want = raw[static_cast<size_t>(i)];
    EXPECT_EQ(0, std::memcmp(&header, &want.header, sizeof header)) << "entry " << i;
    const int64_t start = entry.headerOffset() + entry.headerSize();
    ASSERT_LE(start + entry.storedSize(), packedSize) << "entry " << i;
    EXPECT_EQ(Bytes(block + start, block + start + entry.storedSize()), want.stored)
        << "entry " << i;
  }
}

// The block filled in stripes of `stripe` bytes, given to the packer in the order of `order`
// (indexes of the stripes; those left out land at the end, in order).
struct Packed {
  Bytes block;
  PayloadEntries entries;
  int64_t packedSize = 0;
  int result = 1;
};

void runPacker(const Bytes& cabinet, size_t stripe, const std::vector<size_t>& order, Packed* run) {
  run->block.assign(cabinet.size(), 0xEE);
  CabinetPacker packer(run->block.data(), 0, static_cast<int64_t>(cabinet.size()), &run->entries);
  const size_t stripes = (cabinet.size() + stripe - 1) / stripe;
  std::vector<bool> done(stripes, false);
  auto land = [&](size_t s) {
    const size_t at = s * stripe;
    const size_t length = std::min(stripe, cabinet.size() - at);
    std::memcpy(run->block.data() + at, cabinet.data() + at, length);
    packer.inflated(static_cast<int64_t>(at), static_cast<int64_t>(length));
    done[s] = true;
  };
  for (size_t s : order)
    if (s < stripes && !done[s]) land(s);
  for (size_t s = 0; s < stripes; ++s)
    if (!done[s]) land(s);
  run->result = packer.finish();
  run->packedSize = packer.packedSize();
}

// A way of landing the stripes: their size and the order of the first ones.
struct StripeCase {
  const char* what;
  size_t stripe;
  std::vector<size_t> order;
};

// Packs the cabinet, its stripes landing as the case says, and checks that the walk ends well and
// every entry reads as the cabinet had it.
void packAndCheck(const Bytes& cabinet, const std::vector<Listed>& raw, const StripeCase& c,
                  Packed* run) {
  runPacker(cabinet, c.stripe, c.order, run);
  ASSERT_EQ(run->result, 0);
  expectSameEntries(raw, run->entries, run->block.data(), run->packedSize);
}

TEST(ActionsCabinetPacker, PackedEntriesReadAsTheCabinetWhateverTheStripesOrder) {
  const std::vector<Entry> entries = sampleEntries(60, 700);
  const Bytes cabinet = cabinetOf(entries);
  const std::vector<Listed> raw = rawListing(cabinet);
  const StripeCase cases[] = {
      {"one stripe", cabinet.size(), {}},
      {"stripes in order, entries across them", 1000, {}},
      {"stripes backwards", 4096, {100, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"a middle stripe first", 3000, {5, 0, 1, 2}},
      {"stripes smaller than a header", 97, {}},
  };
  for (const StripeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Packed run;
    ASSERT_NO_FATAL_FAILURE(packAndCheck(cabinet, raw, c, &run));
    // Each header lost the room its fields did not use.
    EXPECT_LT(run.packedSize,
              static_cast<int64_t>(cabinet.size()) - static_cast<int64_t>(raw.size()) * 200);
  }
}

TEST(ActionsCabinetPacker, LargeEntriesKeepTheirBytesWhereTheyLandAndReadAsTheCabinet) {
  // Every fourth entry holds 200 000 bytes: far more than the room its move would win.
  std::vector<Entry> entries = sampleEntries(40, 700);
  for (size_t i = 1; i < entries.size(); i += 4) {
    entries[i].stored.resize(200000);
    for (size_t k = 0; k < entries[i].stored.size(); ++k)
      entries[i].stored[k] = static_cast<unsigned char>(i * 3 + k / 7);
  }
  const Bytes cabinet = cabinetOf(entries);
  const std::vector<Listed> raw = rawListing(cabinet);
  std::vector<int64_t> storedAt;  // where the cabinet holds each entry's stored bytes
  for (size_t i = 0, at = 0; i < raw.size(); ++i) {
    storedAt.push_back(static_cast<int64_t>(at + CabinetFileHeader::kSize));
    at += CabinetFileHeader::kSize + raw[i].stored.size();
  }
  const StripeCase cases[] = {
      {"one stripe", cabinet.size(), {}},
      {"stripes in order", 4096, {}},
      {"stripes backwards", 65536, {100, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
  };
  for (const StripeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Packed run;
    ASSERT_NO_FATAL_FAILURE(packAndCheck(cabinet, raw, c, &run));
    for (size_t i = 1; i < entries.size(); i += 4) {
      const CabinetEntry entry = run.entries.at(static_cast<int>(i));
      EXPECT_EQ(entry.headerOffset() + entry.headerSize(), storedAt[i]) << "entry " << i;
    }
    // The small entries after the last large one still moved down.
    const int last = run.entries.count() - 1;
    EXPECT_LT(run.entries.at(last).headerOffset(), storedAt.back() - CabinetFileHeader::kSize);
  }
}

TEST(ActionsCabinetPacker, UnitsGivenBackOnTheWayCostNoEntryItsBytes) {
  // Some 24 MiB of cabinet in 256 KiB stripes: many 2 MiB units go back while packing.
  const std::vector<Entry> entries = sampleEntries(6000, 4000);
  const Bytes cabinet = cabinetOf(entries);
  Packed run;
  runPacker(cabinet, 256 << 10, {}, &run);
  ASSERT_EQ(run.result, 0);
  expectSameEntries(rawListing(cabinet), run.entries, run.block.data(), run.packedSize);
}

TEST(ActionsCabinetPacker, TheWalkStopsWithTheListingsCodes) {
  const std::vector<Entry> entries = sampleEntries(4, 100);
  Bytes goodCabinet = cabinetOf(entries);
  Bytes badTag = goodCabinet;
  // The third entry's tag is neither the file's nor the end's.
  const size_t third =
      2 * CabinetFileHeader::kSize + entries[0].stored.size() + entries[1].stored.size();
  badTag[third] ^= 0x55;
  Bytes noEnd = goodCabinet;
  noEnd.resize(noEnd.size() - CabinetFileHeader::kSize);
  Bytes cutData = goodCabinet;
  cutData.resize(third + CabinetFileHeader::kSize + 10);
  Bytes cutTag = goodCabinet;
  cutTag.resize(goodCabinet.size() - CabinetFileHeader::kSize + 2);
  struct Case {
    const char* what;
    const Bytes* cabinet;
    int result;
    int listed;
  };
  const Case cases[] = {
      {"whole", &goodCabinet, 0, 4},
      {"a header of another tag", &badTag, kPayloadBadTag, 2},
      {"no end header", &noEnd, kPayloadNoEnd, 4},
      {"stored bytes past the end", &cutData, kPayloadNoEnd, 2},
      {"half a tag at the end", &cutTag, kPayloadNoEnd, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Packed run;
    runPacker(*c.cabinet, 150, {}, &run);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.entries.count(), c.listed);
  }
}

}  // namespace
