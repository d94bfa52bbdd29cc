/*
 * Builds installer files in the fixture's folder, adds a checksum either with the writer or by
 * hand, and expects the checker to accept or refuse them. A checksum is a marker text followed by
 * 16 raw digest bytes. Scheme 1, "MD5SUM: ", covers everything before its marker, while scheme 2,
 * "v2sum: ", leaves out the first 5000 bytes. Hand-built files reach layouts that the writer does
 * not produce here, such as a wrong region or a cut digest.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "MachineFixture.h"
#include "plat/Env.h"
#include "plat/File.h"
#include "tutils/InstallerChecksum.h"
#include "tutils/MD5.h"

using tutils_test::MachineTest;
using namespace TUtils;

namespace {

class TUtilsSelfCheck : public MachineTest {
 protected:
  const char* exe = "C:\\installer.exe";

  // The fixed seed gives the same bytes on each run. 'M' and 'v' are the first letters of the two
  // markers, so replacing them rules out a chance match.
  static std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    // Keep the marker texts out of the random bytes.
    for (size_t i = 0; i < n; ++i)
      if (s[i] == 'M' || s[i] == 'v') s[i] = 'x';
    return s;
  }
  static std::string digestOf(const std::string& bytes) {
    unsigned char d[16];
    md5Digest(bytes.data(), static_cast<uint32_t>(bytes.size()), d);
    return std::string(reinterpret_cast<char*>(d), 16);
  }
  // Changes the lowest bit of one byte; a second call at the same offset restores the file.
  void flip(size_t offset) {
    std::string b = get(exe);
    b[offset] = static_cast<char>(b[offset] ^ 0x01);
    put(exe, b);
  }
};

}  // namespace

TEST_F(TUtilsSelfCheck, WriterAndCheckerAgreeAndOneFlippedByteIsRefused) {
  put(exe, randomBytes(60000, 1));
  ASSERT_EQ(writeInstallerChecksum(exe), 0);
  std::string b = get(exe);
  ASSERT_EQ(b.size(), 60000u + 7 + 16);
  EXPECT_EQ(b.substr(60000, 7), "v2sum: ");
  // The digest starts at 60000 + 7 and covers the 55000 bytes from offset 5000 up to the marker.
  EXPECT_EQ(b.substr(60007), digestOf(b.substr(5000, 55000)));
  EXPECT_TRUE(verifyInstallerChecksum(exe));

  flip(5000);  // the first checked byte
  EXPECT_FALSE(verifyInstallerChecksum(exe));
  flip(5000);
  EXPECT_TRUE(verifyInstallerChecksum(exe));
  flip(4999);  // before the checked region
  EXPECT_TRUE(verifyInstallerChecksum(exe));
  flip(60010);  // a digest byte
  EXPECT_FALSE(verifyInstallerChecksum(exe));
}

// The marker need not end the file, but it is searched for only near the end: 4000 bytes after the
// digest are accepted, 20000 are not.
TEST_F(TUtilsSelfCheck, TrailingBytesAfterTheDigest) {
  std::string body = randomBytes(30000, 2);
  std::string marked = body + "v2sum: " + digestOf(body.substr(5000));
  put(exe, marked + std::string(4000, 's'));
  EXPECT_TRUE(verifyInstallerChecksum(exe));
  put(exe, marked + std::string(20000, 's'));  // the marker lies outside the searched tail
  EXPECT_FALSE(verifyInstallerChecksum(exe));
}

TEST_F(TUtilsSelfCheck, SchemesAndMalformedFiles) {
  std::string body = randomBytes(9000, 3);
  put(exe, body + "MD5SUM: " + digestOf(body));
  EXPECT_TRUE(verifyInstallerChecksum(exe));
  // A later scheme 2 marker wins over an earlier scheme 1 marker.
  std::string both = body + "MD5SUM: " + digestOf(body);
  // The scheme 2 region includes the earlier marker and digest: 9000 + 8 + 16 bytes, less the
  // first 5000, leaves 4024 to hash.
  std::string v2 = both + "v2sum: " + digestOf(both.substr(5000));
  put(exe, v2);
  EXPECT_TRUE(verifyInstallerChecksum(exe));
  put(exe, both + "v2sum: " + digestOf(both));  // digest of the wrong region
  EXPECT_FALSE(verifyInstallerChecksum(exe));

  // One byte less than a scheme 1 marker and digest need, 8 + 16.
  put(exe, std::string(23, 'a'));
  EXPECT_FALSE(verifyInstallerChecksum(exe));
  put(exe, body + "MD5SUM: " + digestOf(body).substr(0, 15));
  EXPECT_FALSE(verifyInstallerChecksum(exe));
  put(exe, "MD5SUM: " + digestOf(""));  // hashed length 0
  EXPECT_FALSE(verifyInstallerChecksum(exe));
  std::string early = randomBytes(5000, 4);
  // The digest is correct for zero bytes, so the refusal comes from the empty region and not from
  // a mismatch.
  put(exe, early + "v2sum: " + digestOf("") + std::string(100, 'x'));  // marker at offset 5000
  EXPECT_FALSE(verifyInstallerChecksum(exe));

  std::string hexDigest;
  unsigned char d[16];
  md5Digest(body.data(), static_cast<uint32_t>(body.size()), d);
  for (unsigned char c : d) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", c);
    hexDigest += h;
  }
  // The digest as 32 hex characters is refused, since the checker compares 16 raw bytes.
  put(exe, body + "MD5SUM: " + hexDigest);
  EXPECT_FALSE(verifyInstallerChecksum(exe));
  EXPECT_FALSE(verifyInstallerChecksum("C:\\missing.exe"));
}

TEST_F(TUtilsSelfCheck, OldChecksummingWritesSchemeOne) {
  put(exe, randomBytes(7000, 5));
  plat::setEnv("OLD_CHECKSUMMING", "1");
  int rc = writeInstallerChecksum(exe);
  // Changed back before the assertion, because a failing ASSERT_EQ leaves the test at once and the
  // setting would reach later tests in this process.
  plat::setEnv("OLD_CHECKSUMMING", "");
  ASSERT_EQ(rc, 0);
  std::string b = get(exe);
  EXPECT_EQ(b.substr(7000, 8), "MD5SUM: ");
  EXPECT_TRUE(verifyInstallerChecksum(exe));
  EXPECT_NE(writeInstallerChecksum("C:\\missing.exe"), 0);
}

TEST_F(TUtilsSelfCheck, WriterReportsAFileThatCannotBeRead) {
  makeFolder("C:\\folder.exe");
  EXPECT_NE(writeInstallerChecksum("C:\\folder.exe"), 0);
}

// The size is above 2147483647, the largest signed 32-bit value, so offsets and lengths kept in
// such a type would fail here.
TEST_F(TUtilsSelfCheck, InstallersOfMoreThanTwoGigabytesAreChecked) {
  // A sparse file of 2.25 GiB: zeros with a few bytes of data near its start and end.
  const long long size = 2415919104LL;
  FILE* f = plat::openFile(exe, "wb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 6000, SEEK_SET);
  std::fputs("head", f);
  ASSERT_EQ(fseeko(f, size - 4, SEEK_SET), 0);
  std::fputs("tail", f);
  std::fclose(f);
  ASSERT_EQ(writeInstallerChecksum(exe), 0);
  EXPECT_TRUE(verifyInstallerChecksum(exe));
  // "r+b" keeps the content, where "wb" would empty the file. The write turns "tail" into "taXl",
  // a change that lies beyond the 2 GiB mark.
  FILE* g = plat::openFile(exe, "r+b");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(fseeko(g, size - 2, SEEK_SET), 0);
  std::fputc('X', g);
  std::fclose(g);
  EXPECT_FALSE(verifyInstallerChecksum(exe));
}
