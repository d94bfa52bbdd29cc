// An installation of the product sample stopped right after it replaced the user's own loader in
// SketchUp's plugins folder, whose temporary backup file (the only copy of the user's loader) is
// then damaged: one byte of the saved copy's name, or of the file's header. The next run rolls the
// stopped installation back as far as it can, but never deletes that backup file: it keeps it with
// the journal set aside, says in one line where the saved copies are, and fails. The run after it
// installs as usual, and the user's loader is still in the kept backup file.
//
// The same stopped installation set aside whole (its temporary log was taken away): every run of
// the product after it says, before its first change, which file the kept run replaced and where
// its saved copy is; the uninstallation of the product installed over it fails naming them; and
// the command the line gives puts the user's loader back where its place holds what the stopped
// run wrote, and keeps it where the user changed the file since.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramMachine.h"
#include "ProductSampleRun.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"

namespace {

using namespace ProductSampleRun;

const std::string kProduct = std::string(PRODUCT_SAMPLE) + "/install.xml";
const char kRuns[] = "C:\\ProgramData\\QuillGroup\\installer-runs";
const char kLoader[] = "C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins\\tarn_loader.rb";
const char kUsersLoader[] = "# the user's own loader\n";

void prepare(ProgramMachine& m) { prepareSketchUpWithUsersLoader(m, kLoader, kUsersLoader); }

// The number of the change that puts the product's loader in place of the user's, counted in a
// run of the installation on another machine prepared the same way.
std::string loaderReplacedAt() {
  ProgramMachine m(kProduct);
  prepare(m);
  const std::string changes = m.root.path() + "/changes.log";
  const plat::testing::HostToolRun counted = plat::testing::runHostTool(
      {"env", "PLAT_CHANGE_LOG=" + changes, m.program, "-gui=0", "-auto"}, "", 120000);
  if (counted.exitCode != 0) return std::string();
  const std::string end = "/Plugins/tarn_loader.rb";
  for (const std::string& line : linesOf(readHostFile(changes))) {
    const size_t op = line.find("\trename\t");
    if (op != std::string::npos && line.size() > end.size() &&
        line.compare(line.size() - end.size(), end.size(), end) == 0) {
      return line.substr(0, line.find('\t'));
    }
  }
  return std::string();
}

// Prepares the machine and runs the installation, killed right after it replaced the user's
// loader.
void stopWhereTheLoaderIsReplaced(ProgramMachine& m) {
  const std::string stopAt = loaderReplacedAt();
  ASSERT_FALSE(stopAt.empty());
  prepare(m);
  const plat::testing::HostToolRun stopped =
      plat::testing::runHostTool({"env", "PLAT_CHANGE_LOG=/dev/null",
                                  "PLAT_KILL_AT_CHANGE=" + stopAt, m.program, "-gui=0", "-auto"},
                                 "", 120000);
  ASSERT_EQ(stopped.exitCode, 137) << stopped.out << stopped.err;
  ASSERT_NE(m.file(kLoader), kUsersLoader);
}

struct Damage {
  const char* name;
  // Where the byte changed lies: in the saved copy's name, or in the file's header.
  bool inTheName;
};

class InstallerDamagedRunBackup : public ::testing::TestWithParam<Damage> {};

}  // namespace

TEST_P(InstallerDamagedRunBackup, TheOnlyCopyOfTheUsersFileIsKeptAndNamed) {
  ProgramMachine m(kProduct);
  stopWhereTheLoaderIsReplaced(m);
  if (HasFatalFailure()) return;

  // The run's backup file is the file of the run that holds the user's loader.
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::listDirectory(kRuns, "tninstall-run-*", entries));
  std::string backup, journal;
  for (const plat::DirEntry& entry : entries) {
    const std::string path = std::string(kRuns) + "\\" + entry.name;
    if (entry.name.find('-', 14) == std::string::npos) journal = path;
    if (m.file(path).find(kUsersLoader) != std::string::npos) backup = path;
  }
  ASSERT_FALSE(backup.empty());
  ASSERT_FALSE(journal.empty());
  std::string bytes = m.file(backup);
  const size_t at = GetParam().inTheName ? bytes.find("tarn_loader.rb") : 0;
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'x';
  writeHostFile(m.root.hostPath(backup), bytes);

  const plat::testing::HostToolRun next = m.install({"-auto"});
  EXPECT_EQ(next.exitCode, 255) << next.out << next.err;
  const std::string kept = journal.substr(0, journal.size() - 4) + ".kept";
  EXPECT_NE(next.out.find("The installation of " + std::string(kName) +
                          " that was stopped was rolled back but for the files whose saved "
                          "copies could not be read; its journal " +
                          journal + " is kept as " + kept +
                          ", and the saved copies of the files it changed are in " + backup +
                          ". To give back those whose files still hold what the stopped run "
                          "wrote, run \"" +
                          plat::toWindowsPath(m.program) + "\" -uninstallFile=\"" + kept + "\".\n"),
            std::string::npos)
      << next.out;
  EXPECT_EQ(m.file(backup), bytes);
  EXPECT_TRUE(plat::exists(kept));

  // The kept run blocks nothing: the product installs, and the user's loader is still kept.
  const plat::testing::HostToolRun again = m.install({"-auto"});
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_EQ(lastLine(again.out), kInstalled);
  EXPECT_EQ(m.file(backup), bytes);
}

INSTANTIATE_TEST_SUITE_P(Bytes, InstallerDamagedRunBackup,
                         ::testing::Values(Damage{"InTheSavedCopysName", true},
                                           Damage{"InTheHeader", false}),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           return info.param.name;
                         });

namespace {

// The field of the journal's entry with that word ("" when there is none).
std::string entryField(const std::string& journal, const std::string& word) {
  for (const std::string& line : linesOf(journal)) {
    if (line.compare(0, word.size() + 1, word + "\t") != 0) continue;
    const size_t from = word.size() + 1;
    return line.substr(from, line.find('\t', from) - from);
  }
  return std::string();
}

}  // namespace

TEST(InstallerKeptRun, ItsSavedCopyIsToldAtEveryRunAndGivenBackWhereItsPlaceHoldsTheRunsBytes) {
  ProgramMachine m(kProduct);
  stopWhereTheLoaderIsReplaced(m);
  if (HasFatalFailure()) return;
  const std::string written = m.file(kLoader);
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::listDirectory(kRuns, "tninstall-run-*", entries));
  std::string journal;
  for (const plat::DirEntry& entry : entries) {
    if (entry.name.find('-', 14) == std::string::npos)
      journal = std::string(kRuns) + "\\" + entry.name;
  }
  ASSERT_FALSE(journal.empty());
  const std::string kept = journal.substr(0, journal.size() - 4) + ".kept";
  const std::string backup = entryField(m.file(journal), "BACKUP");
  ASSERT_NE(m.file(backup).find(kUsersLoader), std::string::npos);
  // Its log taken away, the stopped run cannot be rolled back: it is set aside with its files.
  ASSERT_TRUE(plat::removeFile(entryField(m.file(journal), "LOG")));
  const plat::testing::HostToolRun refused = m.install({"-auto"});
  ASSERT_EQ(refused.exitCode, 255) << refused.out;
  ASSERT_TRUE(plat::exists(kept)) << refused.out;
  const std::string program = plat::toWindowsPath(m.program);
  const std::string notice = "A stopped run of " + std::string(kName) +
                             " that could not be recovered (its journal is kept as " + kept +
                             ") replaced files whose saved copies it still holds: " + kLoader +
                             " (its saved copy is in " + backup + "). To give them back, run \"" +
                             program + "\" -uninstallFile=\"" + kept + "\"";

  // An installation over it says so before its first change, and installs.
  const plat::testing::HostToolRun installed = m.install({"-auto"});
  ASSERT_EQ(installed.exitCode, 0) << installed.out;
  EXPECT_EQ(lastLine(installed.out), kInstalled);
  const size_t told = installed.out.find(notice + "\n");
  EXPECT_NE(told, std::string::npos) << installed.out;
  EXPECT_LT(told, installed.out.find(kLoader)) << installed.out;

  // Its uninstallation gives back what the installation replaced (the stopped run's loader), and
  // fails naming the file whose saved copy the kept run holds: never a bare success.
  const plat::testing::HostToolRun removed = m.uninstallAsRegistered(kName);
  EXPECT_EQ(removed.exitCode, 255) << removed.out;
  EXPECT_EQ(lastLine(removed.out), kUninstallFailed) << removed.out;
  EXPECT_NE(removed.out.find("ERROR: " + notice), std::string::npos) << removed.out;
  EXPECT_EQ(registeredUninstallString(kName), "");
  EXPECT_EQ(m.file(kLoader), written);

  // Changed by the user since, the loader is left, and its copy stays.
  const std::string backupBytes = m.file(backup);
  writeHostFile(m.root.hostPath(kLoader), "# changed since\n");
  const plat::testing::HostToolRun left = m.run({"-uninstallFile=" + kept, "-gui=0"});
  EXPECT_EQ(left.exitCode, 255) << left.out;
  EXPECT_NE(left.out.find("Left " + std::string(kLoader) +
                          ": it does not hold what the stopped run wrote (or its saved copy is "
                          "damaged); its saved copy stays in " +
                          backup + "\n"),
            std::string::npos)
      << left.out;
  EXPECT_EQ(m.file(kLoader), "# changed since\n");
  EXPECT_EQ(m.file(backup), backupBytes);

  // Holding what the stopped run wrote, it is given back; the kept files stay, and the command
  // again finds every copy in its place.
  writeHostFile(m.root.hostPath(kLoader), written);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const plat::testing::HostToolRun given = m.run({"-uninstallFile=" + kept, "-gui=0"});
    EXPECT_EQ(given.exitCode, 0) << given.out;
    EXPECT_EQ(given.out.find("Gave back " + std::string(kLoader) + "\n") != std::string::npos,
              round == 0)
        << given.out;
    EXPECT_EQ(m.file(kLoader), kUsersLoader);
    EXPECT_EQ(m.file(backup), backupBytes);
    EXPECT_TRUE(plat::exists(kept));
  }
  // Nothing is told any more.
  const plat::testing::HostToolRun after = m.install({"-auto"});
  EXPECT_EQ(after.exitCode, 0) << after.out;
  EXPECT_EQ(after.out.find("A stopped run of"), std::string::npos) << after.out;
}
