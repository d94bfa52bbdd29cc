// Two products of the maker installed into one folder, as a user may choose: the product sample
// in C:\Program Files\Tarn and the desktop sample told to go there too, or the other way round;
// or the desktop sample in its own folder, which is a link to the product's folder, or whose
// uninstall folder is a link to the product's. Their scripts put the action log, the backup file
// and the uninstall copy of the script at the same places in the folder. The second installation
// is refused before its first change (also with -ignoreErrors=1): it says whose log lies there,
// registers nothing and leaves the machine as it was; the first product then uninstalls by its
// registered command and gives back the user's file it had saved.
#include <gtest/gtest.h>
#include <unistd.h>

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

// How the second product's folder reaches the first one's.
enum class Link {
  kNone,       // it is the first one's folder, by name
  kFolder,     // C:\Program Files\Tarn Desktop is a link to the product's folder
  kUninstall,  // C:\Program Files\Tarn Desktop\uninstall is a link to the product's
};

struct Case {
  const char* name;
  bool productFirst;  // the product sample installed first, the desktop sample over it
  bool ignoreErrors;  // the second installation run with -ignoreErrors=1
  Link link;
};

// Makes the link at `from` (a Windows path) to the folder `to`: true when made.
bool makeLink(ProgramMachine& m, const std::string& from, const std::string& to) {
  return ::symlink(m.root.hostPath(to).c_str(), m.root.hostPath(from).c_str()) == 0;
}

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
  // The second product's own folder, linked to the first one's.
  const std::string linked = "C:\\Program Files\\Tarn Desktop";
  if (k.link == Link::kFolder) {
    ASSERT_TRUE(makeLink(m, linked, folder));
  } else if (k.link == Link::kUninstall) {
    ASSERT_TRUE(plat::createDirectory(linked));
    ASSERT_TRUE(makeLink(m, linked + "\\uninstall", std::string(folder) + "\\uninstall"));
  }
  const std::string secondFolder = k.link == Link::kNone ? std::string(folder) : linked;
  const MachineSnapshot withFirst = machineSnapshot();

  std::vector<std::string> args = {secondProgram, "-gui=0", "-auto",
                                   "-VARIABLE_INSTALLDIR=" + secondFolder};
  if (k.ignoreErrors) args.push_back("-ignoreErrors=1");
  const plat::testing::HostToolRun refused = plat::testing::runHostTool(args, "", 120000);
  EXPECT_EQ(refused.exitCode, 255) << refused.out << refused.err;
  const std::string log = std::string(folder) + "\\uninstall\\install.log";
  const std::string named =
      k.link == Link::kNone
          ? log + " is"
          : secondFolder + "\\uninstall\\install.log leads to " + log + ", which is";
  EXPECT_NE(refused.out.find("ERROR: " + named + " the action log of " + first +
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

  // The links are the test's own: gone, the first product uninstalls back to the machine before.
  if (k.link != Link::kNone) {
    ASSERT_EQ(
        ::unlink(
            m.root.hostPath(k.link == Link::kFolder ? linked : linked + "\\uninstall").c_str()),
        0);
  }
  if (k.link == Link::kUninstall) {
    ASSERT_TRUE(plat::removeDirectory(linked));
  }
  const plat::testing::HostToolRun removed = m.uninstallAsRegistered(first);
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  EXPECT_EQ(m.file(kLoader), kUsersLoader);
  EXPECT_EQ(snapshotDifference(empty, machineSnapshot()), "") << removed.out;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, InstallerSharedFolder,
    ::testing::Values(Case{"DesktopOverProduct", true, false, Link::kNone},
                      Case{"DesktopOverProductIgnoringErrors", true, true, Link::kNone},
                      Case{"ProductOverDesktop", false, false, Link::kNone},
                      Case{"DesktopInALinkToTheProductsFolder", true, false, Link::kFolder},
                      Case{"DesktopWithItsUninstallFolderALinkToTheProducts", true, true,
                           Link::kUninstall}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });
