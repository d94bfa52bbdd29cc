// The copy step on the fixture product, through the engine's own dialogs: what it writes into a
// fresh machine root, its action log, its backup file and its registration; a second installation
// over the first; and a program file that is running when it is replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "ActionsTestSupport.h"
#include "actions/logs/BackupFile.h"
#include "engine/ReportList.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "tutils/PathText.h"

namespace {

const char kAppDir[] = "C:\\Program Files\\Fixture App";
const char kLoader[] = "C:\\Host App\\plugins\\loader.rb";
const char kHostSettings[] = "C:\\Host App\\plugins\\settings.cfg";
const char kUsersLoader[] = "# the user's own loader\n";
const char kUsersSettings[] = "user = yes\n";

// The host program's files that the product replaces (saved into the backup first).
void prepareHost() {
  writeMachineFile(kLoader, kUsersLoader);
  writeMachineFile(kHostSettings, kUsersSettings);
}

struct BackupEntry {
  std::string path;
  std::string bytes;
  uint32_t checksum = 0;
};

// The entries of a backup file, read with the layout of the format (not with BackupFile).
std::vector<BackupEntry> readBackupEntries(const std::string& bytes) {
  std::vector<BackupEntry> entries;
  size_t at = BackupFile::kHeaderSize;
  auto number = [&](size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint64_t(uint8_t(bytes.at(at + i))) << (8 * i);
    at += size;
    return value;
  };
  for (;;) {
    const size_t length = number(2);
    if (length <= 1) break;
    BackupEntry entry;
    entry.path = bytes.substr(at, length - 1);
    at += length;
    const size_t size = number(8);
    entry.checksum = static_cast<uint32_t>(number(4));
    entry.bytes = bytes.substr(at, size);
    at += size;
    entries.push_back(entry);
  }
  return entries;
}

// The backup holds the user's two host files, settings first, each with the checksum of the
// installed file written over it.
void expectTheUsersTwoFiles(const std::vector<BackupEntry>& saved) {
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].path, kHostSettings);
  EXPECT_EQ(saved[0].bytes, kUsersSettings);
  EXPECT_EQ(saved[0].checksum, fileChecksum(kHostSettings));
  EXPECT_EQ(saved[1].path, kLoader);
  EXPECT_EQ(saved[1].bytes, kUsersLoader);
  EXPECT_EQ(saved[1].checksum, fileChecksum(kLoader));
}

TEST(ActionsCopyStep, InstallsTheFixtureProductWithItsLogBackupAndRegistration) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("copy-step");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  prepareHost();

  EngineRun run;
  EXPECT_EQ(run.install(payload, [&] { return run.walk(); }), 0);
  EXPECT_EQ(run.engine.errorFlag, 0);
  EXPECT_EQ(run.engine.reportList->count(), 0);

  // The tree, the host's files and the action log against what a reader expects of them.
  const std::string installed = plat::toHostPath(kAppDir);
  const plat::testing::HostToolRun diff =
      plat::testing::runHostTool({"diff", "-r", "-x", "install.log", "-x", "backup.dat",
                                  fixturePath("expected/Fixture App"), installed});
  EXPECT_EQ(diff.exitCode, 0) << diff.out << diff.err;
  const plat::testing::HostToolRun hostDiff = plat::testing::runHostTool(
      {"diff", "-r", fixturePath("expected/Host App"), plat::toHostPath("C:\\Host App")});
  EXPECT_EQ(hostDiff.exitCode, 0) << hostDiff.out << hostDiff.err;
  EXPECT_EQ(readMachineFile(std::string(kAppDir) + "\\uninstall\\install.log"),
            readHostFile(fixturePath("golden/install.log")));

  // The backup holds the user's two files (in the order the copy step met them: a file set's
  // entries come last to first), each with the checksum of what was written over it, so that a
  // restore recognises the installed file (also the expanded one).
  const std::vector<BackupEntry> saved =
      readBackupEntries(readMachineFile(std::string(kAppDir) + "\\uninstall\\backup.dat"));
  ASSERT_NO_FATAL_FAILURE(expectTheUsersTwoFiles(saved));
  // The log names the digest of the backup file's table (its bytes from the tag, which the footer
  // finds, up to its check), as another program reads it.
  const plat::testing::HostToolRun table = plat::testing::runHostTool(
      {"python3", "-c",
       "import hashlib,struct,sys; d=open(sys.argv[1],'rb').read(); "
       "o=struct.unpack('<Q',d[-16:-8])[0]; print(hashlib.md5(d[o:-32]).hexdigest())",
       plat::toHostPath(std::string(kAppDir) + "\\uninstall\\backup.dat")});
  ASSERT_EQ(table.exitCode, 0) << table.err;
  const std::string tableDigest = table.out.substr(0, table.out.find('\n'));
  EXPECT_NE(readHostFile(fixturePath("golden/install.log"))
                .find("BACKUPDIGEST\t" + tableDigest + "\r\nLOGEND\t"),
            std::string::npos)
      << table.out;

  std::string registration;
  ASSERT_EQ(plat::exportRegistryText(
                "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fixture App",
                registration),
            0u);
  EXPECT_EQ(
      registration,
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fixture "
      "App]\r\n"
      "\"DisplayIcon\"=\"\\\"C:\\\\Program Files\\\\Fixture App\\\\uninstall\\\\setup.exe\\\"\"\r\n"
      "\"DisplayName\"=\"Fixture App\"\r\n"
      "\"DisplayVersion\"=\"2.0.5\"\r\n"
      "\"HelpLink\"=\"https://fixture.example/\"\r\n"
      "\"Publisher\"=\"Quill Software Ltd\"\r\n"
      "\"UninstallString\"=\"\\\"C:\\\\Program Files\\\\Fixture App\\\\uninstall\\\\setup.exe\\\" "
      "-uninstall=\\\"C:\\\\Program Files\\\\Fixture App\\\\uninstall\\\\install.log\\\" "
      "-uninstallApp=\\\"Fixture App\\\"\"\r\n"
      // The digest the golden log's end record carries: the registration vouches for that log.
      "\"InstallLogDigest\"=\"c58efe1b6472603f04ee942e4f8d94a9\"\r\n\r\n");
}

// A second installation over the first writes no file whose content is already there: every
// installed file keeps its inode and its modification time.
TEST(ActionsCopyStep, InstallingAgainRewritesNothingIdentical) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("copy-step");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  prepareHost();
  {
    EngineRun first;
    ASSERT_EQ(first.install(payload, [&] { return first.walk(); }), 0);
  }
  struct Seen {
    ino_t inode;
    timespec modified;
  };
  std::map<std::string, Seen> seen;
  const std::vector<std::string> files = {std::string(kAppDir) + "\\bin\\engine.dll",
                                          std::string(kAppDir) + "\\bin\\helper.exe",
                                          std::string(kAppDir) + "\\conf\\settings.ini",
                                          std::string(kAppDir) + "\\readme.txt",
                                          std::string(kAppDir) + "\\data\\deep\\nested\\table.dat",
                                          kLoader,
                                          kHostSettings};
  for (const std::string& file : files) {
    struct stat info = {};
    ASSERT_EQ(::stat(plat::toHostPath(file).c_str(), &info), 0) << file;
    seen[file] = Seen{info.st_ino, info.st_mtim};
  }

  // The user keeps the first installation (no removal before the copy step).
  EngineRun second;
  ASSERT_EQ(second.install(payload,
                           [&] {
                             second.engine.setVariable("SHOULD_UNINSTALL", "0");
                             return second.walk();
                           }),
            0);
  EXPECT_EQ(second.engine.errorFlag, 0);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    struct stat info = {};
    ASSERT_EQ(::stat(plat::toHostPath(file).c_str(), &info), 0);
    EXPECT_EQ(info.st_ino, seen[file].inode);
    EXPECT_EQ(info.st_mtim.tv_sec, seen[file].modified.tv_sec);
    EXPECT_EQ(info.st_mtim.tv_nsec, seen[file].modified.tv_nsec);
  }
  // The user's saved files are not saved again over the installed ones: the backup file still
  // holds the user's own files, once each, for the uninstallation.
  const std::vector<BackupEntry> saved =
      readBackupEntries(readMachineFile(std::string(kAppDir) + "\\uninstall\\backup.dat"));
  ASSERT_NO_FATAL_FAILURE(expectTheUsersTwoFiles(saved));
}

// A new version installed over the first without removing it (the script does not uninstall the
// product first): the user's files that the first version replaced come back at the
// uninstallation, and a second installation that fails and is reverted gives the first one back
// with its log and backup file.
TEST(ActionsCopyStep, AVersionInstalledOverAnotherKeepsTheUsersFilesForTheUninstallation) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("copy-step");
  const std::string script =
      copyFixtureProduct(temp, {{"<ShouldUninstall>SHOULD_UNINSTALL</ShouldUninstall>", ""}});
  const std::string first = packProduct(temp, script);
  const std::string firstPayload = temp.file("first.bin");
  std::filesystem::rename(first, firstPayload);
  const std::string loader =
      std::filesystem::path(script).parent_path().string() + "/files/host/loader.rb";
  writeHostFile(loader, "# version two of the loader\n");
  const std::string secondPayload = packProduct(temp, script);
  prepareHost();
  const std::vector<std::string> without = {cleanupLogFolder()};
  const MachineSnapshot before = takeSnapshot(without);

  auto install = [](const std::string& payload, bool failFirewall) {
    EngineRun run;
    run.engine.stage = [&run, failFirewall](int bit) {
      if (failFirewall && bit == Wini::kStageFirewall) return -1;
      return run.engine.runOwnStage(bit, &run.ui);
    };
    run.install(payload, [&] { return run.walk(); });
    return run.engine.errorFlag;
  };
  ASSERT_EQ(install(firstPayload, false), 0);
  const MachineSnapshot installed = takeSnapshot(without);

  // The second version fails and is reverted: the first one is back as it was.
  EXPECT_NE(install(secondPayload, true), 0);
  EXPECT_EQ(snapshotDifference(installed, takeSnapshot(without)), "");

  ASSERT_EQ(install(secondPayload, false), 0);
  EXPECT_EQ(readMachineFile(kLoader), "# version two of the loader\n");
  {
    EngineRun uninstall;
    EXPECT_EQ(uninstall.uninstall(std::string(kAppDir) + "\\uninstall\\install.log",
                                  [&] { return uninstall.walk(); }),
              0);
    EXPECT_EQ(uninstall.engine.reportList->count(), 0);
  }
  EXPECT_EQ(snapshotDifference(before, takeSnapshot(without)), "");
  EXPECT_EQ(readMachineFile(kLoader), kUsersLoader);
}

// A file that was there before, not saved first, is written over in place: it ends with exactly
// the product's bytes whether it was longer or shorter than them, and, found already as the
// product has it, it is left untouched.
TEST(ActionsCopyStep, AFileThatWasThereEndsWithExactlyTheProductsBytes) {
  const std::string readme = std::string(kAppDir) + "\\readme.txt";
  const std::string expected = readHostFile(fixturePath("expected/Fixture App/readme.txt"));
  ASSERT_FALSE(expected.empty());
  const struct {
    const char* name;
    std::string before;
  } kCases[] = {
      {"longer", std::string(4 * expected.size() + 4096, 'x')},
      {"shorter", "y"},
      {"empty", ""},
      {"the same", expected},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScopedMachineRoot root;
    plat::testing::ScopedTempFolder temp("copy-step");
    const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
    prepareHost();
    writeMachineFile(readme, c.before);

    EngineRun run;
    ASSERT_EQ(run.install(payload, [&] { return run.walk(); }), 0);
    EXPECT_EQ(readMachineFile(readme), expected);
    struct stat info = {};
    ASSERT_EQ(::stat(plat::toHostPath(readme).c_str(), &info), 0);
    EXPECT_EQ(static_cast<size_t>(info.st_size), expected.size());
  }
}

// The user's files the product replaces are saved and recorded together and then replaced: one
// that cannot be replaced (read-only, as Windows refuses to replace it) has its record taken back
// while the other is still recorded and replaced; the installation fails, and its revert gives the
// replaced file back and leaves the other as the user has it.
TEST(ActionsCopyStep, AUsersFileThatCannotBeReplacedFailsTheInstallationAndTheRevertGivesAllBack) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("copy-step");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  prepareHost();
  ASSERT_EQ(::chmod(plat::toHostPath(kHostSettings).c_str(), 0444), 0);
  const std::vector<std::string> without = {cleanupLogFolder()};
  const MachineSnapshot before = takeSnapshot(without);

  EngineRun run;
  run.install(payload, [&] { return run.walk(); });
  EXPECT_NE(run.engine.errorFlag, 0);
  bool named = false;
  for (int i = 0; i < run.engine.reportList->count(); ++i) {
    char line[TUtils::kPathBufferSize] = {};
    int size = sizeof line;
    run.engine.reportList->line(i, line, &size);
    named = named ||
            std::string(line).rfind(std::string("FAILED to overwrite ") + kHostSettings, 0) == 0;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(snapshotDifference(before, takeSnapshot(without)), "");
  EXPECT_EQ(readMachineFile(kLoader), kUsersLoader);
  EXPECT_EQ(readMachineFile(kHostSettings), kUsersSettings);
}

}  // namespace
