// The simulated full disk: writes through the platform layer stop at the limit with ENOSPC, and a
// stream opened under the limit still knows its file.
#include "plat/DiskSpace.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"
#include "plat/StreamFile.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct ScopedDiskSpace {
  explicit ScopedDiskSpace(int64_t bytes) { plat::setSimulatedDiskSpace(bytes); }
  ~ScopedDiskSpace() { plat::setSimulatedDiskSpace(-1); }
};

// Writes the bytes with the mode (on an unbuffered stream when told) and closes: true when every
// step reported success.
bool writeFile(const std::string& path, const char* mode, const std::string& bytes,
               bool unbuffered = false) {
  plat::FileHandle out(plat::openFile(path, mode));
  if (!out) return false;
  if (unbuffered) std::setvbuf(out.get(), nullptr, _IONBF, 0);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size() &&
                       std::fflush(out.get()) == 0;
  return out.close() && written;
}

TEST(PlatDiskSpace, WritesStopAtTheLimitWithDiskFull) {
  plat::testing::ScopedMachineRoot root;
  const std::string source = "C:\\data\\source.bin";
  ASSERT_TRUE(plat::createDirectory("C:\\data"));
  ASSERT_TRUE(writeFile(source, "wb", std::string(100, 'a')));

  // An unbuffered stream hands each write to the file at once: the failed one must show in
  // fwrite's count, not only in the stream's error flag.
  struct Case {
    const char* name;
    const char* mode;
    bool unbuffered;
  } cases[] = {{"binary stream", "wb", false},
               {"text stream", "wt", false},
               {"unbuffered binary stream", "w+b", true},
               {"unbuffered text stream", "w+t", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("C:\\data\\") + c.name;
    ScopedDiskSpace full(10);
    errno = 0;
    EXPECT_FALSE(writeFile(path, c.mode, std::string(40, 'b'), c.unbuffered));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(plat::fileSize(path), 10);  // what fitted
    EXPECT_EQ(plat::simulatedDiskSpace(), 0);
  }

  {
    ScopedDiskSpace full(50);
    EXPECT_FALSE(plat::copyFile(source, "C:\\data\\copy.bin"));
    EXPECT_EQ(plat::lastError(), plat::ERROR_DISK_FULL);
  }
  {
    ScopedDiskSpace full(0);
    plat::HKEY key = nullptr;
    EXPECT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Full", plat::KEY_WRITE, &key,
                                 nullptr),
              plat::ERROR_DISK_FULL);
  }
  // Without the limit everything fits again, and a stream opened under a limit knows its file.
  EXPECT_TRUE(plat::copyFile(source, "C:\\data\\copy.bin"));
  ScopedDiskSpace roomy(1000);
  plat::FileHandle stream(plat::openFile("C:\\data\\sized.bin", "w+b"));
  ASSERT_TRUE(stream);
  ASSERT_EQ(std::fwrite("12345", 1, 5, stream.get()), 5u);
  EXPECT_EQ(plat::streamFileSize(stream.get()), 5);
  EXPECT_TRUE(plat::truncateFileHere(stream.get()));
  std::rewind(stream.get());
  char back[6] = {};
  EXPECT_EQ(std::fread(back, 1, 5, stream.get()), 5u);
  EXPECT_STREQ(back, "12345");
}

}  // namespace
