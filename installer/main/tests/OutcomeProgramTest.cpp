// One outcome for a run of the installer program: the last line on the console and the exit code
// come from the same place and agree, a step that succeeds never makes a failed run succeed, and a
// failure whose reason only the debug log knew is told in one line with where that log is. Each
// test runs the program as a user does, in a machine root of its own, and looks at the machine too.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramMachine.h"
#include "ProductSampleRun.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryIo.h"
#include "tutils/InstallerChecksum.h"

namespace {

const std::string kConsole = std::string(CONSOLE_SAMPLE) + "/install.xml";
const std::string kProduct = std::string(PRODUCT_SAMPLE) + "/install.xml";
const char kRuns[] = "C:\\ProgramData\\QuillGroup\\installer-runs";
using namespace ProductSampleRun;

// The last line and the exit code of a run agree with the outcome expected: 0 with the word of
// success, 255 (-1) with the word of failure, and the other word nowhere.
::testing::AssertionResult endsWith(const plat::testing::HostToolRun& run, bool success,
                                    const char* successWord, const char* failureWord) {
  const int code = success ? 0 : 255;
  const std::string word = success ? successWord : failureWord;
  const std::string other = success ? failureWord : successWord;
  if (!run.started) return ::testing::AssertionFailure() << "not started";
  if (run.exitCode != code || lastLine(run.out) != word ||
      run.out.find(other) != std::string::npos) {
    return ::testing::AssertionFailure()
           << "exit code " << run.exitCode << ", last line \"" << lastLine(run.out) << "\"\n---\n"
           << run.out << run.err;
  }
  return ::testing::AssertionSuccess();
}

// The product sample installed unattended; the machine as it was before in *before.
void installProduct(ProgramMachine& m, MachineSnapshot* before) {
  *before = machineSnapshot();
  const plat::testing::HostToolRun installed = m.install({"-auto"});
  ASSERT_TRUE(endsWith(installed, true, kInstalled, kInstallFailed));
  ASSERT_TRUE(plat::exists(kLog));
  ASSERT_FALSE(registeredUninstallString(kName).empty());
}

// The replay cannot delete one of the product's files (a folder with a file of the user's stands
// in its place): the unregistration that follows succeeds, yet the run has failed, and the product
// stays registered. Once the user's folder is gone, the registered command gives the machine back
// as it was before the installation.
TEST(InstallerOutcome, AnUninstallationWhoseReplayFailedEndsInTheErrorWordAndFails) {
  ProgramMachine m(kProduct);
  MachineSnapshot before;
  installProduct(m, &before);
  const char kReadme[] = "C:\\Program Files\\Tarn\\docs\\readme.txt";
  ASSERT_TRUE(plat::removeFile(kReadme));
  ASSERT_TRUE(plat::createDirectory(kReadme));
  writeHostFile(m.root.hostPath(std::string(kReadme) + "\\mine.txt"), "the user's\n");

  const plat::testing::HostToolRun run = m.uninstallAsRegistered(kName);
  EXPECT_TRUE(endsWith(run, false, kUninstalled, kUninstallFailed));
  EXPECT_NE(
      run.out.find(std::string("FAILED to delete ") + kReadme + ": Access is denied (error 5)\n"),
      std::string::npos)
      << run.out;
  // Why, with the system's reason, in the line before the last word.
  EXPECT_NE(run.out.find(std::string("\nERROR: Could not delete the file ") + kReadme +
                         ": Access is denied (error 5)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(m.file(std::string(kReadme) + "\\mine.txt"), "the user's\n");
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn\\bin\\TarnRender.dll"));
  EXPECT_NE(registeredUninstallString(kName).find("-uninstall"), std::string::npos) << run.out;

  ASSERT_TRUE(plat::removeFile(std::string(kReadme) + "\\mine.txt"));
  ASSERT_TRUE(plat::removeDirectory(kReadme));
  const plat::testing::HostToolRun again = m.uninstallAsRegistered(kName);
  EXPECT_TRUE(endsWith(again, true, kUninstalled, kUninstallFailed));
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << again.out;
  EXPECT_EQ(runFilesLeft(), "") << again.out;
}

// The product's action log lost its last lines (its end record with them): the uninstallation
// replays what is left and fails, says in one line that the log was cut short, and keeps the
// product registered with its log and backup file. With its whole log back, it runs again and
// gives the machine back as it was before the installation. (A product registered before
// registrations kept their log's digest: one that keeps it replays no log but the one it vouches
// for, ForgedLogProgramTest.)
TEST(InstallerOutcome, AnUninstallationFromACutLogFailsAndKeepsTheProduct) {
  ProgramMachine m(kProduct);
  MachineSnapshot before;
  installProduct(m, &before);
  // Installed before registrations kept the log's digest.
  ASSERT_TRUE(removeRegistrationValue(kName, "InstallLogDigest"));
  writeHostFile(m.root.hostPath(kLog), asLogOfFormatTwo(m.file(kLog)));
  const char kBackup[] = "C:\\Program Files\\Tarn\\uninstall\\backup.bin";
  const std::string log = m.file(kLog);
  const std::string backup = m.file(kBackup);
  // Cut before its last file record.
  const size_t last = log.rfind("\r\nFILE\t");
  ASSERT_NE(last, std::string::npos);
  const std::string cut = log.substr(0, last + 2);
  writeHostFile(m.root.hostPath(kLog), cut);

  const plat::testing::HostToolRun run = m.uninstallAsRegistered(kName);
  EXPECT_TRUE(endsWith(run, false, kUninstalled, kUninstallFailed));
  EXPECT_NE(run.out.find(std::string("\nFAILED to uninstall completely: the action log ") + kLog +
                         " ends before its last record; the product stays installed\n"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(registeredUninstallString(kName).empty());
  EXPECT_EQ(m.file(kLog), cut);
  EXPECT_EQ(m.file(kBackup), backup);

  writeHostFile(m.root.hostPath(kLog), log);
  EXPECT_TRUE(endsWith(m.uninstallAsRegistered(kName), true, kUninstalled, kUninstallFailed));
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "");
}

// The registry refuses every change of the machine's environment while the desktop sample is
// uninstalled: its variables cannot be given back. The uninstallation fails (it said it had
// succeeded, with the failures in its summary, and unregistered the product) and keeps the product
// registered with its log; run again once the registry allows it, it gives the machine back as it
// was before the installation.
TEST(InstallerOutcome, AnUninstallationWhoseEnvironmentTheRegistryRefusesFailsAndRunsAgain) {
  ProgramMachine m(std::string(DESKTOP_SAMPLE) + "/install.xml");
  const char kDesktop[] = "Tarn Desktop Tools";
  ASSERT_EQ(plat::importRegistryText(readHostFile(std::string(DESKTOP_SAMPLE) + "/machine.reg")),
            0u);
  ASSERT_TRUE(plat::createDirectory("C:\\Host App"));
  writeHostFile(m.root.hostPath("C:\\Host App\\host.ini"),
                "[General]\r\nName=Host\r\n\r\n[Paths]\r\nData=C:\\Data\r\n");
  const MachineSnapshot before = machineSnapshot();
  ASSERT_TRUE(endsWith(m.install({"-auto"}), true, kInstalled, kInstallFailed));

  ASSERT_TRUE(plat::setRegistryDeniedKeys(
      {"write HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"}));
  const plat::testing::HostToolRun refused = m.uninstallAsRegistered(kDesktop);
  ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
  EXPECT_TRUE(endsWith(refused, false, kUninstalled, kUninstallFailed));
  EXPECT_NE(refused.out.find("\nFAILED to remove TARN_HOME: Access is denied (error 5)\n"),
            std::string::npos)
      << refused.out;
  EXPECT_FALSE(registeredUninstallString(kDesktop).empty());
  EXPECT_TRUE(plat::exists("C:\\Program Files\\Tarn Desktop\\uninstall\\install.log"));

  const plat::testing::HostToolRun again = m.uninstallAsRegistered(kDesktop);
  EXPECT_TRUE(endsWith(again, true, kUninstalled, kUninstallFailed));
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << again.out;
}

// The registered uninstall command run a second time, once the product is gone: its action log is
// gone with it. There is nothing to uninstall: the command says the product is not installed and
// succeeds (the state the user asks for holds), without telling a removal again; nothing is
// touched.
TEST(InstallerOutcome, ASecondUninstallationThroughTheRegisteredCommandSaysItIsNotInstalled) {
  ProgramMachine m(kProduct);
  MachineSnapshot before;
  installProduct(m, &before);
  const std::vector<std::string> command = {"-uninstall=" + std::string(kLog),
                                            "-uninstallApp=" + std::string(kName), "-gui=0"};
  ASSERT_TRUE(endsWith(m.uninstallAsRegistered(kName), true, kUninstalled, kUninstallFailed));
  ASSERT_EQ(snapshotDifference(before, machineSnapshot()), "");

  const plat::testing::HostToolRun again = m.run(command);
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_EQ(lastLine(again.out),
            std::string(kName) + " is not installed: there is nothing to uninstall")
      << again.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "");
  // A product still registered whose log is gone cannot be uninstalled: the run fails and says
  // why, with the system's reason and where the debug log is.
  ASSERT_EQ(plat::importRegistryText(
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                "Tarn for SketchUp]\r\n\"DisplayName\"=\"Tarn for SketchUp\"\r\n"),
            0u);
  std::vector<std::string> debugged = command;
  debugged.push_back("-debug=1");
  const plat::testing::HostToolRun logged = m.run(debugged);
  EXPECT_EQ(logged.exitCode, 255) << logged.out << logged.err;
  EXPECT_EQ(lastLine(logged.out), "ERROR: Could not open the action log (" + std::string(kLog) +
                                      "): The system cannot find the path specified (error 3). "
                                      "The debug log is " +
                                      m.lastDebugLogPath())
      << logged.out;
}

// The product's registration was removed, its log left: no registration vouches for that log any
// more (its records may name anything), so nothing is undone from it, by the relaunch road as by
// the bare -uninstallFile. The uninstallation fails before any change and says why in one line.
TEST(InstallerOutcome, AnUninstallationOfAProductNoLongerRegisteredFailsAndSaysWhy) {
  ProgramMachine m(kProduct);
  MachineSnapshot before;
  installProduct(m, &before);
  ASSERT_TRUE(removeRegistration(kName));
  const MachineSnapshot installed = machineSnapshot();

  for (const std::string& road :
       {"-uninstall=" + std::string(kLog), "-uninstallFile=" + std::string(kLog)}) {
    SCOPED_TRACE(road);
    const plat::testing::HostToolRun run = m.run({road, "-gui=0"});
    EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
    EXPECT_EQ(run.out, "ERROR: No installed product is registered with the action log " +
                           std::string(kLog) +
                           ", so nothing was uninstalled. Uninstall a product by the command of "
                           "its registration; to remove what this log names, install its product "
                           "again, then uninstall it\n");
    EXPECT_EQ(snapshotDifference(installed, machineSnapshot()), "") << run.out;
  }
}

// A first installation stopped half way, whose journal the next run could not trust (others may
// read it) and set aside: each file of that run given to -uninstallFile (its temporary log and
// backup file, or the product's log once the log had taken its place) is refused before any
// change, naming the file given, the set-aside journal and the log that names what the run made:
// installing the product again would take those files for ones that were there before.
TEST(InstallerOutcome, AFileOfAStoppedRunThatWasSetAsideIsRefusedWithWhatToDo) {
  struct Case {
    const char* name;
    const char* op;    // the change after which the run is stopped: the first of this kind...
    const char* path;  // ...on a path that ends so (host separators)
  };
  for (const Case& c :
       {Case{"before its log took its place", "create", "/Tarn/bin/tarncmd.exe"},
        Case{"after its log took its place", "rename", "/Tarn/uninstall/install.log"}}) {
    SCOPED_TRACE(c.name);
    ProgramMachine m(kProduct);
    std::string changes;
    // The changes of a whole installation counted, then the product removed again; the second
    // time on the machine as the stopped run finds it (the folder of runs and the clean-up log
    // made by the first).
    for (int i = 0; i < 2; ++i) {
      changes = m.root.path() + "/changes-" + std::to_string(i) + ".log";
      const plat::testing::HostToolRun counted = plat::testing::runHostTool(
          {"env", "PLAT_CHANGE_LOG=" + changes, m.program, "-gui=0", "-auto"}, "", 120000);
      ASSERT_EQ(counted.exitCode, 0) << counted.out << counted.err;
      ASSERT_TRUE(endsWith(m.uninstallAsRegistered(kName), true, kUninstalled, kUninstallFailed));
    }
    std::string stopAt;
    for (const std::string& line : linesOf(readHostFile(changes))) {
      std::vector<std::string> fields;
      for (size_t from = 0; from <= line.size();) {
        const size_t tab = std::min(line.find('\t', from), line.size());
        fields.push_back(line.substr(from, tab - from));
        from = tab + 1;
      }
      const std::string end = c.path;
      if (fields.size() == 4 && fields[2] == c.op && fields[3].size() >= end.size() &&
          fields[3].compare(fields[3].size() - end.size(), end.size(), end) == 0) {
        stopAt = fields[0];
        break;
      }
    }
    ASSERT_FALSE(stopAt.empty());
    const plat::testing::HostToolRun stopped =
        plat::testing::runHostTool({"env", "PLAT_CHANGE_LOG=/dev/null",
                                    "PLAT_KILL_AT_CHANGE=" + stopAt, m.program, "-gui=0", "-auto"},
                                   "", 120000);
    ASSERT_EQ(stopped.exitCode, 137) << stopped.out << stopped.err;
    std::vector<plat::DirEntry> entries;
    ASSERT_TRUE(plat::listDirectory(kRuns, "tninstall-run-*", entries));
    std::string journal;
    std::vector<std::string> runFiles;
    for (const plat::DirEntry& entry : entries) {
      const std::string path = std::string(kRuns) + "\\" + entry.name;
      // The journal is "tninstall-run-XXXXXX.tmp", the run's files "tninstall-run-XXXXXX-<n>.tmp".
      if (entry.name.find('-', 14) == std::string::npos) {
        journal = path;
      } else {
        runFiles.push_back(path);
      }
    }
    ASSERT_FALSE(journal.empty());
    ASSERT_EQ(::chmod(m.root.hostPath(journal).c_str(), 0644), 0);
    const plat::testing::HostToolRun refused = m.install({"-auto"});
    ASSERT_EQ(refused.exitCode, 255) << refused.out;
    const std::string kept = journal.substr(0, journal.size() - 4) + ".kept";
    ASSERT_TRUE(plat::exists(kept)) << refused.out;
    const MachineSnapshot left = machineSnapshot();

    std::vector<std::string> given = runFiles;
    if (plat::exists(kLog)) given.push_back(kLog);
    ASSERT_GE(given.size(), 2u);
    const std::string runLog = plat::exists(kLog) ? kLog : runFiles.front();
    for (const std::string& file : given) {
      SCOPED_TRACE(file);
      const plat::testing::HostToolRun run = m.run({"-uninstallFile=" + file, "-gui=0"});
      EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
      EXPECT_EQ(run.out, "ERROR: The action log " + file +
                             " belongs to a stopped run that could not be recovered (its journal "
                             "is kept as " +
                             kept +
                             "), so nothing was uninstalled. What that run made stays until you "
                             "remove it: the FILE and DIR lines of " +
                             runLog + " name its files and folders\n");
      EXPECT_EQ(snapshotDifference(left, machineSnapshot()), "");
    }
  }
}

// The old version is registered without an action log to uninstall it from: its removal fails,
// the copy step and the registration that follow succeed. The run has committed: it succeeds, and
// tells the failed removal once, as a warning with its reason.
TEST(InstallerOutcome, AnInstallationAfterAFailedRemovalOfTheOldVersionCommitsWithAWarning) {
  ProgramMachine m(kConsole);
  ASSERT_EQ(plat::importRegistryText(
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                "Tarn for SketchUp]\r\n\"UninstallString\"=\"\\\"C:\\\\Old\\\\setup.exe\\\"\"\r\n"),
            0u);
  const plat::testing::HostToolRun run = m.install({"-auto", "-VARIABLE_ACCEPTED=1", "-debug=1"});
  EXPECT_TRUE(endsWith(run, true, kInstalled, kInstallFailed));
  const std::string warning =
      "\nWARNING: The earlier installation could not be removed completely: The registration of "
      "\"Tarn for SketchUp\" names no action log to uninstall it from\n";
  EXPECT_NE(run.out.find(warning), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  // The script went on: the product is installed and registered.
  EXPECT_TRUE(plat::exists("C:\\Program Files\\Tarn\\docs\\licence.rtf"));
  EXPECT_NE(registeredUninstallString(kName).find("-uninstall"), std::string::npos);
}

// The earlier installation's removal fails on one file (a folder of the user's stands where its
// log says it made a file): the new installation commits, telling the failure as a warning, and
// its action log keeps no error of that run. Its uninstallation, from its own work alone,
// succeeds and gives the machine back as it was (the user's folder stays), each run's last line
// agreeing with its exit code. The folders the earlier installation made were there when the new
// installation came (its uninstall folder held the log the failed removal kept): the new
// installation names them as its own, and its uninstallation leaves no folder of the product but
// one that holds the user's folder. (The earlier installation's registration keeps no digest of
// its log, as one made before registrations kept it: that log is replayed as it stands.)
TEST(InstallerOutcome, AFailedRemovalOfTheEarlierVersionIsNotCarriedIntoTheNextUninstallation) {
  struct Case {
    const char* name;
    const char* usersFolder;
    bool productFolderHoldsIt;
  };
  for (const Case& c : {Case{"in the product's folder", "C:\\Program Files\\Tarn\\mine", true},
                        Case{"elsewhere", "C:\\Tarn notes", false}}) {
    SCOPED_TRACE(c.name);
    ProgramMachine m(kProduct);
    MachineSnapshot before;
    installProduct(m, &before);
    ASSERT_TRUE(removeRegistrationValue(kName, "InstallLogDigest"));
    writeHostFile(m.root.hostPath(kLog), asLogOfFormatTwo(m.file(kLog)));
    const std::string notes = std::string(c.usersFolder) + "\\notes.txt";
    ASSERT_TRUE(plat::createDirectory(c.usersFolder));
    writeHostFile(m.root.hostPath(notes), "the user's\n");
    writeHostFile(m.root.hostPath(kLog),
                  m.file(kLog) + std::string("FILE\tCREATE\t") + c.usersFolder + "\r\n");

    const plat::testing::HostToolRun again = m.install({"-auto"});
    EXPECT_TRUE(endsWith(again, true, kInstalled, kInstallFailed));
    EXPECT_NE(
        again.out.find("\nWARNING: The earlier installation could not be removed completely\n"),
        std::string::npos)
        << again.out;
    // Told once, where it happened: the console lists it under no summary again.
    EXPECT_EQ(again.out.find("summary"), std::string::npos) << again.out;
    EXPECT_EQ(m.file(kLog).find("ERROR"), std::string::npos) << m.file(kLog);

    const plat::testing::HostToolRun removed = m.uninstallAsRegistered(kName);
    EXPECT_TRUE(endsWith(removed, true, kUninstalled, kUninstallFailed));
    EXPECT_EQ(m.file(notes), "the user's\n");
    EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn\\uninstall")) << removed.out;
    EXPECT_EQ(plat::exists("C:\\Program Files\\Tarn"), c.productFolderHoldsIt) << removed.out;
    EXPECT_EQ(removed.out.find("Left ") != std::string::npos, c.productFolderHoldsIt)
        << removed.out;
    ASSERT_TRUE(plat::removeFile(notes));
    ASSERT_TRUE(plat::removeDirectory(c.usersFolder));
    if (c.productFolderHoldsIt) {
      EXPECT_TRUE(plat::removeDirectory("C:\\Program Files\\Tarn"));
    }
    EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << again.out << removed.out;
  }
}

// The product names a folder on a network share that does not exist: the copy step cannot make it.
// The installation is reverted and fails; its last reason names that folder with the system's
// reason, and no line says that the temporary files the revert removed stay.
TEST(InstallerOutcome, AFolderThatCannotBeMadeIsTheLastReasonWithTheSystemsReason) {
  ProgramMachine m(std::string(INSTALLER_FIXTURES) + "/network-dest/install.xml");
  const MachineSnapshot before = machineSnapshot();
  const plat::testing::HostToolRun run = m.install({"-auto"});
  EXPECT_TRUE(endsWith(run, false, kInstalled, kInstallFailed));
  const std::string reason =
      "\nERROR: Could not create the folder \\\\server\\share\\network product\\: The system "
      "cannot find the path specified (error 3)\n" +
      std::string(kInstallFailed);
  EXPECT_NE(run.out.find(reason), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("stays in"), std::string::npos) << run.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
}

// The script named on the log's first line is gone: the start-up fails, and the user learns why
// and where the debug log is, then the word of failure; nothing is touched. (The log is that of a
// product registered before registrations kept their log's digest.)
TEST(InstallerOutcome, AnUninstallationWhoseScriptIsMissingSaysWhyAndWhereTheDebugLogIs) {
  ProgramMachine m(kConsole);
  ASSERT_TRUE(plat::createDirectory("C:\\Product"));
  writeHostFile(m.root.hostPath("C:\\Product\\install.log"),
                "C:\\Missing\\install.xml\r\nC:\\Product\\backup.bin\r\nNUMVARS\t0\r\n"
                "FILE\tCREATE\tC:\\Product\\install.log\r\n");
  ASSERT_EQ(plat::importRegistryText(
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                "Product]\r\n\"UninstallString\"=\"\\\"C:\\\\Old\\\\setup.exe\\\" "
                "-uninstall=\\\"C:\\\\Product\\\\install.log\\\"\"\r\n"),
            0u);
  const MachineSnapshot before = machineSnapshot();

  const plat::testing::HostToolRun run =
      m.run({"-uninstallFile=C:\\Product\\install.log", "-gui=0", "-debug=1"});
  EXPECT_TRUE(endsWith(run, false, kUninstalled, kUninstallFailed));
  EXPECT_NE(run.out.find("\nERROR: Failed reading installation file (C:\\Missing\\install.xml). "
                         "The debug log is " +
                         m.lastDebugLogPath() + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
}

// The payload behind the program is damaged where it begins, and the self-check was made again
// over the damaged file: the check passes, the payload cannot be read, and the user learns it.
TEST(InstallerOutcome, APayloadThatPassesTheSelfCheckButCannotBeReadSaysWhy) {
  ProgramMachine m(kConsole);
  std::string bytes = readHostFile(m.program);
  // Where the payload begins: the packing tool wrote it into the 4 bytes (little-endian) before
  // the offset marker of the program's data.
  const size_t offsetMarker = bytes.find(std::string("ARYIMAGEOFFSET_\0", 16));
  ASSERT_NE(offsetMarker, std::string::npos);
  ASSERT_GE(offsetMarker, 4u);
  size_t payloadStart = 0;
  for (int i = 3; i >= 0; --i) {
    payloadStart = payloadStart * 256 + static_cast<unsigned char>(bytes[offsetMarker - 4 + i]);
  }
  const size_t marker = bytes.rfind("v2sum: ");
  ASSERT_NE(marker, std::string::npos);
  ASSERT_LT(payloadStart, marker);
  bytes.resize(marker);
  bytes[payloadStart] ^= 0x55;
  writeHostFile(m.program, bytes);
  ASSERT_EQ(TUtils::writeInstallerChecksum("C:\\Setup\\installer"), 0);
  ASSERT_TRUE(TUtils::verifyInstallerChecksum("C:\\Setup\\installer"));
  const MachineSnapshot before = machineSnapshot();

  const plat::testing::HostToolRun run = m.install({"-auto", "-debug=1"});
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  EXPECT_EQ(lastLine(run.out),
            "ERROR: The installer's payload could not be read (error -5). The "
            "debug log is " +
                m.lastDebugLogPath())
      << run.out;
  EXPECT_EQ(run.out.find(kInstalled), std::string::npos) << run.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
}

}  // namespace

// Without a display the registered uninstall command cannot open its window: it says so plainly,
// with how to uninstall on the console (not the toolkit's own complaint, nor how to install),
// fails, and leaves the product installed and registered.
TEST(InstallerOutcome, TheUninstallCommandWithoutADisplaySaysHowToUninstallOnTheConsole) {
  ProgramMachine m(kProduct);
  MachineSnapshot before;
  installProduct(m, &before);
  std::vector<std::string> args = plat::splitCommandLine(registeredUninstallString(kName));
  ASSERT_FALSE(args.empty());
  args[0] = plat::toHostPath(args[0]);
  args.insert(args.begin(), {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"});
  const plat::testing::HostToolRun run = plat::testing::runHostTool(args, "", 120000);
  ASSERT_TRUE(run.started);
  EXPECT_NE(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.err.find("The uninstaller cannot open its window: no display is available. To "
                         "uninstall on the console, run the uninstall command again with "
                         "-gui=0.\n"),
            std::string::npos)
      << run.err;
  for (const char* absent : {"GTK", "DISPLAY", "to install"}) {
    EXPECT_EQ(run.err.find(absent), std::string::npos) << absent << "\n" << run.err;
  }
  EXPECT_FALSE(registeredUninstallString(kName).empty());
  EXPECT_TRUE(plat::exists(kLog));
}
