// Every sample product installed into a folder of the user's choice (blanks and non-ASCII letters
// in its name, not the script's default), unattended and on the console with the user's answers
// typed, then uninstalled by the command it registered, exactly as registered (the program it
// names, as a package manager runs it): the uninstallation works in the folder the installation
// used, and the machine comes back to its snapshot, the product's log, backup file and folders gone
// with it. (The window's uninstallation of the samples is gui-uninstall.sh.)
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramMachine.h"
#include "plat/FileOps.h"
#include "plat/Firewall.h"
#include "plat/RegistryIo.h"

namespace {

const char kFolder[] = "C:\\Andere Programme\\T\xC3\xA4rn \xC3\x98 3";

enum class Mode { Unattended, Console };

// A sample, its product, what it installs, the answers its console pages take (their defaults but
// where a page needs a choice), and what the machine holds before it.
struct Sample {
  const char* name;
  std::string folder;
  const char* product;
  const char* installedFile;
  std::vector<std::string> variables;
  std::string consoleAnswers;
  std::function<void(ProgramMachine&)> prepare;
};

// The machine-wide actions sample needs its variables, the host program's INI file and another
// program's firewall rule.
void prepareDesktop(ProgramMachine& m) {
  ASSERT_EQ(plat::importRegistryText(readHostFile(std::string(DESKTOP_SAMPLE) + "/machine.reg")),
            0u);
  ASSERT_TRUE(plat::createDirectory("C:\\Host App"));
  writeHostFile(m.root.hostPath("C:\\Host App\\host.ini"),
                "[General]\r\nName=Host\r\nLast=old\r\n\r\n[Paths]\r\nData=C:\\Data\r\n"
                "Empty=\r\n");
  ASSERT_EQ(plat::firewallAddPort(6000, plat::kFirewallProtocolTcp, "Other program", nullptr),
            plat::FW_S_OK);
}

const std::string kDefaults(20, '\n');

const Sample kSamples[] = {
    {"Console",
     CONSOLE_SAMPLE,
     "Tarn for SketchUp",
     "docs\\notes.md",
     {"-VARIABLE_ACCEPTED=1"},
     "\nyes\n\n\n2\nno\nAda\nkey\n" + kDefaults,
     nullptr},
    {"Product", PRODUCT_SAMPLE, "Tarn for SketchUp", "docs\\readme.txt", {}, kDefaults, nullptr},
    {"Graphical", GUI_SAMPLE, "Tarn for SketchUp", "docs\\licence.rtf", {}, kDefaults, nullptr},
    {"Desktop",
     DESKTOP_SAMPLE,
     "Tarn Desktop Tools",
     "docs\\readme.txt",
     {},
     kDefaults,
     prepareDesktop},
};

void roundTrip(const Sample& sample, Mode mode) {
  SCOPED_TRACE(std::string(sample.name) +
               (mode == Mode::Console ? " on the console" : " unattended"));
  ProgramMachine m(sample.folder + "/install.xml");
  if (sample.prepare) sample.prepare(m);
  const MachineSnapshot before = machineSnapshot();

  // The chosen folder is the console's proposal, which its answer takes.
  std::vector<std::string> args{"-VARIABLE_INSTALLDIR=" + std::string(kFolder)};
  if (mode == Mode::Unattended) {
    args.insert(args.begin(), "-auto");
    args.insert(args.end(), sample.variables.begin(), sample.variables.end());
  }
  const plat::testing::HostToolRun installed =
      m.install(args, mode == Mode::Console ? sample.consoleAnswers : "");
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  ASSERT_TRUE(plat::exists(std::string(kFolder) + "\\" + sample.installedFile)) << installed.out;
  ASSERT_TRUE(plat::exists(std::string(kFolder) + "\\uninstall\\install.log")) << installed.out;
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")) << installed.out;
  // The answers a console installation saves beside the installer are the user's, not the
  // product's: the uninstallation leaves them.
  plat::removeFile("C:\\Setup\\config.xml");

  const plat::testing::HostToolRun removed = m.uninstallAsRegistered(sample.product);
  ASSERT_TRUE(removed.started) << "no uninstall command registered, or its program is missing: "
                               << registeredUninstallString(sample.product) << "\n"
                               << installed.out;
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  EXPECT_EQ(lastLine(removed.out), "Automatic uninstallation was successful!") << removed.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << removed.out;
}

class InstallerSampleRoundTrip : public ::testing::TestWithParam<std::tuple<int, Mode>> {};

TEST_P(InstallerSampleRoundTrip, InstallsAndUninstallsThroughTheRegisteredCommand) {
  roundTrip(kSamples[std::get<0>(GetParam())], std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EverySample, InstallerSampleRoundTrip,
                         ::testing::Combine(::testing::Range(0,
                                                             static_cast<int>(std::size(kSamples))),
                                            ::testing::Values(Mode::Unattended, Mode::Console)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Mode>>& info) {
                           return std::string(kSamples[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) == Mode::Console ? "OnTheConsole"
                                                                            : "Unattended");
                         });

}  // namespace
