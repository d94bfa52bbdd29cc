// An installation of the product sample stopped right after it replaced the user's own loader in
// SketchUp's plugins folder, whose temporary backup file (the only copy of the user's loader) is
// then damaged: one byte of the saved copy's name, or of the file's header. The next run rolls the
// stopped installation back as far as it can, but never deletes that backup file: it keeps it with
// the journal set aside, says in one line where the saved copies are, and fails. The run after it
// installs as usual, and the user's loader is still in the kept backup file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramMachine.h"
#include "ProductSampleRun.h"
#include "plat/FileOps.h"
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

struct Damage {
  const char* name;
  // Where the byte changed lies: in the saved copy's name, or in the file's header.
  bool inTheName;
};

class InstallerDamagedRunBackup : public ::testing::TestWithParam<Damage> {};

}  // namespace

TEST_P(InstallerDamagedRunBackup, TheOnlyCopyOfTheUsersFileIsKeptAndNamed) {
  const std::string stopAt = loaderReplacedAt();
  ASSERT_FALSE(stopAt.empty());
  ProgramMachine m(kProduct);
  prepare(m);
  const plat::testing::HostToolRun stopped =
      plat::testing::runHostTool({"env", "PLAT_CHANGE_LOG=/dev/null",
                                  "PLAT_KILL_AT_CHANGE=" + stopAt, m.program, "-gui=0", "-auto"},
                                 "", 120000);
  ASSERT_EQ(stopped.exitCode, 137) << stopped.out << stopped.err;
  ASSERT_NE(m.file(kLoader), kUsersLoader);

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
  EXPECT_NE(
      next.out.find("The installation of " + std::string(kName) +
                    " that was stopped was rolled back but for the files whose saved "
                    "copies could not be read; its journal " +
                    journal + " is kept as " + kept +
                    ", and the saved copies of the files it changed are in " + backup + ".\n"),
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
