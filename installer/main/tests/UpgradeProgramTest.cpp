// The second version of a product installed over its first (fixtures upgrade/v1 and v2), as a
// user runs it, and failing late: a file of the user's lies where the second version makes a
// folder, after the uninstall copy of its script was written. The revert leaves the first version
// whole, its uninstall copy of the script above all (a script written in place would stay the
// second version's under the first version's log), and the first version's registered
// uninstallation then leaves the machine as it was before it. The desktop sample installed again by
// another installer that fails: the links it rewrote come back as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramMachine.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryIo.h"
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

namespace {

const char kDesktopName[] = "Tarn Desktop Tools";
const char kMenu[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tarn Desktop";

// The desktop sample's links, by their Windows paths.
std::vector<std::string> desktopLinks() {
  return {std::string(kMenu) + "\\Tarn Ansicht \xE2\x98\x83.lnk",
          std::string(kMenu) + "\\Uninstall.lnk",
          "C:\\Users\\Public\\Desktop\\Tarn on the web.url"};
}

// The desktop sample on a machine as its test prepares it, installed from C:\Setup\installer; a
// second installer of it packed at C:\Setup2\setup, whose uninstall link names that program.
struct DesktopUpgrade {
  ProgramMachine m{std::string(DESKTOP_SAMPLE) + "/install.xml"};
  std::string second;
  MachineSnapshot before;

  void prepare() {
    ASSERT_EQ(plat::importRegistryText(readHostFile(std::string(DESKTOP_SAMPLE) + "/machine.reg")),
              0u);
    ASSERT_TRUE(plat::createDirectory("C:\\Host App"));
    writeHostFile(m.root.hostPath("C:\\Host App\\host.ini"),
                  "[General]\r\nName=Host\r\n\r\n[Paths]\r\nData=C:\\Data\r\n");
    ASSERT_TRUE(plat::createDirectory("C:\\Setup2"));
    second = m.root.hostPath("C:\\Setup2\\setup");
    const plat::testing::HostToolRun packed = plat::testing::runHostTool(
        {PACK_TOOL_PATH, "--installer=" + std::string(INSTALLER_PATH), "--out=" + second,
         std::string(DESKTOP_SAMPLE) + "/install.xml"});
    ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
    before = machineSnapshot();
    const plat::testing::HostToolRun first = m.install({"-auto"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  }
  plat::testing::HostToolRun runSecond() {
    return plat::testing::runHostTool({second, "-gui=0", "-auto"}, "", 120000);
  }
};

}  // namespace

// The desktop sample installed again by another installer whose registration is refused: the run
// rewrote the links (the uninstall link now names the failing installer), saved each one first,
// and its revert gives each back byte for byte, the whole machine as it was installed. Installed
// over again for good, the product's uninstallation then removes every link: the machine is as
// it was before the first installation.
TEST(InstallerUpgrade, ARevertGivesBackTheLinksTheFailedUpgradeRewrote) {
  DesktopUpgrade u;
  ASSERT_NO_FATAL_FAILURE(u.prepare());
  const MachineSnapshot installed = machineSnapshot();
  std::vector<std::string> linkBytes;
  for (const std::string& link : desktopLinks()) linkBytes.push_back(u.m.file(link));
  const std::string uninstallLink = desktopLinks()[1];
  ASSERT_NE(plat::testing::runHostTool({"lnkinfo", plat::toHostPath(uninstallLink)})
                .out.find("C:\\Setup\\installer"),
            std::string::npos);

  ASSERT_TRUE(plat::setRegistryDeniedKeys(
      {"write HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarn Desktop Tools"}));
  const plat::testing::HostToolRun failed = u.runSecond();
  ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
  EXPECT_EQ(failed.exitCode, 255) << failed.out << failed.err;
  EXPECT_NE(failed.out.find("\nBack up " + uninstallLink + "\n"), std::string::npos) << failed.out;
  EXPECT_NE(failed.out.find("\nRestore " + uninstallLink + "\n"), std::string::npos) << failed.out;
  EXPECT_EQ(failed.out.find("Left " + uninstallLink), std::string::npos) << failed.out;
  for (size_t i = 0; i < linkBytes.size(); ++i) {
    EXPECT_EQ(u.m.file(desktopLinks()[i]), linkBytes[i]) << desktopLinks()[i];
  }
  const plat::testing::HostToolRun read =
      plat::testing::runHostTool({"lnkinfo", plat::toHostPath(uninstallLink)});
  EXPECT_EQ(read.exitCode, 0) << read.err;
  EXPECT_NE(read.out.find("C:\\Setup\\installer"), std::string::npos) << read.out;
  EXPECT_EQ(read.out.find("C:\\Setup2"), std::string::npos) << read.out;
  EXPECT_EQ(snapshotDifference(installed, machineSnapshot()), "") << failed.out;

  const plat::testing::HostToolRun upgraded = u.runSecond();
  ASSERT_EQ(upgraded.exitCode, 0) << upgraded.out << upgraded.err;
  EXPECT_NE(plat::testing::runHostTool({"lnkinfo", plat::toHostPath(uninstallLink)})
                .out.find("C:\\Setup2\\setup"),
            std::string::npos);
  const plat::testing::HostToolRun removed = u.m.uninstallAsRegistered(kDesktopName);
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  for (const std::string& link : desktopLinks()) EXPECT_FALSE(plat::exists(link)) << link;
  MachineSnapshot after = machineSnapshot();
  // The second installer stays where the test put it.
  EXPECT_EQ(snapshotDifference(u.before, after), "") << removed.out;
}
