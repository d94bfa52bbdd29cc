// Base64 of the preview pictures: the RFC 4648 test vectors, and random bytes of every length
// class against the system's base64 program.
#include "bridge/Base64Encode.h"
#include "plat/Process.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

namespace {

using TarnCef::base64Encode;

std::string encode(const std::string& bytes) { return base64Encode(bytes.data(), bytes.size()); }

TEST(BridgeBase64EncodeTest, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [in, out] : vectors) EXPECT_EQ(encode(in), out) << '"' << in << '"';
}

TEST(BridgeBase64EncodeTest, RandomBytesMatchTheSystemTool) {
  plat::testing::ScopedTempFolder folder("base64");
  std::mt19937 random(20240611);
  // Lengths of each remainder class, the last one long enough to need many groups and every byte.
  for (size_t length : {1u, 2u, 3u, 255u, 256u, 257u, 70001u}) {
    std::string bytes(length, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    const std::string path = folder.file("bytes-" + std::to_string(length));
    std::ofstream(path, std::ios::binary) << bytes;
    plat::SpawnOptions options;
    options.captureOutput = true;
    plat::ChildProcess tool;
    ASSERT_TRUE(plat::spawnProcess({"/usr/bin/base64", "-w0", path}, options, tool));
    int exitCode = -1;
    ASSERT_TRUE(plat::waitProcess(tool, 60000, &exitCode));
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(encode(bytes), tool.output()) << length << " bytes";
  }
}

}  // namespace
