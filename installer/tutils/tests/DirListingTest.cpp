/*
 * Searches a folder by wildcard pattern and checks which names a DirListing holds, how it steps
 * through them and what a failed search leaves. SetUp puts four files and two folders into C:\d
 * before each test. Names from an unsorted listing are compared as a set, so that their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MachineFixture.h"
#include "tutils/DirListing.h"

using TUtils::DirListing;
using tutils_test::MachineTest;

namespace {

class TUtilsDirListing : public MachineTest {
 protected:
  void SetUp() override {
    makeFolder("C:\\d\\Sub");
    makeFolder("C:\\d\\..cache");
    put("C:\\d\\Read.TXT", "1");
    put("C:\\d\\notes.txt", "2");
    put("C:\\d\\.hidden", "3");
    put("C:\\d\\image.png", "4");
  }
  static std::set<std::string> names(const DirListing& l) {
    std::set<std::string> out;
    for (int i = 0; i < l.count(); ++i) out.insert(l.at(i));
    return out;
  }
};

}  // namespace

TEST_F(TUtilsDirListing, WildcardsIgnoreCaseAndNamesCarryTheFolder) {
  DirListing l("C:\\d\\*.txt");
  EXPECT_EQ(names(l), (std::set<std::string>{"C:\\d\\Read.TXT", "C:\\d\\notes.txt"}));
  // Each name begins with the folder as the pattern spells it, here with forward slashes, while
  // the file name keeps its case from the disk.
  ASSERT_EQ(l.list("C:/d/READ.*"), 1);
  EXPECT_EQ(names(l), (std::set<std::string>{"C:/d/Read.TXT"}));
  ASSERT_EQ(l.list("C:\\d\\?otes.TxT"), 1);
  EXPECT_EQ(l.count(), 1);
}

TEST_F(TUtilsDirListing, EverythingButDotEntries) {
  DirListing l("C:\\d\\*");
  // Hidden files and folders are listed; a folder named "..cache" is skipped like "..".
  EXPECT_EQ(names(l), (std::set<std::string>{"C:\\d\\Sub", "C:\\d\\Read.TXT", "C:\\d\\notes.txt",
                                             "C:\\d\\.hidden", "C:\\d\\image.png"}));
  // Valid positions run from 0 to count() - 1; the ones just outside give null.
  EXPECT_EQ(l.at(-1), nullptr);
  EXPECT_EQ(l.at(l.count()), nullptr);
}

TEST_F(TUtilsDirListing, AFailedSearchKeepsTheHeldNames) {
  DirListing l("C:\\d\\*.png");
  ASSERT_EQ(l.count(), 1);
  // The folder exists, but a pattern without a match returns 0 like a missing folder, and the one
  // name found before stays.
  EXPECT_EQ(l.list("C:\\d\\*.none"), 0);
  EXPECT_EQ(l.list("C:\\missing\\*"), 0);
  EXPECT_EQ(l.list(nullptr), 0);
  EXPECT_EQ(l.count(), 1);
  makeFolder("C:\\empty");
  // The 1 means that the search could start, not that a name was found. Such a search replaces the
  // held names, so the list is now empty.
  EXPECT_EQ(l.list("C:\\empty\\*"), 1);  // the search starts and finds nothing
  EXPECT_TRUE(l.isEmpty());
}

TEST_F(TUtilsDirListing, SortNextAndRewind) {
  DirListing l("C:\\d\\*");
  l.sort();
  ASSERT_EQ(l.count(), 5);
  // Sorting respects case: capitals come before small letters, so Read.TXT is second. Ignoring
  // case would put image.png there.
  EXPECT_STREQ(l.at(0), "C:\\d\\.hidden");
  EXPECT_STREQ(l.at(1), "C:\\d\\Read.TXT");
  EXPECT_STREQ(l.at(2), "C:\\d\\Sub");
  int n = 0;
  while (l.next()) ++n;
  EXPECT_EQ(n, 5);
  // Past the last name, next() goes on giving null; rewind() is needed to start again.
  EXPECT_EQ(l.next(), nullptr);
  l.rewind();
  EXPECT_STREQ(l.next(), "C:\\d\\.hidden");
  l.release();
  EXPECT_EQ(l.count(), 0);
}
