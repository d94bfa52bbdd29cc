// Every sample product installed unattended into a folder of the user's choice (blanks and
// non-ASCII letters in its name, not the script's default), then uninstalled by the command it
// registered, as a package manager runs it: the uninstallation works in the folder the
// installation used, and the machine comes back to its snapshot, the product's log, backup file
// and folders gone with it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ProgramMachine.h"
#include "plat/FileOps.h"
#include "plat/Firewall.h"
#include "plat/RegistryIo.h"

namespace {

const char kFolder[] = "C:\\Andere Programme\\T\xC3\xA4rn \xC3\x98 3";

void roundTrip(const std::string& sampleFolder, const std::string& product,
               const std::vector<std::string>& more, const char* installedFile,
               const std::function<void(ProgramMachine&)>& prepare = nullptr) {
  ProgramMachine m(sampleFolder + "/install.xml");
  if (prepare) prepare(m);
  const MachineSnapshot before = machineSnapshot();

  std::vector<std::string> args{"-auto", "-VARIABLE_INSTALLDIR=" + std::string(kFolder)};
  args.insert(args.end(), more.begin(), more.end());
  const plat::testing::HostToolRun installed = m.install(args);
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  ASSERT_TRUE(plat::exists(std::string(kFolder) + "\\" + installedFile)) << installed.out;
  ASSERT_TRUE(plat::exists(std::string(kFolder) + "\\uninstall\\install.log")) << installed.out;
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")) << installed.out;
  // The answers a console installation saves beside the installer are the user's, not the
  // product's: the uninstallation leaves them.
  plat::removeFile("C:\\Setup\\config.xml");

  const plat::testing::HostToolRun removed = m.uninstallAsRegistered(product);
  ASSERT_TRUE(removed.started) << "no uninstall command registered\n" << installed.out;
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  EXPECT_EQ(lastLine(removed.out), "Automatic uninstallation was successful!") << removed.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << removed.out;
}

TEST(InstallerSampleRoundTrip, TheConsoleSample) {
  roundTrip(CONSOLE_SAMPLE, "Tarn for SketchUp", {"-VARIABLE_ACCEPTED=1"}, "docs\\notes.md");
}

TEST(InstallerSampleRoundTrip, TheProductSample) {
  roundTrip(PRODUCT_SAMPLE, "Tarn for SketchUp", {}, "docs\\readme.txt");
}

TEST(InstallerSampleRoundTrip, TheGraphicalSample) {
  roundTrip(GUI_SAMPLE, "Tarn for SketchUp", {}, "docs\\licence.rtf");
}

// The machine-wide actions sample, on a machine with its variables, the host program's INI file
// and another program's firewall rule.
TEST(InstallerSampleRoundTrip, TheDesktopSample) {
  roundTrip(DESKTOP_SAMPLE, "Tarn Desktop Tools", {}, "docs\\readme.txt", [](ProgramMachine& m) {
    ASSERT_EQ(plat::importRegistryText(readHostFile(std::string(DESKTOP_SAMPLE) + "/machine.reg")),
              0u);
    ASSERT_TRUE(plat::createDirectory("C:\\Host App"));
    writeHostFile(m.root.hostPath("C:\\Host App\\host.ini"),
                  "[General]\r\nName=Host\r\nLast=old\r\n\r\n[Paths]\r\nData=C:\\Data\r\n"
                  "Empty=\r\n");
    ASSERT_EQ(plat::firewallAddPort(6000, plat::kFirewallProtocolTcp, "Other program", nullptr),
              plat::FW_S_OK);
  });
}

}  // namespace
