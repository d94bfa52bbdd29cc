// The second version of a product installed over its first (fixtures upgrade/v1 and v2), as a
// user runs it, and failing late: a file of the user's lies where the second version makes a
// folder, after the uninstall copy of its script was written. The revert leaves the first version
// whole, its uninstall copy of the script above all (a script written in place would stay the
// second version's under the first version's log), and the first version's registered
// uninstallation then leaves the machine as it was before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramMachine.h"
#include "plat/FileOps.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;

namespace {

const char kName[] = "Upgrade Product";
const char kUserFile[] = "C:\\User Data\\settings.ini";
const char kScriptCopy[] = "C:\\Program Files\\Upgrade\\uninstall\\install.xml";
// A file of the user's where the failing second version makes a folder.
const char kInTheWay[] = "C:\\Program Files\\Upgrade\\late";

// The second version with a file after the uninstall copy of its script, in a folder of its own.
std::string failingSecondVersion(const plat::testing::ScopedTempFolder& work) {
  const std::string folder = work.file("v2");
  fs::copy(INSTALLER_FIXTURES "/upgrade/v2", folder, fs::copy_options::recursive);
  std::string script = readHostFile(folder + "/install.xml");
  const std::string copyLine = "Alias=\"install.xml\">install.xml</FN>\n";
  const size_t at = script.find(copyLine);
  if (at == std::string::npos) return std::string();
  script.insert(at + copyLine.size(),
                "    <FN Dest=\"[INSTALLDIR]\\late\">files/bin/extra.txt</FN>\n");
  writeHostFile(folder + "/install.xml", script);
  return folder + "/install.xml";
}

TEST(InstallerUpgrade, AFailedUpgradeLeavesTheEarlierVersionAndItsScriptWhole) {
  ProgramMachine m(INSTALLER_FIXTURES "/upgrade/v1/install.xml");
  plat::testing::ScopedTempFolder work("upgrade-program");
  const std::string second = failingSecondVersion(work);
  ASSERT_FALSE(second.empty());
  const std::string upgrade = m.root.hostPath("C:\\Setup\\upgrade");
  const plat::testing::HostToolRun packed = plat::testing::runHostTool(
      {PACK_TOOL_PATH, "--installer=" + std::string(INSTALLER_PATH), "--out=" + upgrade, second});
  ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
  ASSERT_TRUE(plat::createDirectory("C:\\User Data"));
  writeHostFile(m.root.hostPath(kUserFile), "the user's settings\r\n");
  const MachineSnapshot before = machineSnapshot();
  const plat::testing::HostToolRun first = m.install({"-auto"});
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  ASSERT_TRUE(m.holds(kScriptCopy, INSTALLER_FIXTURES "/upgrade/v1/install.xml"));

  writeHostFile(m.root.hostPath(kInTheWay), "the user's\r\n");
  const MachineSnapshot installed = machineSnapshot();

  const plat::testing::HostToolRun failed =
      plat::testing::runHostTool({upgrade, "-gui=0", "-auto"}, "", 120000);
  EXPECT_EQ(failed.exitCode, 255) << failed.out << failed.err;
  EXPECT_EQ(snapshotDifference(installed, machineSnapshot()), "") << failed.out;
  EXPECT_TRUE(m.holds(kScriptCopy, INSTALLER_FIXTURES "/upgrade/v1/install.xml"));

  ASSERT_TRUE(plat::removeFile(kInTheWay));
  const plat::testing::HostToolRun removed = m.uninstallAsRegistered(kName);
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << removed.out;
}

}  // namespace
