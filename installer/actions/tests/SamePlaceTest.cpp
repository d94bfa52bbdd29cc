// Places compared as the file system resolves them: through a folder that is a link, a hard link,
// and a name not made yet below a linked folder; never two places that only look alike.
#include "actions/SamePlace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ActionsTestSupport.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

TEST(ActionsSamePlace, PlacesAreTheFilesAndNamesTheyLeadTo) {
  plat::testing::ScopedMachineRoot root;
  const std::string tarn = "C:\\Program Files\\Tarn";
  writeMachineFile(tarn + "\\uninstall\\install.log", "the product's log\r\n");
  writeMachineFile("C:\\Program Files\\Other\\uninstall\\install.log", "another log\r\n");
  ASSERT_TRUE(plat::createDirectory("C:\\Program Files\\Desktop"));
  // A folder that is a link to the product's, one whose uninstall folder is, and a hard link.
  ASSERT_EQ(::symlink(plat::toHostPath(tarn).c_str(),
                      plat::toHostPath("C:\\Program Files\\Linked").c_str()),
            0);
  ASSERT_EQ(::symlink(plat::toHostPath(tarn + "\\uninstall").c_str(),
                      plat::toHostPath("C:\\Program Files\\Desktop\\uninstall").c_str()),
            0);
  ASSERT_EQ(::link(plat::toHostPath(tarn + "\\uninstall\\install.log").c_str(),
                   plat::toHostPath("C:\\Program Files\\Other\\hard.log").c_str()),
            0);
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {"another spelling", tarn + "\\uninstall\\install.log",
       "c:/program files/TARN//uninstall\\install.log", true},
      {"through a linked folder", "C:\\Program Files\\Linked\\uninstall\\install.log",
       tarn + "\\uninstall\\install.log", true},
      {"through a linked uninstall folder", "C:\\Program Files\\Desktop\\uninstall\\install.log",
       tarn + "\\uninstall\\install.log", true},
      {"a hard link", "C:\\Program Files\\Other\\hard.log", tarn + "\\uninstall\\install.log",
       true},
      {"a name not made yet through a linked folder",
       "C:\\Program Files\\Linked\\uninstall\\backup.bin", tarn + "\\uninstall\\backup.bin", true},
      {"a name not made yet, in a folder not made yet",
       "C:\\Program Files\\Desktop\\uninstall\\new\\backup.bin",
       tarn + "\\uninstall\\new\\backup.bin", true},
      {"another product's log", "C:\\Program Files\\Other\\uninstall\\install.log",
       tarn + "\\uninstall\\install.log", false},
      {"another name through a linked folder", "C:\\Program Files\\Linked\\uninstall\\backup.bin",
       tarn + "\\uninstall\\install.log", false},
      {"names not made yet in other folders", "C:\\Program Files\\Other\\backup.bin",
       tarn + "\\backup.bin", false},
      {"an empty path", "", tarn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(samePlace(c.a, c.b), c.same);
    EXPECT_EQ(samePlace(c.b, c.a), c.same);
  }
}

}  // namespace
