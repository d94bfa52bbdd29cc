/*
 * Checks the MD5 code against the digests listed in RFC 1321, against itself when the input
 * arrives in pieces, and against the md5sum tool on random data.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "ToolRun.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/MD5.h"

using namespace TUtils;

namespace {

// Gives lowercase digits, as in the RFC table and the md5sum output, so digests can be compared as
// strings. The small buffer holds two digits and the terminator.
std::string hex(const unsigned char d[16]) {
  std::string s;
  char b[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(b, sizeof b, "%02x", d[i]);
    s += b;
  }
  return s;
}

std::string md5Hex(const std::string& bytes) {
  unsigned char d[16];
  md5Digest(bytes.data(), static_cast<uint32_t>(bytes.size()), d);
  return hex(d);
}

}  // namespace

TEST(TUtilsMD5, Rfc1321TestSuite) {
  const struct {
    const char* in;
    const char* digest;
  } suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : suite) EXPECT_EQ(md5Hex(c.in), c.digest) << c.in;
}

TEST(TUtilsMD5, PiecewiseUpdatesEqualOneCall) {
  std::mt19937 rng(3);
  std::string data(10000, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  std::string whole = md5Hex(data);
  // MD5 works on blocks of 64 bytes, so the steps lie around that size to leave partly filled
  // blocks between calls.
  for (size_t step : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 127u, 4096u}) {
    MD5 ctx;
    md5Init(&ctx);
    // The last piece is shorter when the step does not divide 10000: with 4096 it has 1808 bytes.
    for (size_t i = 0; i < data.size(); i += step)
      md5Update(&ctx, data.data() + i, static_cast<uint32_t>(std::min(step, data.size() - i)));
    unsigned char d[16];
    md5Final(d, &ctx);
    EXPECT_EQ(hex(d), whole) << step;
  }
}

TEST(TUtilsMD5, RandomFilesEqualMd5sum) {
  if (!tutils_test::haveTool("md5sum")) GTEST_SKIP() << "md5sum missing";
  plat::testing::ScopedTempFolder dir("tutils-md5");
  std::mt19937 rng(11);
  // Padding needs one byte and an 8-byte length, so 55 bytes still fit one block (55 + 1 + 8 =
  // 64), while 56 need a second.
  for (size_t size : {0u, 1u, 55u, 56u, 64u, 1000u, 65536u, 3000001u}) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    std::string path = tutils_test::writeFile(dir.file("r" + std::to_string(size)), data);
    std::string out = tutils_test::runTool("md5sum '" + path + "'");
    // The tool prints the 32 digits first and then the file name, which is cut off.
    EXPECT_EQ(md5Hex(data), out.substr(0, 32)) << size;
  }
}
