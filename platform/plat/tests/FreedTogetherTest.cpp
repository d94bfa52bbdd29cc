// The files whose last name goes while a FreedTogether lives are handed over and released by its
// threads: the name is gone at once, nothing stays held once it drained, and only regular files
// that lost a name are taken (a link deleted, a new name, a failed deletion are not).
#include "plat/FreedTogether.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "plat/HeldFolder.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

std::string host(const std::string& path) { return plat::toHostPath(path); }
void put(const std::string& path, const std::string& bytes = "bytes") {
  std::ofstream(host(path), std::ios::binary) << bytes;
}
bool there(const std::string& path) {
  struct stat st;
  return ::lstat(host(path).c_str(), &st) == 0;
}

// The descriptors of this process that hold a file without a name.
int heldWithoutName() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  while (const dirent* entry = ::readdir(dir)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target - 1);
    if (size <= 0) continue;
    const std::string text(target, static_cast<size_t>(size));
    const std::string tail = " (deleted)";
    if (text.size() > tail.size() &&
        text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
      ++count;
  }
  ::closedir(dir);
  return count;
}

struct RemovalCase {
  const char* name;
  std::function<bool()> act;  // true when the call succeeded
  bool succeeds;
  size_t handedOver;
  const char* gone;  // a path whose name is gone afterwards ("" for none)
  const char* kept;  // a path still there afterwards ("" for none)
};

TEST(PlatFreedTogether, AFileThatLosesItsLastNameIsHandedOverAndReleasedByTheDrain) {
  const RemovalCase cases[] = {
      {"a file deleted", [] { return plat::removeFile("C:\\d\\a.txt"); }, true, 1, "C:\\d\\a.txt",
       "C:\\d\\b.txt"},
      {"a file deleted through its held folder",
       [] {
         plat::HeldFolder folder;
         return folder.open("C:\\d", 1) && folder.removeFile("a.txt");
       },
       true, 1, "C:\\d\\a.txt", "C:\\d\\b.txt"},
      {"a file replaced", [] { return plat::replaceFile("C:\\d\\b.txt", "C:\\d\\a.txt"); }, true, 1,
       "C:\\d\\b.txt", "C:\\d\\a.txt"},
      {"a new name", [] { return plat::replaceFile("C:\\d\\b.txt", "C:\\d\\c.txt"); }, true, 0,
       "C:\\d\\b.txt", "C:\\d\\c.txt"},
      {"a link deleted", [] { return plat::removeFile("C:\\d\\link"); }, true, 0, "C:\\d\\link",
       "C:\\d\\a.txt"},
      {"a deletion that fails", [] { return plat::removeFile("C:\\d\\none.txt"); }, false, 0, "",
       "C:\\d\\a.txt"},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScopedMachineRoot root;
    ASSERT_TRUE(plat::createDirectory("C:\\d"));
    put("C:\\d\\a.txt", "the first");
    put("C:\\d\\b.txt", "the second");
    ASSERT_EQ(::symlink(host("C:\\d\\a.txt").c_str(), host("C:\\d\\link").c_str()), 0);
    plat::FreedTogether freed;
    EXPECT_EQ(c.act(), c.succeeds);
    if (*c.gone) {
      EXPECT_FALSE(there(c.gone));
    }
    if (*c.kept) {
      EXPECT_TRUE(there(c.kept));
    }
    freed.drain();
    EXPECT_EQ(freed.handedOver(), c.handedOver);
    EXPECT_EQ(heldWithoutName(), 0);
  }
}

// Without one, or with a second one made while the first lives, nothing is handed to the second:
// the first stays the process's.
TEST(PlatFreedTogether, OnlyTheFirstOfTwoLivingOnesTakesFiles) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_TRUE(plat::createDirectory("C:\\d"));
  for (const char* name : {"C:\\d\\1", "C:\\d\\2", "C:\\d\\3"}) put(name);
  EXPECT_TRUE(plat::removeFile("C:\\d\\1"));
  EXPECT_EQ(heldWithoutName(), 0);
  plat::FreedTogether first;
  {
    plat::FreedTogether second;
    EXPECT_TRUE(plat::removeFile("C:\\d\\2"));
    second.drain();
    EXPECT_EQ(second.handedOver(), 0u);
  }
  EXPECT_TRUE(plat::removeFile("C:\\d\\3"));
  first.drain();
  EXPECT_EQ(first.handedOver(), 2u);
  EXPECT_EQ(heldWithoutName(), 0);
}

}  // namespace
