// What the recovery of a stopped run reads is input: journals planted with paths their entries may
// not name are never acted on (the user's files stay, the journal is set aside, the run fails once
// and the next one installs); a real stopped run's journal cut at every line or with a byte
// changed never costs the user's replaced file; a roll-back whose saved copies are gone ends and
// names what it leaves; the product's own log named alone finds the run that stopped over it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ActionsTestSupport.h"
#include "actions/logs/BackupFile.h"
#include "engine/RunJournal.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/MadeTime.h"
#include "plat/Paths.h"
#include "plat/testing/BirthOrderCopy.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace fs = std::filesystem;

namespace {

using plat::testing::HostToolRun;
using plat::testing::runHostTool;

const char kLoader[] = "C:\\Host App\\plugins\\loader.rb";
const char kProduct[] = "Fixture App";
const char kActionLog[] = "C:\\Program Files\\Fixture App\\uninstall\\install.log";
const char kBackup[] = "C:\\Program Files\\Fixture App\\uninstall\\backup.dat";
const char kLogFolder[] = "C:\\Program Files\\Fixture App\\uninstall";

std::vector<std::string> installArgs(const std::string& setup) {
  return {setup, "-gui=0", "-auto"};
}

// The journals set aside in the folder of runs.
std::vector<std::string> setAsideJournals() {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(RunJournal::folder(), "tninstall-run-*.kept", entries);
  std::vector<std::string> paths;
  for (const plat::DirEntry& entry : entries)
    paths.push_back(RunJournal::folder() + "\\" + entry.name);
  return paths;
}

// True when a file of the folder of runs holds these bytes: a saved copy that is kept.
bool keptInRunsFolder(const std::string& bytes) {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(RunJournal::folder(), "*", entries);
  for (const plat::DirEntry& entry : entries) {
    if (readMachineFile(RunJournal::folder() + "\\" + entry.name).find(bytes) !=
        std::string::npos) {
      return true;
    }
  }
  return false;
}

// Notes an entry of up to five fields.
bool noteEntry(RunJournal& journal, const std::vector<std::string>& fields) {
  switch (fields.size()) {
    case 1:
      return journal.note({fields[0]});
    case 2:
      return journal.note({fields[0], fields[1]});
    case 3:
      return journal.note({fields[0], fields[1], fields[2]});
    case 4:
      return journal.note({fields[0], fields[1], fields[2], fields[3]});
    default:
      return journal.note({fields[0], fields[1], fields[2], fields[3], fields[4]});
  }
}

// An entry as the installer writes it: "FINAL" log backup, "UNINSTALL" log and "REMOVE" file with
// the digests of the files they name, as they are when it is noted.
std::vector<std::string> withDigests(std::vector<std::string> fields) {
  if (fields[0] == RunJournal::kFinal && fields.size() == 3) {
    fields.push_back(fileDigestOf(fields[1]));
    fields.push_back(fileDigestOf(fields[2]));
  } else if ((fields[0] == RunJournal::kUninstall || fields[0] == RunJournal::kRemove) &&
             fields.size() == 2) {
    fields.push_back(fileDigestOf(fields[1]));
  }
  return fields;
}

// Waits until a file made now has a later birth time than the file at `path`: what is made from
// here on is told apart from it by birth times, which the file system takes from a coarse clock.
void waitForALaterBirthThan(const std::string& path) {
  int64_t made = 0, probeMade = 0;
  ASSERT_TRUE(plat::getMadeTime(path, &made)) << path;
  const std::string probe = plat::knownFolder(plat::KnownFolder::Documents) + "\\probe";
  do {
    plat::removeFile(probe);
    writeMachineFile(probe, "");
    ASSERT_TRUE(plat::getMadeTime(probe, &probeMade));
  } while (probeMade <= made);
  plat::removeFile(probe);
}

class ActionsJournalRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = packProduct(temp_, copyFixtureProduct(temp_), INSTALLER_PATH);
    prepareFixtureHost();
  }

  plat::testing::ScopedTempFolder temp_{"journals"};
  plat::testing::ScopedMachineRoot root_;
  std::string setup_;
};

// Each kind of entry naming what it may not (another's file, a folder, a path with "..", the
// host's root Z:, a network path, a drive's root, a word nobody writes, a user's file set aside
// over or saved in a backup file of the run's that no log of the run names), planted as a stopped
// run of the product: the next installation acts on none of it. It says which journal it refused,
// sets it aside, changes nothing and fails; the installation after it installs.
TEST_F(ActionsJournalRecovery, APlantedJournalIsNeverActedOn) {
  const std::string documents = plat::knownFolder(plat::KnownFolder::Documents);
  const std::string mine = documents + "\\mine.txt";
  const std::string hostFile = temp_.file("host.txt");
  const std::string onHost = plat::toWindowsPath(hostFile);
  ASSERT_EQ(onHost.rfind("Z:\\", 0), 0u) << onHost;
  const std::string runs = RunJournal::folder();
  ASSERT_TRUE(RunJournal::prepareFolder(nullptr));
  struct Case {
    const char* name;
    RunJournal::Kind kind;
    std::vector<std::vector<std::string>> entries;  // "<own>" is a temporary file of the run
    // The entries as an earlier version of the installer wrote them: without the digests of the
    // files "FINAL", "UNINSTALL" and "REMOVE" name (withDigests adds them otherwise).
    bool earlierVersion = false;
  };
  const std::string own = "<own>";
  // A backup file of the run's that holds other bytes for the user's file.
  const std::string ownBackup = "<own backup>";
  // An action log of three lines whose header names the user's file as its backup file, and one
  // whose uninstall copy of the script is another product's.
  const std::string evilLog = documents + "\\evil.log";
  const std::string otherLog = documents + "\\other.log";
  const std::string otherScript = documents + "\\other.xml";
  // A copy of the product's action log and backup file archived by the user (the log's header
  // names the backup file beside it), made before the journal.
  const std::string archivedLog = "C:\\Backups\\install.log";
  const std::string archivedBackup = "C:\\Backups\\backup.bin";
  std::string backupBytes;
  {
    writeMachineFile(archivedBackup, "");
    writeMachineFile(mine, "the user's archived file\n");
    BackupFile backup;
    ASSERT_EQ(backup.openWrite(archivedBackup.c_str()), 0);
    ASSERT_TRUE(
        backup.addFile(mine.c_str(), static_cast<int>(mine.size()) + 1, 0, false).isEmpty());
    ASSERT_EQ(backup.close(), 0);
    backupBytes = readMachineFile(archivedBackup);
  }
  const std::vector<std::pair<std::string, std::string>> planted = {
      {evilLog, std::string(kLogFolder) + "\\install.xml\r\n" + mine + "\r\nNUMVARS\t0\r\n"},
      {otherLog, otherScript + "\r\n" + documents + "\\other.bin\r\nNUMVARS\t0\r\n"},
      {otherScript,
       "<QuillGroupInstallation><ProductDesc><Fullname>Other Product</Fullname></ProductDesc>"
       "</QuillGroupInstallation>\n"},
      {archivedLog, std::string(kLogFolder) + "\\install.xml\r\n" + archivedBackup +
                        "\r\nLOGFORMAT\t3\r\nNUMVARS\t0\r\nFILE\tOVER\t" + mine + "\r\n"},
      {archivedBackup, backupBytes},
  };
  const std::string theirs = runs + "\\tninstall-run-Other1-1.tmp";
  const Case cases[] = {
      {"a log elsewhere", RunJournal::kInstallRun, {{"LOG", mine}}},
      {"another run's log", RunJournal::kInstallRun, {{"LOG", theirs}}},
      {"a backup through ..",
       RunJournal::kInstallRun,
       {{"BACKUP", runs + "\\..\\installer-runs\\tninstall-run-Other1-1.tmp"}}},
      {"a user's file as the final log", RunJournal::kInstallRun, {{"FINAL", mine, ""}}},
      {"a user's file as the final backup", RunJournal::kInstallRun, {{"FINAL", evilLog, mine}}},
      {"another product's log as the final log",
       RunJournal::kInstallRun,
       {{"FINAL", otherLog, documents + "\\other.bin"}}},
      {"a user's file as the uninstalled log",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", mine}, {"REMOVE", mine}, {"REPLAYED"}}},
      {"a log nothing registers as the uninstalled log",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", evilLog}, {"REMOVE", evilLog}, {"REMOVE", mine}, {"REPLAYED"}}},
      {"a final log on the host", RunJournal::kInstallRun, {{"FINAL", onHost, ""}}},
      {"a copy set aside that is not the run's",
       RunJournal::kInstallRun,
       {{"ASIDE", mine, theirs}}},
      {"a file set aside on the host", RunJournal::kInstallRun, {{"ASIDE", onHost, own}}},
      {"saved files of another", RunJournal::kInstallRun, {{"SAVED", kProduct, mine, own}}},
      {"a user's file set aside over", RunJournal::kInstallRun, {{"ASIDE", mine, own}}},
      {"a saved user's file no log of the run names",
       RunJournal::kInstallRun,
       {{"SAVED", kProduct, ownBackup, own}}},
      {"a network log",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", "\\\\server\\share\\install.log"}}},
      {"a file outside the log's folder",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", kActionLog}, {"REMOVE", mine}, {"REPLAYED"}}},
      {"a file on the host",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", kActionLog}, {"REMOVE", onHost}, {"REPLAYED"}}},
      {"a drive's root", RunJournal::kInstallRun, {{"FINAL", kActionLog, ""}, {"REMOVE", "C:\\"}}},
      {"the user's documents folder",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", kActionLog}, {"REMOVEDIR", "1", documents}, {"REPLAYED"}}},
      {"a user's file beside a log",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", documents + "\\notes.log"}, {"REMOVE", mine}, {"REPLAYED"}}},
      {"a folder as a file",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", documents + "\\notes.log"}, {"REMOVE", documents + "\\Sub"}, {"REPLAYED"}}},
      {"more folders than the path has",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", kActionLog}, {"REMOVEDIR", "9", kLogFolder}, {"REPLAYED"}}},
      {"a folder through ..",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", kActionLog},
        {"REMOVEDIR", "1", std::string(kLogFolder) + "\\..\\..\\..\\Users"},
        {"REPLAYED"}}},
      {"a word nobody writes", RunJournal::kRelaunchRun, {{"TEMP", documents}}},
      {"a relaunch's word in an installation", RunJournal::kInstallRun, {{"STARTED"}}},
      // The product's log and backup file archived before the journal was made, named by FINAL
      // as the run's moved files: nothing the run made, whatever digests the entry notes.
      {"an archived log and backup file as the final files",
       RunJournal::kInstallRun,
       {{"FINAL", archivedLog, archivedBackup}}},
      {"an archived log and backup file as an earlier version's final files",
       RunJournal::kInstallRun,
       {{"FINAL", archivedLog, archivedBackup}},
       true},
      // An uninstallation's entries that name a log and the files beside it with the digest of
      // another file, or none, or as an earlier version wrote them (no digest at all).
      {"a log noted as another file",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", archivedLog, "<digest of the user's file>"}, {"REPLAYED"}}},
      {"a backup file noted as none",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", archivedLog}, {"REMOVE", archivedBackup, ""}, {"REPLAYED"}}},
      {"an earlier version's uninstallation",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", archivedLog},
        {"REMOVE", archivedLog},
        {"REMOVE", archivedBackup},
        {"REPLAYED"}},
       true},
      {"a digest that is none",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", archivedLog, std::string(32, 'X')}, {"REPLAYED"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeMachineFile(mine, "the user's\n");
    writeMachineFile(documents + "\\Sub\\deep.txt", "the user's too\n");
    writeHostFile(hostFile, "the host's\n");
    writeMachineFile(theirs, "another run's\n");
    for (const auto& [file, bytes] : planted) writeMachineFile(file, bytes);
    waitForALaterBirthThan(archivedBackup);
    std::string path;
    {
      RunJournal planted;
      ASSERT_TRUE(planted.begin(c.kind, kProduct));
      path = planted.path();
      for (const std::vector<std::string>& entry : c.entries) {
        std::vector<std::string> fields = c.earlierVersion ? entry : withDigests(entry);
        for (std::string& field : fields) {
          if (field == "<digest of the user's file>") {
            field = fileDigestOf(mine);
          } else if (field == own) {
            field = planted.newTempFile();
            writeMachineFile(field, "saved\n");
          } else if (field == ownBackup) {
            field = planted.newTempFile();
            writeMachineFile(mine, "planted\n");
            BackupFile backup;
            ASSERT_EQ(backup.openWrite(field.c_str()), 0);
            ASSERT_TRUE(backup.addFile(mine.c_str(), static_cast<int>(mine.size()) + 1, 0, false)
                            .isEmpty());
            ASSERT_EQ(backup.close(), 0);
            writeMachineFile(mine, "the user's\n");
          }
        }
        ASSERT_TRUE(noteEntry(planted, fields));
      }
    }
    const HostToolRun run = runHostTool(installArgs(setup_), "", 120000);
    EXPECT_NE(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("could not make sense of its journal " + path), std::string::npos)
        << run.out;
    if (c.earlierVersion) {
      EXPECT_NE(run.out.find("an entry of an earlier version of the installer, which does not "
                             "say which file it names"),
                std::string::npos)
          << run.out;
    }
    EXPECT_EQ(readMachineFile(mine), "the user's\n");
    for (const auto& [file, bytes] : planted) EXPECT_EQ(readMachineFile(file), bytes) << file;
    EXPECT_EQ(readMachineFile(documents + "\\Sub\\deep.txt"), "the user's too\n");
    EXPECT_EQ(readHostFile(hostFile), "the host's\n");
    EXPECT_EQ(readMachineFile(theirs), "another run's\n");
    EXPECT_EQ(readMachineFile(kLoader), kFixtureUsersLoader);
    EXPECT_FALSE(plat::exists(kActionLog));
    EXPECT_TRUE(RunJournal::journalPaths().empty());
    EXPECT_EQ(setAsideJournals().size(), 1u);
    for (const std::string& kept : setAsideJournals()) plat::removeFile(kept);
  }
  // No set-aside journal blocks the product: the next installation installs.
  const HostToolRun install = runHostTool(installArgs(setup_), "", 120000);
  EXPECT_EQ(install.exitCode, 0) << install.out;
  EXPECT_TRUE(fixtureProductRegistered());
}

// A real installation stopped once the user's loader was replaced leaves a journal; that journal
// cut after each of its lines, or with one byte changed, is taken over through the journal
// itself (-uninstallFile=<journal>). Whatever it says, the user's loader is given back, or its
// saved copy is kept in the folder of runs (the journal set aside with it).
TEST_F(ActionsJournalRecovery, ADamagedJournalNeverCostsTheUsersFile) {
  ASSERT_TRUE(killAt(installArgs(setup_), "copy:9"));
  ASSERT_NE(readMachineFile(kLoader), kFixtureUsersLoader);
  const std::vector<std::string> journals = RunJournal::journalPaths();
  ASSERT_EQ(journals.size(), 1u);
  const std::string journal = journals[0];
  const std::string text = readMachineFile(journal);
  ASSERT_FALSE(text.empty());
  const std::string machine = plat::machineRoot();
  const std::string stopped = temp_.file("stopped");
  std::string copyError;
  ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(machine, stopped, &copyError)) << copyError;

  struct Variant {
    std::string name;
    std::string journal;
  };
  std::vector<Variant> variants;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', end + 1)) {
    variants.push_back({"cut after byte " + std::to_string(end + 1), text.substr(0, end + 1)});
    variants.push_back(
        {"cut inside the line ending at " + std::to_string(end), text.substr(0, end)});
  }
  variants.push_back({"empty", ""});
  const size_t step = text.size() / 24 + 1;
  for (size_t at = 0; at < text.size(); at += step) {
    std::string changed = text;
    changed[at] = changed[at] == 'X' ? 'Y' : 'X';
    variants.push_back({"byte " + std::to_string(at) + " changed", changed});
  }
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.name);
    ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(stopped, machine, &copyError)) << copyError;
    writeMachineFile(journal, variant.journal);
    const HostToolRun run =
        runHostTool({setup_, "-uninstallFile=" + journal, "-gui=0"}, "", 120000);
    const bool back = readMachineFile(kLoader) == kFixtureUsersLoader;
    // The journal as the stopped run left it rolls back.
    if (variant.journal == text) {
      EXPECT_TRUE(back) << run.out;
    }
    if (back) continue;
    // Not given back: the run failed, said so, and kept the saved copy with its journal.
    EXPECT_NE(run.exitCode, 0) << run.out;
    EXPECT_TRUE(keptInRunsFolder(kFixtureUsersLoader)) << run.out;
    EXPECT_FALSE(setAsideJournals().empty() && RunJournal::journalPaths().empty()) << run.out;
  }
}

// A stopped installation whose backup file was removed: its roll-back does all it can, names each
// file it leaves without a saved copy, and ends; the journal goes and the product installs again.
TEST_F(ActionsJournalRecovery, ARollBackWithoutSavedCopiesEndsAndNamesWhatItLeaves) {
  ASSERT_TRUE(killAt(installArgs(setup_), "copy:9"));
  const std::vector<std::string> journals = RunJournal::journalPaths();
  ASSERT_EQ(journals.size(), 1u);
  const std::string text = readMachineFile(journals[0]);
  const size_t at = text.find("BACKUP\t");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string backup = text.substr(at + 7, text.find('\n', at) - at - 7);
  ASSERT_TRUE(plat::removeFile(backup)) << backup;
  const std::string replaced = readMachineFile(kLoader);

  const HostToolRun again = runHostTool(installArgs(setup_), "", 120000);
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_NE(
      again.out.find("Left " + std::string(kLoader) + " as the stopped installation wrote it"),
      std::string::npos)
      << again.out;
  EXPECT_EQ(readMachineFile(kLoader), replaced);
  EXPECT_TRUE(fixtureProductRegistered());
  EXPECT_TRUE(RunJournal::journalPaths().empty());
  EXPECT_TRUE(setAsideJournals().empty());
  // Nothing stays blocked: the next run goes on as usual.
  const HostToolRun more = runHostTool(installArgs(setup_), "", 120000);
  EXPECT_EQ(more.exitCode, 0) << more.out;
  EXPECT_EQ(more.out.find("stopped"), std::string::npos) << more.out;
}

// An installation over the installed product stopped half way: the uninstallation of the
// product's own log, named alone, rolls the stopped run back first and then uninstalls.
TEST_F(ActionsJournalRecovery, TheProductsLogNamedAloneFindsTheStoppedRunOverIt) {
  const MachineSnapshot before = takeSnapshot({cleanupLogFolder()});
  const HostToolRun install = runHostTool(installArgs(setup_), "", 120000);
  ASSERT_EQ(install.exitCode, 0) << install.out;
  for (const char* hold : {"record:2", "copy:9"}) {
    SCOPED_TRACE(hold);
    ASSERT_TRUE(killAt(installArgs(setup_), hold));
    ASSERT_FALSE(RunJournal::journalPaths().empty());
    const HostToolRun removal =
        runHostTool({setup_, "-uninstallFile=" + std::string(kActionLog), "-gui=0"}, "", 120000);
    EXPECT_EQ(removal.exitCode, 0) << removal.out;
    EXPECT_NE(removal.out.find("has been rolled back"), std::string::npos) << removal.out;
    EXPECT_FALSE(fixtureProductRegistered());
    EXPECT_EQ(readMachineFile(kLoader), kFixtureUsersLoader);
    EXPECT_FALSE(plat::exists(kBackup));
    EXPECT_EQ(snapshotDifference(before, takeSnapshot({cleanupLogFolder()})), "");
    const HostToolRun again = runHostTool(installArgs(setup_), "", 120000);
    ASSERT_EQ(again.exitCode, 0) << again.out;
  }
}

// A journal planted with a temporary log of its own in the folder of runs (both named as a stopped
// run's are, so that every check of the journal passes): the log names the user's file as made by
// the installation, the user's folders (three levels, the last one above the first) as made by it,
// and a user's file as installed over one whose saved copy the planted backup file holds. The
// roll-back takes away only what was made after the journal was: the user's files stay byte for
// byte, the folders stay, and the notice names each one it left.
TEST_F(ActionsJournalRecovery, APlantedLogTakesAwayNothingMadeBeforeItsJournal) {
  const std::string documents = plat::knownFolder(plat::KnownFolder::Documents);
  const std::string mine = documents + "\\mine.txt";
  const std::string replaced = documents + "\\replaced.txt";
  const std::string deepest = "C:\\Data\\Empty\\Deeper";
  // The saved copy the planted backup file holds for the user's file: other bytes.
  const std::string scratch = documents + "\\scratch.bin";
  writeMachineFile(replaced, "planted\n");
  {
    BackupFile saved;
    ASSERT_EQ(saved.openWrite(scratch.c_str()), 0);
    ASSERT_TRUE(
        saved.addFile(replaced.c_str(), static_cast<int>(replaced.size()) + 1, 0, false).isEmpty());
    ASSERT_EQ(saved.close(), 0);
  }
  plat::removeFile(replaced);
  writeMachineFile(replaced, "the user's too\n");
  writeMachineFile(mine, "the user's\n");
  ASSERT_TRUE(plat::createDirectory("C:\\Data"));
  ASSERT_TRUE(plat::createDirectory("C:\\Data\\Empty"));
  ASSERT_TRUE(plat::createDirectory(deepest));
  // The journal is made after the user's files, on a later tick of the file system's clock.
  int64_t userMade = 0, probeMade = 0;
  ASSERT_TRUE(plat::getMadeTime(deepest, &userMade));
  const std::string probe = documents + "\\probe";
  do {
    plat::removeFile(probe);
    writeMachineFile(probe, "");
    ASSERT_TRUE(plat::getMadeTime(probe, &probeMade));
  } while (probeMade <= userMade);
  plat::removeFile(probe);
  {
    RunJournal planted;
    ASSERT_TRUE(planted.begin(RunJournal::kInstallRun, kProduct));
    const std::string log = planted.newTempFile();
    const std::string backup = planted.newTempFile();
    writeMachineFile(backup, readMachineFile(scratch));
    plat::removeFile(scratch);
    writeMachineFile(log, "C:\\Program Files\\Fixture App\\uninstall\\install.xml\r\n" + backup +
                              "\r\nLOGFORMAT\t2\r\nNUMVARS\t0\r\nDIR\t3\t" + deepest +
                              "\\\r\nFILE\tCREATE\t" + mine + "\r\nFILE\tOVER\t" + replaced +
                              "\r\n");
    ASSERT_TRUE(planted.note({RunJournal::kLog, log}));
    ASSERT_TRUE(planted.note({RunJournal::kBackup, backup}));
  }
  const HostToolRun run = runHostTool(installArgs(setup_), "", 120000);
  EXPECT_EQ(readMachineFile(mine), "the user's\n") << run.out;
  EXPECT_EQ(readMachineFile(replaced), "the user's too\n") << run.out;
  EXPECT_TRUE(plat::isDirectory(deepest)) << run.out;
  for (const std::string& left : {mine, replaced, deepest + "\\"}) {
    EXPECT_NE(run.out.find("Left " + left + ": it was there before the stopped installation"),
              std::string::npos)
        << left << "\n"
        << run.out;
  }
  EXPECT_TRUE(RunJournal::journalPaths().empty()) << run.out;
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(fixtureProductRegistered());
}

// The same planted entries while the product is installed: an uninstallation's journal whose
// UNINSTALL names a user's file instead of the log the registration names, and an installation's
// whose FINAL backup is a user's file, or whose log is gone (the log at its place is the registered
// one, made before the journal). Nothing is acted on: the product stays installed as it was.
TEST_F(ActionsJournalRecovery, APlantedJournalOfTheInstalledProductIsNeverActedOn) {
  const HostToolRun install = runHostTool(installArgs(setup_), "", 120000);
  ASSERT_EQ(install.exitCode, 0) << install.out;
  const std::string documents = plat::knownFolder(plat::KnownFolder::Documents);
  const std::string mine = documents + "\\thesis.txt";
  const std::string evilLog = documents + "\\evil.log";
  const std::string evil =
      std::string(kLogFolder) + "\\install.xml\r\n" + mine + "\r\nNUMVARS\t0\r\n";
  const std::string log = readMachineFile(kActionLog);
  const std::string gone = "<a file of the run that is gone>";
  struct Case {
    const char* name;
    RunJournal::Kind kind;
    std::vector<std::vector<std::string>> entries;
  };
  const Case cases[] = {
      {"a user's file as the uninstalled log",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", mine}, {"REMOVE", mine}, {"REPLAYED"}}},
      {"a user's file as the final backup", RunJournal::kInstallRun, {{"FINAL", evilLog, mine}}},
      {"a log that is gone", RunJournal::kInstallRun, {{"LOG", gone}}},
      // The registered log and backup file named with the digest of another file, and the
      // product's installed files named by FINAL (made before the journal).
      {"the registered log noted as another file",
       RunJournal::kUninstallRun,
       {{"UNINSTALL", kActionLog, "<digest of the user's file>"},
        {"REMOVE", kBackup},
        {"REPLAYED"}}},
      {"the installed log and backup file as the final files",
       RunJournal::kInstallRun,
       {{"FINAL", kActionLog, kBackup}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeMachineFile(mine, "the user's\n");
    writeMachineFile(evilLog, evil);
    waitForALaterBirthThan(evilLog);
    std::string path;
    {
      RunJournal planted;
      ASSERT_TRUE(planted.begin(c.kind, kProduct));
      path = planted.path();
      for (const std::vector<std::string>& entry : c.entries) {
        std::vector<std::string> fields = withDigests(entry);
        for (std::string& field : fields) {
          if (field == "<digest of the user's file>") field = fileDigestOf(mine);
          if (field != gone) continue;
          field = planted.newTempFile();
          ASSERT_TRUE(plat::removeFile(field));
        }
        ASSERT_TRUE(noteEntry(planted, fields));
      }
    }
    const HostToolRun run = runHostTool(installArgs(setup_), "", 120000);
    EXPECT_NE(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("could not make sense of its journal " + path), std::string::npos)
        << run.out;
    EXPECT_EQ(readMachineFile(mine), "the user's\n");
    EXPECT_EQ(readMachineFile(evilLog), evil);
    EXPECT_EQ(readMachineFile(kActionLog), log);
    EXPECT_TRUE(fixtureProductRegistered());
    EXPECT_NE(readMachineFile(kLoader), kFixtureUsersLoader);
    EXPECT_TRUE(RunJournal::journalPaths().empty());
    EXPECT_EQ(setAsideJournals().size(), 1u);
    for (const std::string& kept : setAsideJournals()) plat::removeFile(kept);
  }
  // The product uninstalls as it was installed.
  const HostToolRun removal = runHostTool({setup_, "-uninstallFile=" + std::string(kActionLog),
                                           "-uninstallApp=" + std::string(kProduct), "-gui=0"},
                                          "", 120000);
  EXPECT_EQ(removal.exitCode, 0) << removal.out;
  EXPECT_EQ(readMachineFile(kLoader), kFixtureUsersLoader);
  EXPECT_FALSE(fixtureProductRegistered());
}

// A stopped installation's journal whose first line was damaged (a byte changed in its first byte,
// its kind, the product's name, a separator, its check, its line end) names no run: the next
// installation cannot make sense of it. It is set aside with every file of the run, the line names
// where the saved copy of the user's replaced file is, nothing is deleted, and the run fails; the
// installation after it goes on. So does the uninstallation of the product with the stopped run of
// an installation over it.
TEST_F(ActionsJournalRecovery, AJournalWhoseFirstLineWasDamagedIsSetAsideWithItsSavedCopies) {
  const std::string machine = plat::machineRoot();
  const std::string fresh = temp_.file("fresh");
  std::string copyError;
  ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(machine, fresh, &copyError)) << copyError;
  for (const bool installedBefore : {false, true}) {
    SCOPED_TRACE(installedBefore ? "over the installed product" : "a first installation");
    ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(fresh, machine, &copyError)) << copyError;
    if (installedBefore) {
      const HostToolRun install = runHostTool(installArgs(setup_), "", 120000);
      ASSERT_EQ(install.exitCode, 0) << install.out;
    }
    ASSERT_TRUE(killAt(installArgs(setup_), "copy:9"));
    const std::vector<std::string> journals = RunJournal::journalPaths();
    ASSERT_EQ(journals.size(), 1u);
    const std::string journal = journals[0];
    const std::string text = readMachineFile(journal);
    const size_t lineEnd = text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    const size_t at = text.find("BACKUP\t");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string backup = text.substr(at + 7, text.find('\n', at) - at - 7);
    const std::string replaced = readMachineFile(kLoader);
    const bool registered = fixtureProductRegistered();
    const std::string stopped = temp_.file(installedBefore ? "stopped-over" : "stopped");
    ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(machine, stopped, &copyError)) << copyError;
    const std::pair<const char*, size_t> damages[] = {
        {"its first byte", 0},
        {"its kind", 5},
        {"the product's name", text.find(kProduct) + 3},
        {"a separator", 3},
        {"its check", lineEnd - 2},
        {"its line end", lineEnd},
    };
    for (const auto& [what, byte] : damages) {
      SCOPED_TRACE(what);
      ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(stopped, machine, &copyError)) << copyError;
      std::string damaged = text;
      damaged[byte] = 'X';
      writeMachineFile(journal, damaged);
      const std::vector<std::string> command =
          installedBefore
              ? std::vector<std::string>{setup_, "-uninstallFile=" + std::string(kActionLog),
                                         "-uninstallApp=" + std::string(kProduct), "-gui=0"}
              : installArgs(setup_);
      const HostToolRun run = runHostTool(command, "", 120000);
      EXPECT_NE(run.exitCode, 0) << run.out;
      EXPECT_NE(run.out.find("could not make sense of its journal " + journal), std::string::npos)
          << run.out;
      EXPECT_NE(run.out.find("the saved copies of the files it changed are in "), std::string::npos)
          << run.out;
      EXPECT_NE(run.out.find(backup), std::string::npos) << run.out;
      EXPECT_EQ(readMachineFile(kLoader), replaced);
      EXPECT_TRUE(keptInRunsFolder(kFixtureUsersLoader));
      EXPECT_TRUE(RunJournal::journalPaths().empty());
      ASSERT_EQ(setAsideJournals().size(), 1u);
      EXPECT_EQ(readMachineFile(setAsideJournals()[0]), damaged);
      EXPECT_EQ(fixtureProductRegistered(), registered);
    }
    // Set aside, it blocks nothing.
    const HostToolRun next = runHostTool(installArgs(setup_), "", 120000);
    EXPECT_EQ(next.exitCode, 0) << next.out;
    EXPECT_TRUE(fixtureProductRegistered());
    for (const std::string& kept : setAsideJournals()) plat::removeFile(kept);
    const HostToolRun removal = runHostTool({setup_, "-uninstallFile=" + std::string(kActionLog),
                                             "-uninstallApp=" + std::string(kProduct), "-gui=0"},
                                            "", 120000);
    ASSERT_EQ(removal.exitCode, 0) << removal.out;
  }
}

// A stopped installation whose journal lost its FINAL entry after its log moved to its place (the
// backup file with it, or not yet): the next installation, or the uninstallation of the log at its
// place, rolls it back from there: the user's loader comes back, nothing of the run is left.
TEST_F(ActionsJournalRecovery, AJournalThatLostFinalIsRolledBackFromTheLogsPlace) {
  const MachineSnapshot before = takeSnapshot({cleanupLogFolder()});
  ASSERT_TRUE(killAt(installArgs(setup_), "copy:9"));
  const std::vector<std::string> journals = RunJournal::journalPaths();
  ASSERT_EQ(journals.size(), 1u);
  const std::string journal = journals[0];
  const std::string text = readMachineFile(journal);
  ASSERT_EQ(text.find("FINAL"), std::string::npos) << text;
  // The first field of an entry.
  auto fieldOf = [&](const std::string& word) {
    const size_t at = text.find(word + "\t");
    if (at == std::string::npos) return std::string();
    const size_t from = at + word.size() + 1;
    return text.substr(from, text.find_first_of("\t\n", from) - from);
  };
  const std::string tempLog = fieldOf("LOG");
  const std::string tempBackup = fieldOf("BACKUP");
  ASSERT_TRUE(plat::exists(tempLog) && plat::exists(tempBackup)) << text;
  const std::string machine = plat::machineRoot();
  const std::string stopped = temp_.file("stopped");
  std::string copyError;
  ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(machine, stopped, &copyError)) << copyError;
  struct Case {
    const char* name;
    bool backupMoved;
    bool uninstall;
  };
  const Case cases[] = {
      {"the log moved, the next installation", false, false},
      {"both moved, the next installation", true, false},
      {"both moved, the uninstallation of the log", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(stopped, machine, &copyError)) << copyError;
    // The moves as the copy step makes them (renames), the journal without its FINAL entry.
    ASSERT_TRUE(plat::renameFile(tempLog, kActionLog));
    if (c.backupMoved) {
      ASSERT_TRUE(plat::renameFile(tempBackup, kBackup));
    }
    const HostToolRun run = runHostTool(
        c.uninstall ? std::vector<std::string>{setup_, "-uninstallFile=" + std::string(kActionLog),
                                               "-gui=0"}
                    : installArgs(setup_),
        "", 120000);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("The installation of " + std::string(kProduct) +
                           " that was stopped has been rolled back."),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(RunJournal::journalPaths().empty()) << run.out;
    EXPECT_TRUE(setAsideJournals().empty()) << run.out;
    if (c.uninstall) {
      EXPECT_EQ(snapshotDifference(before, takeSnapshot({cleanupLogFolder()})), "");
      continue;
    }
    // Rolled back before it installed: the uninstallation gives the user's loader back.
    EXPECT_TRUE(fixtureProductRegistered());
    const HostToolRun removal = runHostTool({setup_, "-uninstallFile=" + std::string(kActionLog),
                                             "-uninstallApp=" + std::string(kProduct), "-gui=0"},
                                            "", 120000);
    EXPECT_EQ(removal.exitCode, 0) << removal.out;
    EXPECT_EQ(snapshotDifference(before, takeSnapshot({cleanupLogFolder()})), "");
  }
}

// A folder of runs that others may use holds nothing the installer acts on: with a stopped run in
// it, the next installation says what is wrong with the folder (its mode), does nothing from the
// run and fails; made private again, the stopped run is rolled back.
TEST_F(ActionsJournalRecovery, AFolderOfRunsOthersMayUseIsNamedForWhatItIs) {
  ASSERT_TRUE(killAt(installArgs(setup_), "copy:9"));
  const std::vector<std::string> journals = RunJournal::journalPaths();
  ASSERT_EQ(journals.size(), 1u);
  const std::string replaced = readMachineFile(kLoader);
  const std::string runs = plat::toHostPath(RunJournal::folder());
  ASSERT_EQ(::chmod(runs.c_str(), 0777), 0);
  const HostToolRun run = runHostTool(installArgs(setup_), "", 120000);
  EXPECT_NE(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("the folder cannot be trusted (others may use it: its mode is 0777, not "
                         "0700)"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("ASIDE"), std::string::npos) << run.out;
  EXPECT_EQ(RunJournal::journalPaths(), journals);
  EXPECT_EQ(readMachineFile(kLoader), replaced);
  EXPECT_FALSE(fixtureProductRegistered());

  ASSERT_EQ(::chmod(runs.c_str(), 0700), 0);
  const HostToolRun again = runHostTool(installArgs(setup_), "", 120000);
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_NE(again.out.find("has been rolled back"), std::string::npos) << again.out;
  EXPECT_TRUE(fixtureProductRegistered());
}

}  // namespace
