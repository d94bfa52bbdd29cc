// An action log planted at the place the product's registration names, by a program that wants a
// user's file or folder gone: a log of the current format whose end record carries the right digest
// of its lines (anyone can compute it), and a log of the older format (no format line, no end
// record). Neither is replayed by the registered uninstall command, by the bare -uninstallFile of
// that log, nor by the next installation that removes the installed product first: the user's file
// and folder stay byte for byte, and the machine is left as it was.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ProductSampleRun.h"
#include "ProgramMachine.h"
#include "actions/logs/ActionLogDigest.h"
#include "plat/FileOps.h"

namespace {

const char kUserFile[] = "C:\\Data\\thesis.txt";
const char kUserFolder[] = "C:\\Data\\Empty";
const char kUserBytes[] = "the user's own words\r\n";

enum class Forged { CurrentFormatWithDigest, OlderFormat };
enum class Road { RegisteredCommand, BareUninstallFile, NextInstallation };

struct Case {
  const char* name;
  Forged forged;
  Road road;
};

const Case kCases[] = {
    {"CurrentFormatThroughTheRegisteredCommand", Forged::CurrentFormatWithDigest,
     Road::RegisteredCommand},
    {"OlderFormatThroughTheRegisteredCommand", Forged::OlderFormat, Road::RegisteredCommand},
    {"CurrentFormatThroughTheBareUninstallFile", Forged::CurrentFormatWithDigest,
     Road::BareUninstallFile},
    {"OlderFormatThroughTheNextInstallation", Forged::OlderFormat, Road::NextInstallation},
    {"CurrentFormatThroughTheNextInstallation", Forged::CurrentFormatWithDigest,
     Road::NextInstallation},
};

// A log that names the product's script copy and backup file as the real one does, and the user's
// file and folder as made by the installation.
std::string forgedLog(Forged forged) {
  std::vector<std::string> lines = {"C:\\Program Files\\Tarn\\uninstall\\install.xml",
                                    "C:\\Program Files\\Tarn\\uninstall\\backup.bin"};
  if (forged == Forged::CurrentFormatWithDigest) lines.push_back("LOGFORMAT\t3");
  lines.push_back("NUMVARS\t1");
  lines.push_back("VAR\tINSTALLDIR\tC:\\Program Files\\Tarn");
  lines.push_back("DIR\t2\t" + std::string(kUserFolder) + "\\");
  lines.push_back("FILE\tCREATE\t" + std::string(kUserFile));
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  if (forged == Forged::CurrentFormatWithDigest) {
    text += "LOGEND\t" + actionLogDigestOfLines(lines) + "\r\n";
  }
  return text;
}

class InstallerForgedLog : public ::testing::TestWithParam<Case> {};

TEST_P(InstallerForgedLog, NeverDeletesWhatTheProductDidNotMake) {
  const Case& c = GetParam();
  ProgramMachine m(std::string(PRODUCT_SAMPLE) + "/install.xml");
  const plat::testing::HostToolRun installed = m.install({"-auto"});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  ASSERT_TRUE(plat::createDirectory("C:\\Data"));
  ASSERT_TRUE(plat::createDirectory(kUserFolder));
  writeHostFile(m.root.hostPath(kUserFile), kUserBytes);
  writeHostFile(m.root.hostPath(ProductSampleRun::kLog), forgedLog(c.forged));
  const std::string registered = registeredUninstallString(ProductSampleRun::kName);
  const MachineSnapshot before = machineSnapshot();

  plat::testing::HostToolRun run;
  if (c.road == Road::RegisteredCommand) {
    run = m.uninstallAsRegistered(ProductSampleRun::kName);
  } else if (c.road == Road::BareUninstallFile) {
    run = m.run({"-gui=0", "-uninstallFile=" + std::string(ProductSampleRun::kLog)});
  } else {
    run = m.install({"-auto"});
  }
  ASSERT_TRUE(run.started);

  EXPECT_EQ(m.file(kUserFile), kUserBytes) << run.out;
  EXPECT_TRUE(plat::isDirectory(kUserFolder)) << run.out;
  EXPECT_TRUE(plat::exists("C:\\Program Files\\Tarn\\bin\\tarncmd.exe")) << run.out;
  EXPECT_EQ(registeredUninstallString(ProductSampleRun::kName), registered) << run.out;
  // Refused in a line that names the log; nothing is left changed: the planted log stays for the
  // user to look at, the product stays installed and registered. (The next installation fails as it
  // does over a damaged log: it could neither remove the earlier installation nor carry it forward,
  // and its own changes are reverted.)
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  EXPECT_NE(run.out.find("The action log " + std::string(ProductSampleRun::kLog) +
                         " is not the one Tarn for SketchUp registered"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
}

INSTANTIATE_TEST_SUITE_P(PlantedAtTheRegisteredPlace, InstallerForgedLog,
                         ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// A product registered before registrations kept their log's digest (its log of format 2) is
// uninstalled from its log as before, and so is one whose log is the one its registration vouches
// for. A log of format 3 was written by an installation that registers its digest: whose
// registration lost the value, it is refused as a log no registration vouches for, by the
// registered command and by the bare -uninstallFile, and nothing changes.
TEST(InstallerForgedLog, TheLogTheRegistrationVouchesForAndOneOfAnOlderRegistrationUninstall) {
  enum class Registration { kWithItsDigest, kOlderWithoutDigest, kFormatThreeThatLostItsDigest };
  struct Case {
    const char* name;
    Registration registration;
    bool bareUninstallFile;
  };
  const Case cases[] = {
      {"registered with its digest", Registration::kWithItsDigest, false},
      {"registered before digests, a log of format 2", Registration::kOlderWithoutDigest, false},
      {"a log of format 3 whose registration lost its digest",
       Registration::kFormatThreeThatLostItsDigest, false},
      {"the same, by the bare -uninstallFile", Registration::kFormatThreeThatLostItsDigest, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramMachine m(std::string(PRODUCT_SAMPLE) + "/install.xml");
    const MachineSnapshot before = machineSnapshot();
    const plat::testing::HostToolRun installed = m.install({"-auto"});
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    if (c.registration != Registration::kWithItsDigest) {
      ASSERT_TRUE(removeRegistrationValue(ProductSampleRun::kName, "InstallLogDigest"));
    }
    if (c.registration == Registration::kOlderWithoutDigest) {
      writeHostFile(m.root.hostPath(ProductSampleRun::kLog),
                    asLogOfFormatTwo(m.file(ProductSampleRun::kLog)));
    }
    const MachineSnapshot installedState = machineSnapshot();
    const plat::testing::HostToolRun removed =
        c.bareUninstallFile
            ? m.run({"-gui=0", "-uninstallFile=" + std::string(ProductSampleRun::kLog)})
            : m.uninstallAsRegistered(ProductSampleRun::kName);
    if (c.registration != Registration::kFormatThreeThatLostItsDigest) {
      EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
      EXPECT_EQ(lastLine(removed.out), ProductSampleRun::kUninstalled) << removed.out;
      EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << removed.out;
      continue;
    }
    EXPECT_EQ(removed.exitCode, 255) << removed.out << removed.err;
    EXPECT_EQ(lastLine(removed.out),
              "ERROR: The registration of " + std::string(ProductSampleRun::kName) +
                  " does not vouch for the action log " + ProductSampleRun::kLog +
                  " (a log of format 3 is vouched for by the digest its "
                  "registration keeps, and it keeps none), so nothing was "
                  "uninstalled and the product stays installed")
        << removed.out;
    EXPECT_EQ(snapshotDifference(installedState, machineSnapshot()), "") << removed.out;
  }
}

}  // namespace
