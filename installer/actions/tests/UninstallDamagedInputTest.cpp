// The uninstallation of the fixture product from files it cannot take on trust: an action log cut
// short after any of its lines, a backup file with one byte changed, a created folder that a link
// now stands in place of, and the script's wildcards in a folder the user chose that held files
// before the installation. Each case checks the machine: files, registration and registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ActionsTestSupport.h"
#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/BackupFile.h"
#include "engine/ReportList.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace fs = std::filesystem;

namespace {

const char kAppDir[] = "C:\\Program Files\\Fixture App";
const char kActionLog[] = "C:\\Program Files\\Fixture App\\uninstall\\install.log";
const char kBackup[] = "C:\\Program Files\\Fixture App\\uninstall\\backup.dat";
const char kHostPlugins[] = "C:\\Host App\\plugins";
const char kHostSettings[] = "C:\\Host App\\plugins\\settings.cfg";
const char kUsersSettings[] = "user = yes\n";

// The log with its BACKUPDIGEST record naming `table`, and its end record computed again.
std::string withBackupDigest(const std::string& log, const std::string& table) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("LOGEND\t", 0) == 0) continue;
    if (line.rfind("BACKUPDIGEST\t", 0) == 0) line = "BACKUPDIGEST\t" + table;
    lines.push_back(line);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "LOGEND\t" + actionLogDigestOfLines(lines) + "\r\n";
}

std::string uninstallError(EngineRun& run) {
  char value[8] = {};
  run.engine.getVariable("UNINSTALL_ERROR", value, sizeof value);
  return value;
}

std::vector<std::string> reportLines(EngineRun& run) {
  std::vector<std::string> lines;
  for (int i = 0; i < run.engine.reportList->count(); ++i) {
    char line[TUtils::kPathBufferSize];
    int size = sizeof line;
    if (run.engine.reportList->line(i, line, &size) == 1) lines.push_back(line);
  }
  return lines;
}

bool holdsLineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines) {
    if (line.compare(0, start.size(), start) == 0) return true;
  }
  return false;
}

// The names in a machine folder, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(folder, "*", entries);
  std::vector<std::string> names;
  for (const plat::DirEntry& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh machine with the host program, its snapshot, and the fixture product installed on it.
struct InstalledMachine {
  plat::testing::ScopedMachineRoot root;
  MachineSnapshot before;

  InstalledMachine(const std::string& payload, const std::function<void()>& prepare = nullptr) {
    prepareFixtureHost();
    if (prepare) prepare();
    before = takeSnapshot({cleanupLogFolder()});
    EngineRun install;
    EXPECT_EQ(install.install(payload, [&] { return install.walk(); }), 0);
    EXPECT_EQ(install.engine.errorFlag, 0);
    EXPECT_TRUE(fixtureProductRegistered());
  }
  // The uninstallation from the product's log, as its registration runs it.
  static void uninstall(EngineRun& run) {
    run.uninstall(kActionLog, [&] { return run.walk(); });
  }
};

// The lines of a text with their line ends, the first `count` of them.
std::string firstLines(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// An action log cut after any of its lines (its end record lost with the lines after the cut) is
// replayed as far as it goes, and the uninstallation fails and says so: the product stays
// registered, and the cut log and the whole backup file stay where they were. Given its whole log
// back, the same uninstallation finishes, and the machine is as it was before the installation.
// A log of the layout written before logs had their end record uninstalls as it did.
TEST(ActionsUninstallDamagedInput, ALogCutAfterAnyLineFailsAndKeepsTheProductItsLogAndBackup) {
  plat::testing::ScopedTempFolder temp("cut-log");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  size_t lineCount = 0;
  {
    InstalledMachine machine(payload);
    const std::string log = readMachineFile(kActionLog);
    lineCount = static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    ASSERT_EQ(log.compare(log.rfind('\n', log.size() - 2) + 1, 7, "LOGEND\t"), 0);
  }
  ASSERT_GT(lineCount, 10u);
  for (size_t kept = 1; kept < lineCount; ++kept) {
    SCOPED_TRACE("the first " + std::to_string(kept) + " lines");
    InstalledMachine machine(payload);
    const std::string log = readMachineFile(kActionLog);
    const std::string backup = readMachineFile(kBackup);
    writeMachineFile(kActionLog, firstLines(log, kept));
    {
      EngineRun run;
      InstalledMachine::uninstall(run);
      EXPECT_EQ(uninstallError(run), "1");
      EXPECT_TRUE(holdsLineStartingWith(reportLines(run),
                                        std::string("FAILED to uninstall completely: the action "
                                                    "log ") +
                                            kActionLog + " ends before its last record"));
      EXPECT_TRUE(fixtureProductRegistered());
      EXPECT_EQ(readMachineFile(kActionLog), firstLines(log, kept));
      EXPECT_EQ(readMachineFile(kBackup), backup);
      // The user's replaced file is theirs again, or its saved copy is still there.
      EXPECT_EQ(readMachineFile(kHostSettings) == kUsersSettings, kept >= 2) << kept;
    }
    writeMachineFile(kActionLog, log);
    EngineRun again;
    InstalledMachine::uninstall(again);
    EXPECT_NE(uninstallError(again), "1");
    EXPECT_FALSE(fixtureProductRegistered());
    EXPECT_EQ(snapshotDifference(machine.before, takeSnapshot({cleanupLogFolder()})), "");
  }

  // The log as written before logs had a format line and an end record.
  InstalledMachine machine(payload);
  std::string log = readMachineFile(kActionLog);
  const size_t format = log.find("LOGFORMAT\t3\r\n");
  ASSERT_NE(format, std::string::npos);
  log.erase(format, std::string("LOGFORMAT\t3\r\n").size());
  log.erase(log.rfind("BACKUPDIGEST\t"));
  writeMachineFile(kActionLog, log);
  EngineRun older;
  InstalledMachine::uninstall(older);
  EXPECT_NE(uninstallError(older), "1");
  EXPECT_FALSE(fixtureProductRegistered());
  EXPECT_EQ(snapshotDifference(machine.before, takeSnapshot({cleanupLogFolder()})), "");
}

// One byte of a path in the product's whole action log changed, so that the record names a file of
// the user's beside the product's: the log does not match its end record, and nothing at all is
// undone from it. The user's file and every file of the product stay, the uninstallation fails and
// says so, the product stays registered with its log and backup file. Given its log back, the
// same uninstallation gives back the machine as it was before the installation.
TEST(ActionsUninstallDamagedInput, ALogWithAByteChangedUndoesNothing) {
  plat::testing::ScopedTempFolder temp("changed-log");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  std::vector<std::string> paths;
  {
    InstalledMachine machine(payload);
    const std::string log = readMachineFile(kActionLog);
    for (size_t at = log.find("FILE\tCREATE\t"); at != std::string::npos;
         at = log.find("FILE\tCREATE\t", at + 1)) {
      const size_t from = at + std::strlen("FILE\tCREATE\t");
      paths.push_back(log.substr(from, log.find('\r', from) - from));
    }
  }
  ASSERT_GE(paths.size(), 3u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    InstalledMachine machine(payload);
    std::string log = readMachineFile(kActionLog);
    const std::string backup = readMachineFile(kBackup);
    // The user's file whose name differs from the product's file in its last byte.
    const std::string users = path.substr(0, path.size() - 1) + "~";
    writeMachineFile(users, "the user's own\n");
    const std::string record = "FILE\tCREATE\t" + path + "\r\n";
    log.replace(log.find(record), record.size(), "FILE\tCREATE\t" + users + "\r\n");
    writeMachineFile(kActionLog, log);
    const MachineSnapshot installed = takeSnapshot({cleanupLogFolder()});
    {
      EngineRun run;
      InstalledMachine::uninstall(run);
      EXPECT_EQ(uninstallError(run), "1");
      EXPECT_TRUE(holdsLineStartingWith(
          reportLines(run),
          std::string("FAILED to uninstall: the action log ") + kActionLog + " is damaged"));
      EXPECT_TRUE(fixtureProductRegistered());
      EXPECT_EQ(readMachineFile(kActionLog), log);
      EXPECT_EQ(readMachineFile(kBackup), backup);
      EXPECT_EQ(readMachineFile(users), "the user's own\n");
      EXPECT_EQ(snapshotDifference(installed, takeSnapshot({cleanupLogFolder()})), "");
    }
    const std::string record2 = "FILE\tCREATE\t" + users + "\r\n";
    log.replace(log.find(record2), record2.size(), record);
    writeMachineFile(kActionLog, log);
    EngineRun again;
    InstalledMachine::uninstall(again);
    EXPECT_NE(uninstallError(again), "1");
    EXPECT_FALSE(fixtureProductRegistered());
    EXPECT_EQ(readMachineFile(users), "the user's own\n");
    // Nothing else is left but the folders that hold the user's file.
    plat::removeFile(users);
    std::istringstream difference(
        snapshotDifference(machine.before, takeSnapshot({cleanupLogFolder()})));
    for (std::string line; std::getline(difference, line);) {
      EXPECT_TRUE(line.size() > 9 && line.compare(line.size() - 9, 9, " (folder)") == 0) << line;
    }
  }
}

// A backup file that holds a saved copy for a file its log does not name as installed over one (a
// user's file beside the product's, its checksum that of the user's file as it is now, digests
// made as the writer makes them): that copy is never written over the user's file; the
// uninstallation fails and says so, and the product stays registered with its backup file. The
// log names the digest of its backup file's table: a backup file written anew has another table,
// and none of its copies is given back. Where the log names the new table (its end record computed
// again, as anyone can), the copy of a file no record names is still refused.
TEST(ActionsUninstallDamagedInput, ASavedCopyNoRecordNamesIsNotGivenBack) {
  for (const bool logNamesTheTable : {false, true}) {
    SCOPED_TRACE(logNamesTheTable ? "the log names the new table" : "the log is as written");
    plat::testing::ScopedTempFolder temp("planted-backup");
    const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
    InstalledMachine machine(payload);
    const std::string mine = "C:\\Host App\\mine.txt";
    const std::string users = "the user's own\n";
    writeMachineFile(mine, "planted\n");
    std::string table;
    {
      BackupFile planted;
      ASSERT_EQ(planted.openWrite(kBackup), 0);
      const uint32_t now =
          contentChecksum(reinterpret_cast<const unsigned char*>(users.data()), users.size());
      ASSERT_TRUE(
          planted.addFile(mine.c_str(), static_cast<int>(mine.size()) + 1, now, true).isEmpty());
      ASSERT_EQ(planted.close(), 0);
      table = planted.tableDigest();
    }
    writeMachineFile(mine, users);
    if (logNamesTheTable)
      writeMachineFile(kActionLog, withBackupDigest(readMachineFile(kActionLog), table));
    const std::string backup = readMachineFile(kBackup);
    EngineRun run;
    InstalledMachine::uninstall(run);
    EXPECT_EQ(readMachineFile(mine), users);
    EXPECT_EQ(uninstallError(run), "1");
    EXPECT_TRUE(holdsLineStartingWith(
        reportLines(run), logNamesTheTable
                              ? "FAILED to restore " + mine + ": the action log names no such file"
                              : "FAILED to restore the saved files of " + std::string(kBackup) +
                                    ": they are not the ones the action log names"));
    EXPECT_TRUE(fixtureProductRegistered());
    EXPECT_EQ(readMachineFile(kBackup), backup);
  }
}

// Where each entry of a backup file begins, its name's length and its data's size.
struct BackupEntry {
  size_t offset;
  size_t nameLength;  // with its NUL
  size_t size;
  std::string name;
};
std::vector<BackupEntry> entriesOf(const std::string& bytes) {
  std::vector<BackupEntry> entries;
  size_t at = 39;
  for (;;) {
    const size_t length = static_cast<unsigned char>(bytes[at]) |
                          static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    if (length <= 1) return entries;
    size_t size = 0;
    for (int i = 7; i >= 0; --i) {
      size =
          size << 8 | static_cast<unsigned char>(bytes[at + 2 + length + static_cast<size_t>(i)]);
    }
    entries.push_back({at, length, size, bytes.substr(at + 2, length - 1)});
    at += 2 + length + 12 + size;
  }
}

// One byte of the product's backup file changed (the settings file's entry: its name, size,
// checksum or bytes; or the digests after the end marker): the saved copy is not given back, under
// its name or another, and the uninstallation fails, keeping the product registered and the backup
// file as it is. With the backup file repaired, the same uninstallation finishes.
TEST(ActionsUninstallDamagedInput, ADamagedSavedCopyIsLeftAndFailsTheUninstallation) {
  plat::testing::ScopedTempFolder temp("damaged-backup");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  struct Case {
    const char* name;
    // The position changed, from the entries of the file and its size.
    std::function<size_t(const BackupEntry&, size_t)> position;
    bool otherRestored;  // the other saved file (the loader) comes back
  } cases[] = {
      // "settings.cfg" becomes "smttings.cfg", a name in the same folder.
      {"a letter of its name", [](const BackupEntry& e, size_t) { return e.offset + 2 + 21; },
       true},
      {"its name's length", [](const BackupEntry& e, size_t) { return e.offset; }, true},
      {"its size", [](const BackupEntry& e, size_t) { return e.offset + 2 + e.nameLength; }, true},
      {"its checksum",
       [](const BackupEntry& e, size_t) { return e.offset + 2 + e.nameLength + 8 + 1; }, true},
      {"its first byte",
       [](const BackupEntry& e, size_t) { return e.offset + 2 + e.nameLength + 12; }, true},
      {"its last byte",
       [](const BackupEntry& e, size_t) { return e.offset + 2 + e.nameLength + 12 + e.size - 1; },
       true},
      {"the digests", [](const BackupEntry&, size_t total) { return total - 40; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledMachine machine(payload);
    const std::string backup = readMachineFile(kBackup);
    const std::vector<BackupEntry> entries = entriesOf(backup);
    ASSERT_EQ(entries.size(), 2u);
    const BackupEntry* settings = nullptr;
    for (const BackupEntry& entry : entries) {
      if (entry.name == kHostSettings) settings = &entry;
    }
    ASSERT_NE(settings, nullptr);
    std::string damaged = backup;
    const size_t position = c.position(*settings, backup.size());
    damaged[position] = static_cast<char>(damaged[position] ^ 0x08);
    writeMachineFile(kBackup, damaged);
    const std::string installedSettings = readMachineFile(kHostSettings);
    const std::string installedLoader = readMachineFile(kFixtureHostLoader);
    {
      EngineRun run;
      InstalledMachine::uninstall(run);
      EXPECT_EQ(uninstallError(run), "1");
      const std::vector<std::string> report = reportLines(run);
      EXPECT_TRUE(holdsLineStartingWith(report, std::string("Left ") + kHostSettings) ||
                  holdsLineStartingWith(report, std::string("FAILED to restore ") + kHostSettings));
      EXPECT_TRUE(fixtureProductRegistered());
      EXPECT_EQ(readMachineFile(kBackup), damaged);
      EXPECT_EQ(readMachineFile(kHostSettings), installedSettings);
      EXPECT_EQ(readMachineFile(kFixtureHostLoader),
                c.otherRestored ? std::string(kFixtureUsersLoader) : installedLoader);
      EXPECT_EQ(namesIn(kHostPlugins), (std::vector<std::string>{"loader.rb", "settings.cfg"}));
    }
    writeMachineFile(kBackup, backup);
    EngineRun again;
    InstalledMachine::uninstall(again);
    EXPECT_NE(uninstallError(again), "1");
    EXPECT_FALSE(fixtureProductRegistered());
    EXPECT_EQ(snapshotDifference(machine.before, takeSnapshot({cleanupLogFolder()})), "");
  }
}

// The parts of the product's backup file that no digest covers and that hold nothing but
// constants: a byte of the header changed makes the file unreadable (nothing is given back, each
// replaced file is left and named, the uninstallation fails keeping the product registered and the
// file as it is); a byte of the end marker changed does not change what is given back (every
// copy is found through the digest table and checked against its own digest), and the
// uninstallation gives the machine back as it was.
TEST(ActionsUninstallDamagedInput, TheBackupFilesHeaderAndEndMarkerDecideNoSavedCopy) {
  plat::testing::ScopedTempFolder temp("backup-constants");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  struct Case {
    const char* name;
    std::function<size_t(size_t)> position;  // from where the end marker begins
    bool givenBack;
  } cases[] = {
      {"the header's first byte", [](size_t) { return size_t{0}; }, false},
      {"the header's NUL", [](size_t) { return size_t{38}; }, false},
      {"the end marker's length", [](size_t marker) { return marker; }, true},
      {"the end marker's NUL", [](size_t marker) { return marker + 2; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledMachine machine(payload);
    const std::string backup = readMachineFile(kBackup);
    const std::vector<BackupEntry> entries = entriesOf(backup);
    ASSERT_FALSE(entries.empty());
    const BackupEntry& last = entries.back();
    const size_t marker = last.offset + 2 + last.nameLength + 12 + last.size;
    ASSERT_EQ(backup.substr(marker, 3), std::string("\x01\0\0", 3));
    std::string damaged = backup;
    damaged[c.position(marker)] = static_cast<char>(damaged[c.position(marker)] ^ 0x08);
    writeMachineFile(kBackup, damaged);
    const std::string installedLoader = readMachineFile(kFixtureHostLoader);
    EngineRun run;
    InstalledMachine::uninstall(run);
    if (c.givenBack) {
      EXPECT_NE(uninstallError(run), "1");
      EXPECT_FALSE(fixtureProductRegistered());
      EXPECT_EQ(snapshotDifference(machine.before, takeSnapshot({cleanupLogFolder()})), "");
      continue;
    }
    EXPECT_EQ(uninstallError(run), "1");
    EXPECT_TRUE(holdsLineStartingWith(reportLines(run), std::string("Left ") + kFixtureHostLoader +
                                                            ": its saved copy could not be read"));
    EXPECT_TRUE(fixtureProductRegistered());
    EXPECT_EQ(readMachineFile(kBackup), damaged);
    EXPECT_EQ(readMachineFile(kFixtureHostLoader), installedLoader);
  }
}

// A folder the installation created that a link to another folder now stands in place of: the
// uninstallation removes the link and nothing of the folder it points to (not the files that
// bear the names of the product's files, nor those matching the script's wildcards), and
// succeeds; the machine is as it was before the installation, with the other folder untouched.
TEST(ActionsUninstallDamagedInput, ALinkInPlaceOfACreatedFolderIsRemovedNotFollowed) {
  plat::testing::ScopedTempFolder temp("link");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  struct Case {
    const char* folder;              // below the product's folder
    std::vector<std::string> files;  // in the folder the link points to
  } cases[] = {
      {"bin", {"engine.dll", "helper.exe", "cache.tmp", "mine.txt"}},
      {"data", {"deep\\nested\\table.dat", "deep\\other.tmp", "mine.txt"}},
      {"data\\deep", {"nested\\table.dat", "mine.tmp"}},
  };
  const std::string elsewhere = "C:\\Elsewhere\\Stuff";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    InstalledMachine machine(payload);
    for (const std::string& file : c.files) {
      writeMachineFile(elsewhere + "\\" + file, "the user's " + file + "\n");
    }
    const std::string folder = std::string(kAppDir) + "\\" + c.folder;
    fs::remove_all(plat::toHostPath(folder));
    fs::create_directory_symlink(plat::toHostPath(elsewhere), plat::toHostPath(folder));
    ASSERT_TRUE(plat::isLink(folder));
    const MachineSnapshot userFolder = takeSnapshot();

    EngineRun run;
    InstalledMachine::uninstall(run);
    EXPECT_NE(uninstallError(run), "1");
    EXPECT_FALSE(plat::exists(folder));
    for (const std::string& file : c.files) {
      EXPECT_EQ(readMachineFile(elsewhere + "\\" + file), "the user's " + file + "\n") << file;
    }
    EXPECT_FALSE(fixtureProductRegistered());
    MachineSnapshot expected = machine.before;
    const std::string userPrefix =
        fs::relative(plat::toHostPath("C:\\Elsewhere"), plat::machineRoot()).generic_string();
    for (const auto& [path, value] : userFolder) {
      if (path.rfind(userPrefix, 0) == 0) expected[path] = value;
    }
    EXPECT_EQ(snapshotDifference(expected, takeSnapshot({cleanupLogFolder()})), "");
  }
}

// The script's wildcards ("*.tmp" in the product's folder) delete only inside the folders the
// installation created: in a product folder the user chose, which held files before, those files
// stay, whatever their names; files made later in the created folders go.
TEST(ActionsUninstallDamagedInput, WildcardsDeleteOnlyInsideTheFoldersTheInstallationCreated) {
  plat::testing::ScopedTempFolder temp("wildcards");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  const std::string app = kAppDir;
  struct Case {
    const char* name;
    std::vector<std::string> before;  // the user's files in the product's folder beforehand
    std::vector<std::string> later;   // files made after the installation, which go
  } cases[] = {
      {"a folder the installation made", {}, {app + "\\later.tmp", app + "\\bin\\x.tmp"}},
      {"a folder the user chose",
       {app + "\\old.tmp", app + "\\notes.txt", app + "\\cache\\kept.tmp"},
       {app + "\\bin\\x.tmp", app + "\\data\\deep\\y.tmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledMachine machine(payload, [&] {
      for (const std::string& file : c.before) writeMachineFile(file, "the user's\n");
    });
    for (const std::string& file : c.later) writeMachineFile(file, "made later\n");
    EngineRun run;
    InstalledMachine::uninstall(run);
    EXPECT_NE(uninstallError(run), "1");
    EXPECT_FALSE(fixtureProductRegistered());
    for (const std::string& file : c.later) EXPECT_FALSE(plat::exists(file)) << file;
    EXPECT_EQ(snapshotDifference(machine.before, takeSnapshot({cleanupLogFolder()})), "");
  }
}

}  // namespace
