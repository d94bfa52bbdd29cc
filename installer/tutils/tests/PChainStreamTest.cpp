/*
 * Joins several streams into one and checks that reads, seeks and errors behave as for a single
 * stream. The fixture chains three memory buffers holding the letters a to k, so that each
 * position maps to a known letter. The last test chains files instead and follows an open error
 * through the chain.
 */
#include <gtest/gtest.h>

#include <string>

#include "MachineFixture.h"
#include "tutils/PBufStream.h"
#include "tutils/PChainStream.h"
#include "tutils/PFileStream.h"

namespace {

class TUtilsChainStream : public tutils_test::MachineTest {
 protected:
  char a_[4] = {'a', 'b', 'c', 'd'};
  char b_[2] = {'e', 'f'};
  char c_[5] = {'g', 'h', 'i', 'j', 'k'};
  // The chain is declared after its streams and so is destroyed before them; it is given their
  // addresses.
  PBufStream sa_, sb_, sc_;
  PChainStream chain_;

  void SetUp() override {
    sa_.attach(a_, 4);
    sb_.attach(b_, 2);
    sc_.attach(c_, 5);
    chain_.addStream(&sa_);
    chain_.addStream(&sb_);
    chain_.addStream(&sc_);
  }
  // Reads up to n bytes and cuts the text to the count reported. A short read must still return 0,
  // so the end shows in the length and not in the status.
  std::string read(uint32_t n) {
    std::string out(n, '\0');
    uint32_t got = 0;
    EXPECT_EQ(chain_.read(&out[0], n, &got), 0);
    out.resize(got);
    return out;
  }
};

TEST_F(TUtilsChainStream, ReadsPastTheFirstStream) {
  EXPECT_EQ(chain_.open(), 0);
  EXPECT_EQ(chain_.isOpen(), 1);
  EXPECT_EQ(sa_.isOpen(), 1);
  EXPECT_EQ(chain_.size(), 11);
  EXPECT_EQ(read(3), "abc");
  EXPECT_EQ(read(4), "defg");  // across three streams
  EXPECT_EQ(read(100), "hijk");
  EXPECT_TRUE(chain_.atEnd());
  EXPECT_EQ(read(5), "");

  // The buffers cover positions 0-3, 4-5 and 6-10, so position 5 is the second byte of the second
  // one.
  EXPECT_EQ(chain_.seek(5), 0);
  EXPECT_EQ(read(1), "f");
  EXPECT_EQ(chain_.seek(0), 0);
  EXPECT_EQ(read(11), "abcdefghijk");
  EXPECT_EQ(chain_.close(), 0);
  EXPECT_EQ(chain_.isOpen(), 0);
  EXPECT_EQ(sc_.isOpen(), 0);
}

TEST_F(TUtilsChainStream, PositionsAndWrites) {
  // The target is size - 1 - offset: 0 gives 10 and 11 gives -1, which is still accepted, while 12
  // would give -2 and is refused.
  EXPECT_EQ(chain_.seekFromEnd(0), 0);
  EXPECT_EQ(chain_.tell(), 10);  // on the last byte
  EXPECT_EQ(read(5), "k");
  EXPECT_EQ(chain_.seekFromEnd(11), 0);
  EXPECT_EQ(chain_.tell(), -1);
  EXPECT_EQ(read(5), "");  // a negative position matches no stream
  EXPECT_EQ(chain_.seekFromEnd(12), -1);
  EXPECT_EQ(chain_.seekFromEnd(-1), -1);
  EXPECT_EQ(chain_.seek(3), 0);
  // 3 - 10 would be negative, so the position stops at 0.
  EXPECT_EQ(chain_.seekBy(-10), 0);
  EXPECT_EQ(chain_.tell(), 0);
  EXPECT_EQ(chain_.seekBy(INT64_MAX), 0);
  // The sum stops at INT64_MAX instead of overflowing. A position far past the 11 bytes is
  // accepted.
  EXPECT_EQ(chain_.seekBy(INT64_MAX), 0);
  EXPECT_EQ(chain_.tell(), INT64_MAX);
  // The start value 7 shows that write sets the count to 0 itself: it reports success but stores
  // nothing.
  uint32_t n = 7;
  EXPECT_EQ(chain_.write("xy", 2, &n), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(chain_.writeText("xy"), 0);
  EXPECT_EQ(a_[0], 'a');
}

TEST_F(TUtilsChainStream, FilesJoinAndErrorsPassThrough) {
  put("C:\\one.bin", "12345");
  put("C:\\two.bin", "67");
  PFileStream one, two, missing;
  one.setFile("C:\\one.bin", PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ, 0);
  two.setFile("C:\\two.bin", PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ, 0);
  missing.setFile("C:\\missing.bin", PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ, 0);
  PChainStream files;
  files.addStream(&one);
  files.addStream(&two);
  ASSERT_EQ(files.open(), 0);
  std::string out(10, '\0');
  uint32_t got = 0;
  EXPECT_EQ(files.read(&out[0], 10, &got), 0);
  EXPECT_EQ(out.substr(0, got), "1234567");
  EXPECT_EQ(files.close(), 0);

  PChainStream broken;
  broken.addStream(&missing);
  broken.addStream(&sa_);
  EXPECT_EQ(broken.open(), 2);  // the streams open from the last: sa_ opened, then the error
  EXPECT_EQ(broken.isOpen(), 0);
  // A failed open does not undo the earlier one: sa_ stays open while the chain reports that it is
  // closed.
  EXPECT_EQ(sa_.isOpen(), 1);
}

}  // namespace
