// Two products of the maker installed into one folder, as a user may choose: the product sample
// in C:\Program Files\Tarn and the desktop sample told to go there too, or the other way round.
// Their scripts put the action log, the backup file and the uninstall copy of the script at the
// same places in the folder. The second installation is refused before its first change (also
// with -ignoreErrors=1): it says whose log lies there, registers nothing and leaves the machine as
// it was; the first product then uninstalls by its registered command and gives back the user's
// file it had saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramMachine.h"
#include "SampleTable.h"
#include "plat/FileOps.h"
#include "plat/Firewall.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"

namespace {

const std::string kProduct = std::string(PRODUCT_SAMPLE) + "/install.xml";
const std::string kDesktop = std::string(DESKTOP_SAMPLE) + "/install.xml";
const char kProductName[] = "Tarn for SketchUp";
const char kDesktopName[] = "Tarn Desktop Tools";
const char kLoader[] = "C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins\\tarn_loader.rb";
const char kUsersLoader[] = "# the user's own loader\n";

// What both samples need to install: SketchUp with the user's loader, the desktop sample's
// variables, its host program's INI file and another program's firewall rule.
void prepareBoth(ProgramMachine& m) {
  prepareSketchUpWithUsersLoader(m, kLoader, kUsersLoader);
  prepareDesktop(m);
}

struct Case {
  const char* name;
  bool productFirst;  // the product sample installed first, the desktop sample over it
  bool ignoreErrors;  // the second installation run with -ignoreErrors=1
};

}  // namespace

class InstallerSharedFolder : public ::testing::TestWithParam<Case> {};

TEST_P(InstallerSharedFolder, ASecondProductIsRefusedTheFirstOnesPlacesAndTheFirstUninstallsWhole) {
  const Case& k = GetParam();
  ProgramMachine m(kProduct);
  const std::string desktop = m.root.hostPath("C:\\Setup\\desktop");
  const plat::testing::HostToolRun packed = plat::testing::runHostTool(
      {PACK_TOOL_PATH, "--installer=" + std::string(INSTALLER_PATH), "--out=" + desktop, kDesktop});
  ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
  prepareBoth(m);
  const MachineSnapshot empty = machineSnapshot();

  const char* folder =
      k.productFirst ? "C:\\Program Files\\Tarn" : "C:\\Program Files\\Tarn Desktop";
  const char* first = k.productFirst ? kProductName : kDesktopName;
  const char* second = k.productFirst ? kDesktopName : kProductName;
  const std::string firstProgram = k.productFirst ? m.program : desktop;
  const std::string secondProgram = k.productFirst ? desktop : m.program;
  const plat::testing::HostToolRun installed =
      plat::testing::runHostTool({firstProgram, "-gui=0", "-auto"}, "", 120000);
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  const MachineSnapshot withFirst = machineSnapshot();

  std::vector<std::string> args = {secondProgram, "-gui=0", "-auto",
                                   std::string("-VARIABLE_INSTALLDIR=") + folder};
  if (k.ignoreErrors) args.push_back("-ignoreErrors=1");
  const plat::testing::HostToolRun refused = plat::testing::runHostTool(args, "", 120000);
  EXPECT_EQ(refused.exitCode, 255) << refused.out << refused.err;
  const std::string log = std::string(folder) + "\\uninstall\\install.log";
  EXPECT_NE(refused.out.find("ERROR: " + log + " is the action log of " + first +
                             ", which is installed there; installing " + second +
                             " over it would leave that product impossible to uninstall."),
            std::string::npos)
      << refused.out;
  // The outcome is the run's last line, as for any failed automatic installation.
  EXPECT_EQ(lastLine(refused.out), "The automatic installer has encountered an ERROR!")
      << refused.out;
  EXPECT_EQ(refused.out.find("Create "), std::string::npos) << refused.out;
  EXPECT_EQ(registeredUninstallString(second), "") << refused.out;
  EXPECT_EQ(snapshotDifference(withFirst, machineSnapshot()), "") << refused.out;
  EXPECT_EQ(runFilesLeft(), "") << refused.out;

  const plat::testing::HostToolRun removed = m.uninstallAsRegistered(first);
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  EXPECT_EQ(m.file(kLoader), kUsersLoader);
  EXPECT_EQ(snapshotDifference(empty, machineSnapshot()), "") << removed.out;
}

INSTANTIATE_TEST_SUITE_P(Orders, InstallerSharedFolder,
                         ::testing::Values(Case{"DesktopOverProduct", true, false},
                                           Case{"DesktopOverProductIgnoringErrors", true, true},
                                           Case{"ProductOverDesktop", false, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });
