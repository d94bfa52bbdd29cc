/*
 * Checks when two paths count as the same file, by taking one file's identity and comparing it
 * after each change to the folder. The steps build on each other: later ones use the names that
 * earlier ones created, so their order matters.
 */
#include "plat/FileIdentity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "plat/File.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

void put(const std::string& path, const std::string& bytes) {
  FILE* f = plat::openFile(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// By default a symbolic link is identified as itself; with follow set, the file it points to is
// identified.
plat::FileIdentity identityOf(const std::string& path, bool follow = false) {
  plat::FileIdentity identity;
  EXPECT_TRUE(plat::fileIdentity(path, &identity, follow)) << path;
  return identity;
}

// What keeps a file's identity and what makes another file: the identity follows the file through
// a rename, an append and a hard link; a copy, a file made again at the place and a link not
// followed are other files.
TEST(PlatFileIdentity, AFileKeepsItsIdentityAndACopyOrANewFileHasAnother) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_TRUE(plat::createDirectory("C:\\Work"));
  put("C:\\Work\\a.log", "first\n");
  const plat::FileIdentity a = identityOf("C:\\Work\\a.log");
  EXPECT_TRUE(a.hasBirth);

  ASSERT_TRUE(plat::renameFile("C:\\Work\\a.log", "C:\\Work\\moved.log"));
  EXPECT_EQ(identityOf("C:\\Work\\moved.log"), a);
  FILE* f = plat::openFile("C:\\Work\\moved.log", "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("appended\n", f);
  std::fclose(f);
  EXPECT_EQ(identityOf("C:\\Work\\moved.log"), a);
  ASSERT_EQ(::link(plat::toHostPath("C:\\Work\\moved.log").c_str(),
                   plat::toHostPath("C:\\Work\\hard.log").c_str()),
            0);
  EXPECT_EQ(identityOf("C:\\Work\\hard.log"), a);

  ASSERT_TRUE(plat::copyFile("C:\\Work\\moved.log", "C:\\Work\\copy.log"));
  EXPECT_NE(identityOf("C:\\Work\\copy.log"), a);
  // Both names have to go, because the file lives on while a hard link remains. The "wb" open
  // below would also merely truncate a file still in place, which would keep its identity.
  ASSERT_TRUE(plat::removeFile("C:\\Work\\hard.log"));
  ASSERT_TRUE(plat::removeFile("C:\\Work\\moved.log"));
  // The bytes equal those of the removed file, so the differing identity cannot come from the
  // content.
  put("C:\\Work\\moved.log", "first\nappended\n");
  EXPECT_NE(identityOf("C:\\Work\\moved.log"), a);

  ASSERT_EQ(::symlink(plat::toHostPath("C:\\Work\\copy.log").c_str(),
                      plat::toHostPath("C:\\Work\\link.log").c_str()),
            0);
  EXPECT_NE(identityOf("C:\\Work\\link.log"), identityOf("C:\\Work\\copy.log"));
  EXPECT_EQ(identityOf("C:\\Work\\link.log", true), identityOf("C:\\Work\\copy.log"));

  // Filled with a known identity so that the final comparison shows that failed queries leave the
  // output unchanged.
  plat::FileIdentity untouched = a;
  EXPECT_FALSE(plat::fileIdentity("C:\\Work\\none.log", &untouched));
  // Removing the target leaves the link dangling, so the query that follows it must fail.
  ASSERT_TRUE(plat::removeFile("C:\\Work\\copy.log"));
  EXPECT_FALSE(plat::fileIdentity("C:\\Work\\link.log", &untouched, true));
  EXPECT_EQ(untouched, a);
}

}  // namespace
