/*
 * Tests file mappings and the views on them: which offsets, lengths and protections are accepted,
 * which error each refusal leaves, when writes reach the file, and how pages are given back. The
 * order is the same throughout: put writes a file, FileMapping opens it and creates a mapping with
 * a protection, and MappedView maps a range of that. File contents come from pattern, so a view
 * can be compared byte by byte with what was written, while get reads the file back through
 * ordinary I/O. Memory use is read from /proc/self/smaps.
 */
#include "plat/MappedFile.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class PlatMappedFileTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  const std::string path = "C:\\data.bin";

  // A file of n bytes whose byte i is (i * 7 + i / 251) & 0xFF.
  static std::string pattern(size_t n) {
    std::string s(n, '\0');
    // i * 7 alone repeats every 256 bytes, so all pages would look alike and a wrong offset would
    // go unseen. The i / 251 term shifts them: byte 0 is 0, byte 4096 is 16 and byte 65536 is 5.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }
  void put(const std::string& bytes) {
    FILE* f = plat::openFile(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    ASSERT_EQ(std::fclose(f), 0);
  }
  // A file that cannot be opened gives an empty string.
  std::string get() {
    FILE* f = plat::openFile(path, "rb");
    std::string out;
    char buf[4096];
    size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    if (f) std::fclose(f);
    return out;
  }
};

TEST_F(PlatMappedFileTest, GranularityIsTheWindowsOneOrAPageMultiple) {
  uint64_t g = plat::allocationGranularity();
  EXPECT_GE(g, 65536u);
  EXPECT_EQ(g % 4096, 0u);
}

TEST_F(PlatMappedFileTest, ViewsReadTheFileAtAlignedOffsetsOnly) {
  const uint64_t g = plat::allocationGranularity();
  // Two whole granules and a tail of 1000 bytes, so that both g and 2 * g are valid offsets and
  // the second leaves a short rest.
  std::string bytes = pattern(static_cast<size_t>(2 * g + 1000));
  put(bytes);
  plat::FileMapping m;
  ASSERT_TRUE(m.openFile(path, false));
  ASSERT_TRUE(m.createMapping(plat::FileMapping::Protection::CopyOnWrite));
  EXPECT_EQ(m.mappingSize(), bytes.size());

  plat::MappedView v;
  ASSERT_TRUE(v.map(m, g, 1500, false));
  EXPECT_EQ(std::string(v.data(), 1500), bytes.substr(static_cast<size_t>(g), 1500));

  // The view is still mapped from above; mapping it again replaces the old range.
  ASSERT_TRUE(v.map(m, 2 * g, 0, false));  // length 0: to the end of the mapping
  EXPECT_EQ(v.length(), 1000u);
  EXPECT_EQ(std::string(v.data(), 1000), bytes.substr(static_cast<size_t>(2 * g)));

  // The view outlives its mapping and file.
  m.closeMapping();
  m.closeFile();
  EXPECT_EQ(std::string(v.data(), 10), bytes.substr(static_cast<size_t>(2 * g), 10));
  EXPECT_TRUE(v.unmap());
  EXPECT_FALSE(v.mapped());
  // Unmapping a view that holds nothing counts as success.
  EXPECT_TRUE(v.unmap());
}

TEST_F(PlatMappedFileTest, RefusalsCarryTheWindowsErrors) {
  const uint64_t g = plat::allocationGranularity();
  plat::FileMapping m;
  plat::MappedView v;
  EXPECT_FALSE(m.openFile("C:\\missing.bin", false));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
  // The failed open left no file, so there is nothing to make a mapping from, and in turn nothing
  // for the view to map.
  EXPECT_FALSE(m.createMapping(plat::FileMapping::Protection::ReadOnly));
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_HANDLE);
  EXPECT_FALSE(v.map(m, 0, 1, false));
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_HANDLE);

  // An empty file can be opened but not mapped.
  put("");
  ASSERT_TRUE(m.openFile(path, false));
  EXPECT_FALSE(m.createMapping(plat::FileMapping::Protection::ReadOnly));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_INVALID);

  put(pattern(100));
  ASSERT_TRUE(m.openFile(path, false));
  // The file was opened without write access, which a read-write mapping needs.
  EXPECT_FALSE(m.createMapping(plat::FileMapping::Protection::ReadWrite));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  ASSERT_TRUE(m.createMapping(plat::FileMapping::Protection::ReadOnly));
  // Bytes 10 to 14 lie within the 100 mapped, so the offset, not a multiple of the granularity, is
  // the only fault.
  EXPECT_FALSE(v.map(m, 10, 5, false));
  EXPECT_EQ(plat::lastError(), plat::ERROR_MAPPED_ALIGNMENT);
  // One byte more than the mapping holds; a view is not cut short to fit.
  EXPECT_FALSE(v.map(m, 0, 101, false));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  // The offset is aligned this time, but lies beyond the end of the mapping.
  EXPECT_FALSE(v.map(m, g, 1, false));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  // Range and offset are fine; a writable view is what a read-only mapping refuses.
  EXPECT_FALSE(v.map(m, 0, 10, true));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(v.flush());
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_HANDLE);
}

TEST_F(PlatMappedFileTest, WritesReachTheFileOnlyThroughReadWriteMappings) {
  put(pattern(300));
  {
    // The file is opened for writing, so only the copy-on-write protection keeps the X out of it.
    // Byte 5 was 35, so a write that got through would show.
    plat::FileMapping m;
    ASSERT_TRUE(m.openFile(path, true));
    ASSERT_TRUE(m.createMapping(plat::FileMapping::Protection::CopyOnWrite));
    plat::MappedView v;
    ASSERT_TRUE(v.map(m, 0, 300, true));
    v.data()[5] = 'X';
    EXPECT_EQ(v.data()[5], 'X');
  }
  EXPECT_EQ(get(), pattern(300));  // copy-on-write pages stay private

  plat::FileMapping m;
  ASSERT_TRUE(m.openFile(path, true));
  ASSERT_TRUE(m.createMapping(plat::FileMapping::Protection::ReadWrite));
  plat::MappedView v;
  ASSERT_TRUE(v.map(m, 0, 0, true));
  v.data()[299] = 'Z';
  // The view stays mapped while get reads the file by the ordinary way.
  EXPECT_TRUE(v.flush());
  std::string expected = pattern(300);
  expected[299] = 'Z';
  EXPECT_EQ(get(), expected);
}

// The kilobytes of the view's mapping that the process holds (its "Rss" in /proc/self/smaps), or
// -1 when the mapping is not listed.
long residentKb(const plat::MappedView& view) {
  std::ifstream smaps("/proc/self/smaps");
  std::ostringstream start;
  // A mapping's first line in smaps starts with "start-end" in plain hex. The dash is part of the
  // match so that a longer address with the same first digits does not count.
  start << std::hex << reinterpret_cast<uintptr_t>(view.data()) << '-';
  std::string line;
  bool inView = false;
  while (std::getline(smaps, line)) {
    if (line.compare(0, start.str().size(), start.str()) == 0) inView = true;
    if (inView && line.compare(0, 4, "Rss:") == 0)
      return std::strtol(line.c_str() + 4, nullptr, 10);
  }
  return -1;
}

// A read-only view gives the pages of a range back and reads the file's bytes there again; the
// bytes of a page it shares with the rest of the view are never lost. Views whose pages hold
// writes are refused, and so is a range beyond the view.
TEST_F(PlatMappedFileTest, DiscardedPagesLeaveTheProcessAndReadTheFileAgain) {
  // 64 pages of 4096 bytes, 262144 in all.
  const std::string bytes = pattern(size_t(64) << 12);
  put(bytes);
  plat::FileMapping m;
  ASSERT_TRUE(m.openFile(path, true));
  ASSERT_TRUE(m.createMapping(plat::FileMapping::Protection::ReadOnly));
  plat::MappedView v;
  ASSERT_TRUE(v.map(m, 0, 0, false));
  EXPECT_EQ(std::string(v.data(), bytes.size()), bytes);  // every page touched
  EXPECT_GE(residentKb(v), 64 * 4);
  // From the middle of the first page to the end: the first page stays.
  EXPECT_TRUE(v.discard(100, bytes.size() - 100));
  // The range starts at byte 100 and is rounded up to the next page, so 63 pages go and one of 4
  // kB stays. This has to be measured before the next comparison, which reads every page in again.
  EXPECT_EQ(residentKb(v), 4);
  EXPECT_EQ(std::string(v.data(), bytes.size()), bytes);
  EXPECT_TRUE(v.discard(0, 0));

  // The range ends 10 bytes after the view.
  EXPECT_FALSE(v.discard(10, bytes.size()));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  plat::FileMapping copy;
  ASSERT_TRUE(copy.openFile(path, false));
  ASSERT_TRUE(copy.createMapping(plat::FileMapping::Protection::CopyOnWrite));
  plat::MappedView written;
  ASSERT_TRUE(written.map(copy, 0, 0, true));
  written.data()[5] = 'X';
  EXPECT_FALSE(written.discard(0, bytes.size()));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(written.data()[5], 'X');
  ASSERT_TRUE(m.createMapping(plat::FileMapping::Protection::ReadWrite));
  plat::MappedView shared;
  // This view is not writable itself; the protection of its mapping is enough for the refusal.
  ASSERT_TRUE(shared.map(m, 0, 0, false));
  EXPECT_FALSE(shared.discard(0, bytes.size()));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  plat::MappedView none;
  // Without a mapped range even an empty discard fails, unlike the one on v above.
  EXPECT_FALSE(none.discard(0, 0));
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_HANDLE);
}

}  // namespace
