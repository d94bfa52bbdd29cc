// The uninstallation acts only on what the product's registration vouches for, run as a user runs
// it and with the machine checked afterwards:
// - the log's variables block is under the digest the registration keeps: a changed value (one byte
//   of the product's folder, or the folder set to the user's Documents, the end record computed
//   again as anyone can; or a block of other values put ahead of the format line, the end record
//   kept) undoes nothing; and the log the uninstallation deletes is the log the
//   registration names, never a place made from the variables (a product registered before
//   registrations kept a digest, whose log is replayed as it stands);
// - a log that no registration vouches for (a product that is not installed) is not replayed by any
//   road: its records naming a user's file, a host file and a registry key change nothing; one a
//   registration vouches for, named without its product, uninstalls that product by every road;
// - the saved copies of the backup file are those whose table the log names: a copy rewritten
//   together with its table computed anew is never given back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ProductSampleRun.h"
#include "ProgramMachine.h"
#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/BackupFile.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Registry.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryText.h"
#include "plat/testing/ScopedTempFolder.h"

namespace {

const char kInstallDirLine[] = "VAR\tINSTALLDIR\tC:\\Program Files\\Tarn";

// The lines as a log whose end record carries their digest, as anyone can compute it.
std::string withEndRecord(std::vector<std::string> lines) {
  std::vector<std::string> kept;
  for (std::string& line : lines) {
    if (line.rfind("LOGEND", 0) != 0) kept.push_back(std::move(line));
  }
  std::string text;
  for (const std::string& line : kept) text += line + "\r\n";
  return text + "LOGEND\t" + actionLogDigestOfLines(kept) + "\r\n";
}

// The log with its INSTALLDIR value replaced.
std::string withInstallDir(const std::string& log, const std::string& folder) {
  std::vector<std::string> lines = linesOf(log);
  for (std::string& line : lines) {
    if (line == kInstallDirLine) line = "VAR\tINSTALLDIR\t" + folder;
  }
  return withEndRecord(lines);
}

// The log with a variables block of its own, INSTALLDIR set to `folder`, put ahead of its format
// line (after its two header lines); its end record as it was.
std::string withBlockAheadOfTheFormatLine(const std::string& log, const std::string& folder) {
  std::vector<std::string> lines = linesOf(log);
  lines.insert(lines.begin() + 2, {"NUMVARS\t1", "VAR\tINSTALLDIR\t" + folder});
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string refusedLine(const std::string& log) {
  return "ERROR: The action log " + log + " is not the one " + ProductSampleRun::kName +
         " registered (it was changed or replaced since); nothing was uninstalled and the product "
         "stays installed";
}

enum class Change { OneByte, TheUsersDocuments, ABlockAheadOfTheFormatLine };
enum class Road { RegisteredCommand, BareUninstallFile };

struct VariableCase {
  const char* name;
  Change change;
  Road road;
};

const VariableCase kVariableCases[] = {
    {"OneByteThroughTheRegisteredCommand", Change::OneByte, Road::RegisteredCommand},
    {"OneByteThroughTheBareUninstallFile", Change::OneByte, Road::BareUninstallFile},
    {"TheUsersDocumentsThroughTheRegisteredCommand", Change::TheUsersDocuments,
     Road::RegisteredCommand},
    {"TheUsersDocumentsThroughTheBareUninstallFile", Change::TheUsersDocuments,
     Road::BareUninstallFile},
    {"ABlockAheadOfTheFormatLineThroughTheRegisteredCommand", Change::ABlockAheadOfTheFormatLine,
     Road::RegisteredCommand},
};

class InstallerVouchedLogVariables : public ::testing::TestWithParam<VariableCase> {};

TEST_P(InstallerVouchedLogVariables, AChangedValueUndoesNothing) {
  const VariableCase& c = GetParam();
  ProgramMachine m(std::string(PRODUCT_SAMPLE) + "/install.xml");
  const std::string documents = plat::knownFolder(plat::KnownFolder::Documents);
  const std::string usersLog = documents + "\\uninstall\\install.log";
  ASSERT_TRUE(plat::createDirectory(documents + "\\uninstall"));
  writeHostFile(m.root.hostPath(usersLog), "the user's own log\r\n");
  const plat::testing::HostToolRun installed = m.install({"-auto"});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  const std::string log = m.file(ProductSampleRun::kLog);
  ASSERT_NE(log.find(std::string(kInstallDirLine) + "\r\n"), std::string::npos) << log;
  writeHostFile(m.root.hostPath(ProductSampleRun::kLog),
                c.change == Change::OneByte ? withInstallDir(log, "C:\\Program Files\\Tarm")
                : c.change == Change::TheUsersDocuments
                    ? withInstallDir(log, documents)
                    : withBlockAheadOfTheFormatLine(log, documents));
  const std::string registered = registeredUninstallString(ProductSampleRun::kName);
  const MachineSnapshot before = machineSnapshot();

  const plat::testing::HostToolRun run =
      c.road == Road::RegisteredCommand
          ? m.uninstallAsRegistered(ProductSampleRun::kName)
          : m.run({"-gui=0", "-uninstallFile=" + std::string(ProductSampleRun::kLog)});
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  EXPECT_EQ(run.out, refusedLine(ProductSampleRun::kLog) + "\n");
  EXPECT_EQ(m.file(usersLog), "the user's own log\r\n");
  EXPECT_EQ(registeredUninstallString(ProductSampleRun::kName), registered);
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
}

INSTANTIATE_TEST_SUITE_P(Roads, InstallerVouchedLogVariables, ::testing::ValuesIn(kVariableCases),
                         [](const ::testing::TestParamInfo<VariableCase>& info) {
                           return std::string(info.param.name);
                         });

// A product registered before registrations kept their log's digest (its log of format 2): a log
// whose end record no longer matches its lines (a record changed) is refused before anything runs.
// One whose end record was computed again is uninstalled from as it stands, changed values and all
// (the digest of format 2 leaves the variables out): the log it deletes last is the one its
// registration names, never the place its INSTALLDIR value makes (the user's
// Documents\uninstall\install.log), and the script's wildcards delete nothing in a folder the
// installation did not make.
TEST(InstallerVouchedLog, TheLogDeletedIsTheOneTheRegistrationNames) {
  ProgramMachine m(std::string(PRODUCT_SAMPLE) + "/install.xml");
  const std::string documents = plat::knownFolder(plat::KnownFolder::Documents);
  const std::string usersLog = documents + "\\uninstall\\install.log";
  ASSERT_TRUE(plat::createDirectory(documents + "\\uninstall"));
  writeHostFile(m.root.hostPath(usersLog), "the user's own log\r\n");
  writeHostFile(m.root.hostPath(documents + "\\uninstall\\backup.bin"), "the user's own backup\n");
  const MachineSnapshot before = machineSnapshot();
  const plat::testing::HostToolRun installed = m.install({"-auto"});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  ASSERT_TRUE(removeRegistrationValue(ProductSampleRun::kName, "InstallLogDigest"));
  const std::string log = asLogOfFormatTwo(m.file(ProductSampleRun::kLog));
  std::string damaged = log;
  const size_t record = damaged.find("\r\nFILE\tCREATE\tC:\\Program Files\\Tarn\\");
  ASSERT_NE(record, std::string::npos);
  damaged.replace(record, 20, "\r\nFILE\tCREATE\tC:\\Data");
  writeHostFile(m.root.hostPath(ProductSampleRun::kLog), damaged);
  const MachineSnapshot unchanged = machineSnapshot();
  const plat::testing::HostToolRun refused = m.uninstallAsRegistered(ProductSampleRun::kName);
  EXPECT_EQ(refused.exitCode, 255) << refused.out << refused.err;
  EXPECT_EQ(refused.out, std::string("ERROR: The action log ") + ProductSampleRun::kLog + " of " +
                             ProductSampleRun::kName +
                             " was changed since it was written (its records do not match its "
                             "end record); nothing was uninstalled and the product stays "
                             "installed\n");
  EXPECT_EQ(snapshotDifference(unchanged, machineSnapshot()), "") << refused.out;

  writeHostFile(m.root.hostPath(ProductSampleRun::kLog), withInstallDir(log, documents));

  const plat::testing::HostToolRun run = m.uninstallAsRegistered(ProductSampleRun::kName);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(lastLine(run.out), ProductSampleRun::kUninstalled) << run.out;
  EXPECT_EQ(m.file(usersLog), "the user's own log\r\n");
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
}

// A log at the product's place for a product that is not installed, written as the installer
// writes one (format line, end record with the digest of its lines): its records name a user's
// document, a file of the host through Z:\ and a registry key of another vendor. No road replays
// it: each says in one line that no installed product is registered with that log, and fails with
// the machine untouched.
TEST(InstallerVouchedLog, ALogNoRegistrationVouchesForIsNotReplayed) {
  ProgramMachine m(std::string(PRODUCT_SAMPLE) + "/install.xml");
  plat::testing::ScopedTempFolder host("unregistered-log");
  const std::string hostFile = host.file("notes.txt");
  writeHostFile(hostFile, "a file of the host\n");
  const std::string thesis = plat::knownFolder(plat::KnownFolder::Documents) + "\\thesis.txt";
  writeHostFile(m.root.hostPath(thesis), "the user's thesis\r\n");
  ASSERT_EQ(plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor Tools\\Settings]\r\n"
                                     "\"Theme\"=\"dark\"\r\n"),
            0u);
  ASSERT_TRUE(plat::createDirectory("C:\\Program Files\\Tarn"));
  ASSERT_TRUE(plat::createDirectory("C:\\Program Files\\Tarn\\uninstall"));
  writeHostFile(
      m.root.hostPath(ProductSampleRun::kLog),
      withEndRecord({"C:\\Program Files\\Tarn\\uninstall\\install.xml",
                     "C:\\Program Files\\Tarn\\uninstall\\backup.bin", "LOGFORMAT\t3", "NUMVARS\t1",
                     kInstallDirLine, "FILE\tCREATE\t" + thesis, "FILE\tCREATE\tZ:" + hostFile,
                     "REGKEY\t2\tHKEY_LOCAL_MACHINE\tSOFTWARE\\Vendor Tools\\Settings"}));
  const MachineSnapshot before = machineSnapshot();
  const std::string line = std::string(
                               "ERROR: No installed product is registered with the action "
                               "log ") +
                           ProductSampleRun::kLog +
                           ", so nothing was uninstalled. Uninstall a product by the command of "
                           "its registration; to remove what this log names, install its product "
                           "again, then uninstall it\n";

  const std::string log = ProductSampleRun::kLog;
  const std::vector<std::vector<std::string>> roads = {
      {"-gui=0", "-uninstallFile=" + log},
      {"-gui=0", "-uninstall=" + log},
      {"-gui=0", "-uninstall=" + log, "-uninstallApp=" + std::string(ProductSampleRun::kName)},
      {"-gui=0", "-uninstallFile=" + log, "-uninstallApp=" + std::string(ProductSampleRun::kName)},
  };
  for (const std::vector<std::string>& road : roads) {
    SCOPED_TRACE(road[1] + (road.size() > 2 ? " " + road[2] : ""));
    const plat::testing::HostToolRun run = m.run(road);
    EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
    EXPECT_EQ(run.out, line);
    EXPECT_EQ(readHostFile(hostFile), "a file of the host\n");
    EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
  }
}

// The product's own log named alone, without its product: the product is the one whose
// registration names that log and vouches for it, by each road (a registration written without
// -uninstallApp, its log given to the relaunch, or to the bare uninstallation). The product is
// uninstalled whole and the machine is as it was before the installation.
TEST(InstallerVouchedLog, TheLogNamedAloneUninstallsTheProductWhoseRegistrationNamesIt) {
  ProgramMachine m(std::string(PRODUCT_SAMPLE) + "/install.xml");
  const std::string log = ProductSampleRun::kLog;
  enum class Road { RegisteredWithoutProduct, Relaunch, BareUninstallFile };
  const struct {
    const char* name;
    Road road;
  } roads[] = {{"a registration without -uninstallApp", Road::RegisteredWithoutProduct},
               {"-uninstall= of the log alone", Road::Relaunch},
               {"-uninstallFile= of the log alone", Road::BareUninstallFile}};
  const MachineSnapshot before = machineSnapshot();
  for (const auto& c : roads) {
    SCOPED_TRACE(c.name);
    const plat::testing::HostToolRun installed = m.install({"-auto"});
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    plat::testing::HostToolRun run;
    if (c.road == Road::RegisteredWithoutProduct) {
      std::string command = registeredUninstallString(ProductSampleRun::kName);
      const size_t app = command.find(" -uninstallApp=");
      ASSERT_NE(app, std::string::npos) << command;
      command.erase(app);
      std::string escaped;
      for (char ch : command)
        escaped += ch == '\\' || ch == '"' ? std::string("\\") + ch : std::string(1, ch);
      ASSERT_EQ(
          plat::importRegistryText(
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
              std::string(ProductSampleRun::kName) + "]\r\n\"UninstallString\"=\"" + escaped +
              "\"\r\n"),
          0u);
      ASSERT_EQ(registeredUninstallString(ProductSampleRun::kName), command);
      run = m.uninstallAsRegistered(ProductSampleRun::kName);
    } else {
      run = m.run({"-gui=0", (c.road == Road::Relaunch ? "-uninstall=" : "-uninstallFile=") + log});
    }
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(lastLine(run.out), ProductSampleRun::kUninstalled) << run.out;
    EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
  }
}

// A registration that lost its UninstallString (another program's clean-up, a hand in the
// registry) keeps the digest of its log: that log is still the product's. The installer run again
// replaces the earlier version through the log at its script's place, and the new installation
// uninstalls whole by its registered command; the bare uninstallation of the log uninstalls the
// product whole. No road names an internal step as its error, nor advises the road that fails.
TEST(InstallerVouchedLog, ARegistrationThatLostItsCommandStillVouchesForItsLog) {
  enum class Road { InstallAgain, BareUninstallFile };
  const struct {
    const char* name;
    Road road;
  } roads[] = {{"the installer run again", Road::InstallAgain},
               {"-uninstallFile= of the log alone", Road::BareUninstallFile}};
  for (const auto& c : roads) {
    SCOPED_TRACE(c.name);
    ProgramMachine m(std::string(PRODUCT_SAMPLE) + "/install.xml");
    const MachineSnapshot before = machineSnapshot();
    const plat::testing::HostToolRun installed = m.install({"-auto"});
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    {
      plat::HKEY key = nullptr;
      ASSERT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE,
                                 plat::utf16FromUtf8(std::string("SOFTWARE\\Microsoft\\Windows\\"
                                                                 "CurrentVersion\\Uninstall\\") +
                                                     ProductSampleRun::kName)
                                     .c_str(),
                                 plat::KEY_SET_VALUE, &key),
                0u);
      EXPECT_EQ(plat::regDeleteValue(key, u"UninstallString"), 0u);
      plat::regCloseKey(key);
    }
    ASSERT_EQ(registeredUninstallString(ProductSampleRun::kName), "");

    plat::testing::HostToolRun run;
    if (c.road == Road::InstallAgain) {
      run = m.install({"-auto"});
      EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
      EXPECT_EQ(lastLine(run.out), ProductSampleRun::kInstalled) << run.out;
      EXPECT_NE(run.out.find("Replacing the earlier version of Tarn for SketchUp\n"),
                std::string::npos)
          << run.out;
      EXPECT_EQ(run.out.find("WARNING"), std::string::npos) << run.out;
      EXPECT_NE(registeredUninstallString(ProductSampleRun::kName).find(ProductSampleRun::kLog),
                std::string::npos);
      run = m.uninstallAsRegistered(ProductSampleRun::kName);
    } else {
      run = m.run({"-gui=0", std::string("-uninstallFile=") + ProductSampleRun::kLog});
    }
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(lastLine(run.out), ProductSampleRun::kUninstalled) << run.out;
    for (const char* word : {"Obtaining", "install its product again", "WARNING", "ERROR"}) {
      EXPECT_EQ(run.out.find(word), std::string::npos) << word << "\n" << run.out;
    }
    EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
  }
}

// The upgrade fixture's first version replaced a file of the user's (C:\User Data\settings.ini,
// saved first). Its backup file is then written anew by another program: the saved copy holds
// other bytes, its digest and the table of digests computed again, as the installer computes them.
// The registered uninstallation gives nothing of it back: the file stays as the product left it,
// the uninstallation fails and says why, and the product stays registered with its backup file.
TEST(InstallerVouchedLog, ABackupFileWrittenAnewWithItsTableGivesNothingBack) {
  ProgramMachine m(std::string(INSTALLER_FIXTURES) + "/upgrade/v1/install.xml");
  const char kApp[] = "Upgrade Product";
  const char kSettings[] = "C:\\User Data\\settings.ini";
  const char kBackup[] = "C:\\Program Files\\Upgrade\\uninstall\\backup.bin";
  ASSERT_TRUE(plat::createDirectory("C:\\User Data"));
  writeHostFile(m.root.hostPath(kSettings), "[User]\r\nMine=1\r\n");
  const plat::testing::HostToolRun installed = m.install({"-auto"});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  const std::string product = m.file(kSettings);
  ASSERT_NE(product, "[User]\r\nMine=1\r\n");
  {
    // The planted copy under the file's own name, with the checksum of the installed file, so that
    // a restore would take it.
    writeHostFile(m.root.hostPath(kSettings), "[User]\r\nPlanted=1\r\n");
    BackupFile planted;
    ASSERT_EQ(planted.openWrite(kBackup), 0);
    const uint32_t installedSum =
        contentChecksum(reinterpret_cast<const unsigned char*>(product.data()), product.size());
    ASSERT_TRUE(planted.addFile(kSettings, static_cast<int>(sizeof kSettings), installedSum, true)
                    .isEmpty());
    ASSERT_EQ(planted.close(), 0);
    writeHostFile(m.root.hostPath(kSettings), product);
  }
  const std::string backup = m.file(kBackup);
  const std::string registered = registeredUninstallString(kApp);

  const plat::testing::HostToolRun run = m.uninstallAsRegistered(kApp);
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  EXPECT_NE(run.out.find(std::string("FAILED to restore the saved files of ") + kBackup +
                         ": they are not the ones the action log names\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(m.file(kSettings), product);
  EXPECT_EQ(m.file(kBackup), backup);
  EXPECT_EQ(registeredUninstallString(kApp), registered);
}

}  // namespace
