// The installs clean-up log across installations: each adds the files it logs for the clean-up
// and its script's Cleanup entries, removes what the script says, and the file holds the union,
// sorted by unsigned bytes with LF line ends; a log that exists but cannot be read is left as it
// is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <tuple>
#include <vector>

#include "ActionsTestSupport.h"
#include "plat/Paths.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const char kLogPath[] = "C:\\ProgramData\\QuillGroup\\quill_installs_cleanup.log";

// The fixture product named `name` (and installed in a folder of that name) with a Cleanup
// section.
std::string product(const plat::testing::ScopedTempFolder& temp, const std::string& name,
                    const std::string& cleanup) {
  return packProduct(
      temp,
      copyFixtureProduct(temp, {{"Fixture App", name},
                                {"</UninstallWildcards>", "</UninstallWildcards>" + cleanup}}));
}

// The lines in the order `LC_ALL=C sort -u` gives them.
std::string sortedUnique(const plat::testing::ScopedTempFolder& temp,
                         const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  writeHostFile(temp.file("lines"), text);
  const plat::testing::HostToolRun run =
      plat::testing::runHostTool({"env", "LC_ALL=C", "sort", "-u", temp.file("lines")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.out;
}

TEST(ActionsCleanupLogUpdate, TwoInstallationsLeaveTheSortedUnion) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder first("cleanup-a");
  plat::testing::ScopedTempFolder second("cleanup-b");
  const std::string cleanupA =
      "<Cleanup><Add>"
      "<File>[APPDIR]\\cache\\\xc3\xa9t\xc3\xa9.db</File><file>[APPDIR]//cache//z.db</file>"
      "<Dir>[APPDIR]\\logs</Dir><EnvironmentVar>TARN_SHARED</EnvironmentVar>"
      "<Folder>[APPDIR]\\unknown</Folder><File Condition=\"[WITH_EXTRAS]==5\">never</File>"
      "</Add></Cleanup>"
      "<Cleanup Condition=\"[WITH_EXTRAS]==5\"><Add><Dir>C:\\never</Dir></Add></Cleanup>";
  // The second removes one of the first's folders and adds the shared variable again.
  const std::string cleanupB =
      "<Cleanup><Add><File>[APPDIR]\\cache\\a.db</File>"
      "<EnvironmentVar>TARN_SHARED</EnvironmentVar><EnvironmentVar>TARN_B</EnvironmentVar></Add>"
      "<Remove><Dir>C:\\Program Files\\Fixture A\\logs</Dir><Env>x</Env></Remove></Cleanup>";
  for (const auto& [temp, name, cleanup] : {std::make_tuple(&first, "Fixture A", cleanupA),
                                            std::make_tuple(&second, "Fixture B", cleanupB)}) {
    EngineRun install;
    ASSERT_EQ(install.install(product(*temp, name, cleanup), [&] { return install.walk(); }), 0);
    EXPECT_EQ(install.engine.errorFlag, 0);
    if (temp == &first) {
      EXPECT_TRUE(install.log.hasLineContaining("WARNING: Unknown Cleanup add tag: Folder"));
    } else {
      EXPECT_TRUE(install.log.hasLineContaining("WARNING: Unknown Cleanup remove tag: Env"));
    }
  }

  const std::string a = "C:\\Program Files\\Fixture A";
  const std::string b = "C:\\Program Files\\Fixture B";
  const std::string expected =
      sortedUnique(first, {"FILE\t" + a + "\\cache\\\xc3\xa9t\xc3\xa9.db",
                           "FILE\t" + a + "\\cache\\z.db", "FILE\t" + a + "\\extras\\notes.txt",
                           "FILE\t" + b + "\\cache\\a.db", "FILE\t" + b + "\\extras\\notes.txt"}) +
      sortedUnique(first,
                   {"DIR\tC:\\ProgramData\\QuillGroup", "DIR\tC:\\ProgramData\\QuillGroup"}) +
      sortedUnique(first, {"ENV\tTARN_SHARED", "ENV\tTARN_B", "ENV\tTARN_SHARED"});
  const std::string written = readMachineFile(kLogPath);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.find('\r'), std::string::npos);

  // A log that is not safe to read (others may write it) is neither read nor rewritten.
  ASSERT_EQ(::chmod(plat::toHostPath(kLogPath).c_str(), 0666), 0);
  plat::testing::ScopedTempFolder third("cleanup-c");
  EngineRun install;
  ASSERT_EQ(install.install(
                product(third, "Fixture C", "<Cleanup><Add><Dir>[APPDIR]</Dir></Add></Cleanup>"),
                [&] { return install.walk(); }),
            0);
  EXPECT_TRUE(install.log.hasLineContaining(
      "ERROR: Could not read existing installation cleanup log (" + std::string(kLogPath) + ")"));
  EXPECT_EQ(readMachineFile(kLogPath), written);
}

}  // namespace
