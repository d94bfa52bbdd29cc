/*
 * Checks views of mapped files: PFileMapping opens the file and hands out PMMFileStream views,
 * which then act as streams of fixed length. Known byte patterns show whether a view starts at the
 * right place, even when its offset is not aligned. The tests release each view through the
 * mapping that made it. Failures to open and writes through to the file are covered as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "MachineFixture.h"
#include "ToolRun.h"
#include "plat/Errors.h"
#include "plat/MappedFile.h"
#include "tutils/PFileMapping.h"
#include "tutils/PFileStream.h"
#include "tutils/PMMFileStream.h"

namespace {

// Bytes whose value depends on the position, so that a shifted view shows.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  // Without i / 256 the bytes would repeat every 256 positions, and a view shifted by that much
  // would go unnoticed. With it, byte 0 is 0 and byte 256 is 1.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
  return s;
}

class TUtilsMappedStream : public tutils_test::MachineTest {};

TEST_F(TUtilsMappedStream, ViewOfOneHundredBytes) {
  put("C:\\hundred.bin", pattern(100));
  PFileMapping m;
  PMappingHandle h = m.open("C:\\hundred.bin", PFileStream::GENERIC_READ, 1);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h, kInvalidMapping);
  EXPECT_TRUE(m.isOpen());
  PMMFileStream* v = m.createView(0, 100);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->isOpen(), 1);
  EXPECT_EQ(v->open(), 0);
  EXPECT_EQ(v->size(), 100);

  char buf[16];
  uint32_t got = 7;
  EXPECT_EQ(v->seek(95), 0);
  // 95 + 10 passes 100. The view refuses the whole read instead of returning the 5 bytes that
  // remain.
  EXPECT_EQ(v->read(buf, 10, &got), -1);  // past the end: nothing moves
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(v->tell(), 95);
  EXPECT_EQ(v->read(buf, 5, &got), 0);
  EXPECT_EQ(std::string(buf, 5), pattern(100).substr(95));
  EXPECT_TRUE(v->atEnd());
  // Seeking reaches 0 to 99 only, although reading the last byte leaves the position at the end.
  EXPECT_EQ(v->seek(100), -1);
  // Counted from the size itself: 100 - 100 = 0, and 101 would fall before the start.
  EXPECT_EQ(v->seekFromEnd(100), 0);
  EXPECT_EQ(v->tell(), 0);
  EXPECT_EQ(v->seekFromEnd(101), -1);
  EXPECT_EQ(v->seekBy(99), 0);
  EXPECT_EQ(v->seekBy(1), -1);
  uint32_t written = 9;
  EXPECT_EQ(v->write("x", 1, &written), -1);  // a read-only view refuses writes
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(v->truncate(), -1);
  EXPECT_EQ(v->openForWrite("C:\\hundred.bin", 0), -1);
  EXPECT_EQ(v->fileSize("C:\\hundred.bin"), -1);

  // A closed view answers calls with -1 and counts as at its end, but closing it again succeeds.
  // It must still be given back with releaseView.
  EXPECT_EQ(v->close(), 0);
  EXPECT_EQ(v->isOpen(), 0);
  EXPECT_EQ(v->open(), -1);
  EXPECT_EQ(v->size(), -1);
  EXPECT_EQ(v->tell(), -1);
  EXPECT_TRUE(v->atEnd());
  EXPECT_EQ(v->read(buf, 1, &got), -1);
  EXPECT_EQ(v->flush(), -1);
  EXPECT_EQ(v->close(), 0);
  m.releaseView(v);
}

TEST_F(TUtilsMappedStream, UnalignedViewsReadWhatDdReads) {
  if (!tutils_test::haveTool("dd")) GTEST_SKIP() << "dd is not installed";
  const size_t g = static_cast<size_t>(plat::allocationGranularity());
  // The odd 777 bytes keep the end of the file off a granularity boundary.
  const size_t total = 3 * g + 777;
  put("C:\\big.bin", pattern(total));
  PFileMapping m;
  ASSERT_NE(m.open("C:\\big.bin", PFileStream::GENERIC_READ, 0), nullptr);
  // The cases include an offset inside a granule, a view that crosses a boundary, the last five
  // bytes of the file and an offset exactly on a boundary.
  struct {
    size_t offset, length;
  } views[] = {{12345, 4000}, {g - 3, 10}, {2 * g + 1, g}, {total - 5, 5}, {g, 1}};
  for (auto& c : views) {
    PMMFileStream* v = m.createView(static_cast<int64_t>(c.offset), static_cast<int64_t>(c.length));
    ASSERT_NE(v, nullptr) << c.offset;
    std::string got(c.length, '\0');
    uint32_t n = 0;
    EXPECT_EQ(v->read(&got[0], static_cast<uint32_t>(c.length), &n), 0);
    int status = -1;
    // With bs=1 both skip and count are in bytes, so dd gives an independent reading of the same
    // range.
    std::string expected = tutils_test::runTool(
        "dd if='" + host("C:\\big.bin") + "' bs=1 skip=" + std::to_string(c.offset) +
            " count=" + std::to_string(c.length) + " status=none",
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got, expected) << "offset " << c.offset;
    // The pointer must lead to the requested offset, not to an aligned address before it.
    EXPECT_EQ(std::string(v->data(), 1), expected.substr(0, 1));
    m.releaseView(v);
  }
  EXPECT_EQ(m.createView(static_cast<int64_t>(total - 5), 6), nullptr);  // beyond the file
  EXPECT_EQ(m.createView(-1, 6), nullptr);
  EXPECT_EQ(m.createView(0, -1), nullptr);
}

TEST_F(TUtilsMappedStream, WritableViewsReachTheFile) {
  put("C:\\w.bin", pattern(200));
  PFileMapping m;
  ASSERT_NE(m.open("C:\\w.bin", PFileStream::GENERIC_READ | PFileStream::GENERIC_WRITE, 0),
            nullptr);
  PMMFileStream* v = m.createView(150, 50);
  ASSERT_NE(v, nullptr);
  // Position 10 of a view that starts at 150 is byte 160 of the file, where the text is expected
  // below.
  EXPECT_EQ(v->seek(10), 0);
  uint32_t n = 0;
  EXPECT_EQ(v->write("HELLO", 5, &n), 0);
  EXPECT_EQ(n, 5u);
  // The position is now 50 - 2 = 48, so three more bytes would end at 51.
  EXPECT_EQ(v->seekFromEnd(2), 0);
  EXPECT_EQ(v->write("abc", 3, &n), -1);  // would pass the end of the view
  EXPECT_EQ(v->flush(), 0);
  // The view is released and the mapping closed before the file is read back by ordinary means.
  m.releaseView(v);
  m.close();
  std::string expected = pattern(200);
  expected.replace(160, 5, "HELLO");
  EXPECT_EQ(get("C:\\w.bin"), expected);
}

TEST_F(TUtilsMappedStream, OpeningFailures) {
  PFileMapping m;
  // A file that cannot be opened gives kInvalidMapping; a file that opens but cannot be mapped
  // gives a null pointer.
  EXPECT_EQ(m.open("C:\\missing.bin", PFileStream::GENERIC_READ, 0), kInvalidMapping);
  EXPECT_FALSE(m.isOpen());
  EXPECT_EQ(m.createView(0, 1), nullptr);
  put("C:\\empty.bin", "");
  EXPECT_EQ(m.open("C:\\empty.bin", PFileStream::GENERIC_READ, 0),
            nullptr);  // no mapping of nothing
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_INVALID);
  EXPECT_EQ(m.createView(0, 0), nullptr);
  put("C:\\data.bin", "data");
  // Write access alone is not enough for a mapping; the writable test above asks for read access
  // too.
  EXPECT_EQ(m.open("C:\\data.bin", PFileStream::GENERIC_WRITE, 0), nullptr);
  EXPECT_EQ(m.open(nullptr, PFileStream::GENERIC_READ, 0), kInvalidMapping);
  PMMFileStream unmapped;
  EXPECT_EQ(unmapped.mapView(nullptr, 0, 1, true), -1);
  EXPECT_EQ(unmapped.isOpen(), 0);
}

}  // namespace
