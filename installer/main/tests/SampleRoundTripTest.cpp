// Every sample product installed into a folder of the user's choice (blanks and non-ASCII letters
// in its name, not the script's default), unattended, on the console with the user's answers
// typed and from saved answers (a file in the documented format that names the folder), then
// uninstalled by the command it registered, exactly as registered (the program it
// names, as a package manager runs it): the uninstallation works in the folder the installation
// used, and the machine comes back to its snapshot, the product's log, backup file and folders gone
// with it. (The window's uninstallation of the samples is gui-uninstall.sh; failed and cancelled
// runs of every sample are SampleOutcomeMatrixTest.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ProgramMachine.h"
#include "SampleTable.h"
#include "plat/FileOps.h"

namespace {

void roundTrip(const Sample& sample, FrontEnd frontEnd) {
  SCOPED_TRACE(std::string(sample.name) + " " + frontEndName(frontEnd));
  ProgramMachine m(sample.folder + "/install.xml");
  if (sample.prepare) sample.prepare(m);
  // Saved answers are the user's file: no run removes them.
  if (frontEnd == FrontEnd::SavedAnswers) {
    writeHostFile(m.root.hostPath(kSavedAnswersFile), savedAnswers(sample));
  }
  const MachineSnapshot before = machineSnapshot();

  const plat::testing::HostToolRun installed =
      m.install(installArguments(sample, frontEnd), installInput(sample, frontEnd));
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  const std::string folder = kChosenFolder;
  ASSERT_TRUE(plat::exists(folder + "\\" + sample.installedFile)) << installed.out;
  ASSERT_TRUE(plat::exists(folder + "\\uninstall\\install.log")) << installed.out;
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
  EXPECT_EQ(runFilesLeft(), "") << installed.out << removed.out;
}

class InstallerSampleRoundTrip : public ::testing::TestWithParam<std::tuple<int, FrontEnd>> {};

TEST_P(InstallerSampleRoundTrip, InstallsAndUninstallsThroughTheRegisteredCommand) {
  roundTrip(everySample()[std::get<0>(GetParam())], std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    EverySample, InstallerSampleRoundTrip,
    ::testing::Combine(::testing::Range(0, static_cast<int>(everySample().size())),
                       ::testing::Values(FrontEnd::Unattended, FrontEnd::Console,
                                         FrontEnd::SavedAnswers)),
    [](const ::testing::TestParamInfo<std::tuple<int, FrontEnd>>& info) {
      return std::string(everySample()[std::get<0>(info.param)].name) +
             frontEndName(std::get<1>(info.param));
    });

}  // namespace
