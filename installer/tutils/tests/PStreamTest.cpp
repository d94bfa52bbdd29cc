/*
 * Checks the buffer and file streams and the copyFrom loop that moves bytes between streams. The
 * buffer tests need no files, while the file tests run on the fixture, whose put, get and host
 * reach the same files from outside the stream. The two kinds differ in their conventions: the
 * buffer stream reports failure as -1 and the file stream as a platform error code, and
 * seekFromEnd counts differently in each.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MachineFixture.h"
#include "ToolRun.h"
#include "plat/Errors.h"
#include "tutils/PBufStream.h"
#include "tutils/PFileStream.h"

using tutils_test::MachineTest;

namespace {

class TUtilsStreams : public MachineTest {};

// A stream that takes at most `limit` bytes per write and reports success.
class ShortWriteStream : public PBufStream {
 public:
  // The buffer is far larger than what the test copies, so only the limit can cut a write short.
  explicit ShortWriteStream(uint32_t limit) : limit_(limit) { allocate(1 << 20); }
  // The base class stores the clipped count in `written` and still returns success, so a caller
  // notices the loss only by comparing counts.
  int write(const void* bytes, uint32_t count, uint32_t* written) override {
    return PBufStream::write(bytes, count < limit_ ? count : limit_, written);
  }

 private:
  uint32_t limit_;
};

}  // namespace

TEST(TUtilsBufStream, SeekConventions) {
  PBufStream s;
  s.allocate(10);
  EXPECT_EQ(s.seek(10), 0);
  EXPECT_TRUE(s.atEnd());
  EXPECT_EQ(s.seek(11), -1);
  EXPECT_EQ(s.seek(-1), -1);
  // The target is size - 1 - distance: 10 - 1 - 9 gives 0, and a distance of 10 gives -1, which is
  // refused.
  EXPECT_EQ(s.seekFromEnd(0), 0);
  EXPECT_EQ(s.tell(), 9);  // on the last byte
  EXPECT_EQ(s.seekFromEnd(9), 0);
  EXPECT_EQ(s.tell(), 0);
  EXPECT_EQ(s.seekFromEnd(10), -1);  // would lie before the start
  EXPECT_EQ(s.seekFromEnd(-1), -1);
  EXPECT_EQ(s.seek(5), 0);
  EXPECT_EQ(s.seekBy(-2), 0);
  EXPECT_EQ(s.tell(), 3);
  EXPECT_EQ(s.seekBy(-4), -1);
  EXPECT_EQ(s.truncate(), -1);

  PBufStream empty;
  // With size 0 there is no last byte to stand on, so even distance 0 fails.
  EXPECT_EQ(empty.seekFromEnd(0), -1);
  EXPECT_TRUE(empty.atEnd());
}

TEST(TUtilsBufStream, ReadWriteNeverGrowAndAttachDoesNotOwn) {
  PBufStream s;
  s.allocate(10);
  s.seek(5);
  char data[20];
  std::memset(data, 'x', sizeof data);
  // Starts at a value no call here yields, so the check below shows that write stored the count.
  uint32_t n = 99;
  EXPECT_EQ(s.write(data, 20, &n), 0);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(s.size(), 10);
  EXPECT_EQ(s.read(data, 4, &n), 0);
  EXPECT_EQ(n, 0u);

  char mine[] = "hello world";
  // Replaces the allocated buffer with five bytes of a longer array, so the read below must stop
  // at the attached size and not at the terminator.
  EXPECT_EQ(s.attach(mine, 5), 0);
  EXPECT_EQ(s.open(), 0);
  EXPECT_EQ(s.isOpen(), 1);
  char out[8] = {};
  EXPECT_EQ(s.read(out, 8, &n), 0);
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(out, "hello");
  EXPECT_EQ(s.open(), 0);  // a second open rewinds
  EXPECT_EQ(s.tell(), 0);
  // Opens are counted, so two closes are needed to get back to 0.
  EXPECT_EQ(s.isOpen(), 2);
  s.close();
  s.close();
  EXPECT_EQ(s.isOpen(), 0);
}  // the attached buffer is not freed (ASan would report it)

TEST(TUtilsBufStream, ShortStrings) {
  PBufStream s;
  s.allocate(64);
  uint32_t count = 0;
  // The length 4 covers the terminator of "abc". With the two length bytes in front, low byte
  // first, the record takes 6 bytes.
  EXPECT_EQ(s.writeShortString("abc", 4, &count), 0);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(s.writeShortString("", 0, &count), 0);
  EXPECT_EQ(count, 2u);
  // Stored without its terminator. The record starts at offset 8, after records of 6 and 2 bytes.
  EXPECT_EQ(s.writeShortString("0123456789", 10, &count), 0);
  EXPECT_EQ(std::memcmp(s.buffer(),
                        "\x04\x00"
                        "abc\0"
                        "\x00\x00"
                        "\x0A\x00",
                        10),
            0);

  s.seek(0);
  // readShortString is given no bound, so the buffer has room for the largest length 16 bits can
  // hold.
  char buf[65535];
  std::memset(buf, '#', 16);
  uint16_t len = 77;
  EXPECT_EQ(s.readShortString(buf, &len, &count), 0);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(count, 6u);
  EXPECT_STREQ(buf, "abc");
  std::memset(buf, '#', 16);
  EXPECT_EQ(s.readShortString(buf, &len, &count), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(count, 2u);
  // A zero length writes no terminator either, so a caller must look at the length before using
  // the buffer as a string.
  EXPECT_EQ(buf[0], '#');  // untouched

  uint16_t bound = 10;  // the stored length equals the bound
  // The bound goes in as the room in the buffer and must exceed the stored length: 10 is refused
  // for 10 bytes and 11 is accepted.
  EXPECT_EQ(s.readShortStringMax(buf, &bound, &count), -1);
  EXPECT_EQ(s.tell(), 10);  // after the two length bytes
  EXPECT_EQ(bound, 10);

  s.seek(8);
  bound = 11;
  EXPECT_EQ(s.readShortStringMax(buf, &bound, &count), 0);
  EXPECT_EQ(bound, 10);
  // The stored bytes have no terminator and buf[10] was filled with '#', so the reader must have
  // added the terminator itself.
  EXPECT_STREQ(buf, "0123456789");

  s.seek(63);
  EXPECT_EQ(s.readShortString(buf, &len, &count), -1);  // one byte left
}

TEST(TUtilsBufStream, CopyFromStopsAtAShortSourceAndFailsOnAShortWrite) {
  std::string text(1000, 'z');
  PBufStream src;
  src.attach(&text[0], 1000);
  PBufStream dst;
  dst.allocate(5000);
  int64_t r = -1, w = -1;
  // Asks for 3000 bytes in chunks of 256. The source ends after 1000, which counts as success, so
  // the caller learns of the shortfall from the totals.
  EXPECT_EQ(dst.copyFrom(&src, 3000, &r, &w, 256), 0);
  EXPECT_EQ(r, 1000);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(dst.copyFrom(&src, 0, &r, &w, 0), 0);
  EXPECT_EQ(r, 0);

  src.seek(0);
  ShortWriteStream shortDst(100);
  // The first chunk reads 256 bytes and only 100 are taken, so the copy stops there. The read
  // total counts the whole chunk, which leaves the source 156 bytes ahead of the target.
  EXPECT_EQ(shortDst.copyFrom(&src, 1000, &r, &w, 256), -1);
  EXPECT_EQ(r, 256);
  EXPECT_EQ(w, 100);
}

TEST_F(TUtilsStreams, FileCreationFlagsAndErrors) {
  PFileStream s;
  EXPECT_EQ(s.openFile("C:\\new.bin", PFileStream::GENERIC_READ | PFileStream::GENERIC_WRITE,
                       PFileStream::FILE_SHARE_READ, 2),
            0);  // open always creates a missing file
  EXPECT_TRUE(hostExists("C:\\new.bin"));
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(s.close(), static_cast<int>(plat::ERROR_INVALID_HANDLE));

  EXPECT_EQ(
      s.openFile("C:\\missing.bin", PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ, 0),
      static_cast<int>(plat::ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(s.isOpen(), 0);
  EXPECT_EQ(s.openFile("C:\\no\\dir.bin", PFileStream::GENERIC_READ, 0, 0),
            static_cast<int>(plat::ERROR_PATH_NOT_FOUND));
  // Takes a name and works while the stream itself is closed.
  EXPECT_EQ(s.fileSize("C:\\missing.bin"), -1);
  put("C:\\five", "12345");
  EXPECT_EQ(s.fileSize("C:\\five"), 5);
}

TEST_F(TUtilsStreams, FileSeekConventionsAndTruncate) {
  PFileStream s;
  ASSERT_EQ(s.openForWrite("C:\\s.bin", 0), 0);
  uint32_t n = 0;
  EXPECT_EQ(s.write("0123456789", 10, &n), 0);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(s.size(), 10);
  EXPECT_EQ(s.seekFromEnd(0), 0);
  EXPECT_EQ(s.tell(), 10);  // at the end, unlike a memory stream
  EXPECT_TRUE(s.atEnd());
  // The offset is added to the end, so going back takes a negative number: 10 - 3 gives 7. The
  // buffer stream takes a positive distance.
  EXPECT_EQ(s.seekFromEnd(-3), 0);
  EXPECT_EQ(s.tell(), 7);
  char c[4] = {};
  EXPECT_EQ(s.read(c, 3, &n), 0);
  EXPECT_STREQ(c, "789");
  EXPECT_EQ(s.seekBy(-5), 0);
  EXPECT_EQ(s.tell(), 5);
  EXPECT_EQ(s.seek(-1), 131);  // before the start of the file
  EXPECT_EQ(s.seek(20), 0);    // beyond the end is allowed
  // A read that starts past the end succeeds with no bytes, so the count has to be checked.
  EXPECT_EQ(s.read(c, 3, &n), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(s.seek(4), 0);
  // Cuts the file at the current position, so the seek to 4 decides that "0123" remains.
  EXPECT_EQ(s.truncate(), 0);
  EXPECT_EQ(s.size(), 4);
  EXPECT_EQ(s.flush(), 0);
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(get("C:\\s.bin"), "0123");
}

TEST_F(TUtilsStreams, OpenForWriteAppendsOrEmpties) {
  put("C:\\log.txt", "old;");
  PFileStream s;
  ASSERT_EQ(s.openForWrite("C:\\log.txt", 1), 0);
  s.writeText("more");
  s.close();
  EXPECT_EQ(get("C:\\log.txt"), "old;more");
  ASSERT_EQ(s.openForWrite(nullptr, 8), 0);  // the stored name, emptied, written through
  s.writeText("new");
  s.close();
  EXPECT_EQ(get("C:\\log.txt"), "new");
  EXPECT_STREQ(s.name(), "C:\\log.txt");
  EXPECT_NE(s.openForWrite("C:\\no\\such\\log.txt", 0), 0);
  EXPECT_EQ(s.isOpen(), 0);
}

TEST_F(TUtilsStreams, ReadOnlyOpenOfAFileWithoutWriteAccessSucceedsAndWriteFails) {
  put("C:\\r.bin", "data");
  PFileStream s;
  ASSERT_EQ(s.openFile("C:\\r.bin", PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ, 0), 0);
  uint32_t n = 0;
  // The failed write stores a count of 0 and leaves the stream usable: the read below still gets
  // all four bytes.
  EXPECT_NE(s.write("x", 1, &n), 0);
  EXPECT_EQ(n, 0u);
  char buf[8] = {};
  EXPECT_EQ(s.read(buf, 8, &n), 0);
  EXPECT_EQ(n, 4u);
}

TEST_F(TUtilsStreams, CopyOfTwoHundredMegabytesIsByteIdentical) {
  const size_t size = 200u * 1024 * 1024;
  {
    // The fixed seed gives the same file on each run, and random content lets the comparison catch
    // a chunk that was repeated, dropped or misplaced.
    std::mt19937 rng(7);
    std::string chunk(1 << 20, '\0');
    PFileStream w;
    ASSERT_EQ(w.openForWrite("C:\\big.src", 0), 0);
    for (size_t done = 0; done < size; done += chunk.size()) {
      for (size_t i = 0; i < chunk.size(); i += 4) {
        uint32_t v = rng();
        std::memcpy(&chunk[i], &v, 4);
      }
      uint32_t n = 0;
      ASSERT_EQ(w.write(chunk.data(), static_cast<uint32_t>(chunk.size()), &n), 0);
    }
    w.close();
  }
  PFileStream src, dst;
  ASSERT_EQ(src.openFile("C:\\big.src", PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ, 0),
            0);
  ASSERT_EQ(dst.openFile("C:\\big.dst", PFileStream::GENERIC_WRITE, 0, 3), 0);
  int64_t r = 0, w = 0;
  EXPECT_EQ(dst.copyFrom(&src, static_cast<int64_t>(size), &r, &w, 32768), 0);
  EXPECT_EQ(r, static_cast<int64_t>(size));
  EXPECT_EQ(w, static_cast<int64_t>(size));
  // Both files are closed before the outside tool compares them.
  src.close();
  dst.close();
  int status = -1;
  tutils_test::runTool("cmp '" + host("C:\\big.src") + "' '" + host("C:\\big.dst") + "'", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(TUtilsStreams, CopyIntoAFullDiskFails) {
  put("C:\\src.bin", std::string(100000, 'a'));
  PFileStream src, dst;
  ASSERT_EQ(src.openFile("C:\\src.bin", PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ, 0),
            0);
  // On Linux, /dev/full accepts an open and fails each write for lack of space, so the error comes
  // from the copy and not from opening.
  ASSERT_EQ(dst.openFile("Z:\\dev\\full", PFileStream::GENERIC_WRITE, 0, 0), 0);
  int64_t r = 0, w = 0;
  EXPECT_EQ(dst.copyFrom(&src, 100000, &r, &w, 0), static_cast<int>(plat::ERROR_DISK_FULL));
  // The chunk that could not be written had already been counted as read.
  EXPECT_LT(w, r);
}
