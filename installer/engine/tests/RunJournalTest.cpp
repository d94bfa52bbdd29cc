// The journal of a run: what a stopped run leaves is found, read and taken over by one other run;
// a living run's journal is not; a line cut by the stop or by a failed write never counts; the
// run's temporary files all go with it; the folder of runs and a journal that others could have
// written are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/RunJournal.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/DiskSpace.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

std::string readAll(const std::string& path) {
  plat::FileHandle file(plat::openFile(path, "rb"));
  std::string text;
  char block[256];
  for (size_t n; file && (n = std::fread(block, 1, sizeof block, file.get())) > 0;) {
    text.append(block, n);
  }
  return text;
}

void append(const std::string& path, const std::string& bytes) {
  plat::FileHandle file(plat::openFile(path, "ab"));
  ASSERT_TRUE(file);
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  ASSERT_TRUE(file.close());
}

TEST(RunJournalTest, AStoppedRunIsReadBackWholeAndALivingOneIsNotTakenOver) {
  plat::testing::ScopedMachineRoot root;
  std::string path;
  {
    RunJournal run;
    ASSERT_TRUE(run.begin(RunJournal::kInstallRun, "Tarn for SketchUp"));
    path = run.path();
    EXPECT_TRUE(run.note({RunJournal::kLog, "C:\\Temp\\a b.tmp"}));
    EXPECT_TRUE(run.note({RunJournal::kFinal, "C:\\Tarn\\install.log", ""}));
    // A field that would split the line is refused, and nothing of it is written.
    EXPECT_FALSE(run.note({RunJournal::kRemove, "a\tb"}));
    EXPECT_FALSE(run.note({RunJournal::kRemove, "a\nb"}));
    EXPECT_EQ(readAll(path),
              "RUN\tinstall\tTarn for SketchUp\td8249b5f\nLOG\tC:\\Temp\\a "
              "b.tmp\nFINAL\tC:\\Tarn\\install."
              "log\t\n");
    EXPECT_EQ(RunJournal::journalPaths(), std::vector<std::string>{path});

    // While the run holds it, another run reads whose it is but cannot take it.
    RunJournal other;
    bool busy = false;
    EXPECT_FALSE(other.adopt(path, &busy));
    EXPECT_TRUE(busy);
    EXPECT_EQ(other.product(), "Tarn for SketchUp");
    EXPECT_FALSE(other.active());
  }
  // The run stopped with a line half written: that line does not count.
  append(path, "REGISTER\t3.1.07");

  RunJournal taken;
  bool busy = true;
  ASSERT_TRUE(taken.adopt(path, &busy));
  EXPECT_FALSE(busy);
  EXPECT_EQ(taken.kind(), RunJournal::kInstallRun);
  EXPECT_EQ(taken.product(), "Tarn for SketchUp");
  ASSERT_EQ(taken.entries().size(), 3u);
  EXPECT_FALSE(taken.has(RunJournal::kRegister));
  EXPECT_EQ(taken.entriesOf(RunJournal::kFinal),
            (std::vector<RunJournal::Entry>{{"FINAL", "C:\\Tarn\\install.log", ""}}));
  // A second run that finds it meanwhile does not take it over too.
  RunJournal late;
  EXPECT_FALSE(late.adopt(path, &busy));
  EXPECT_TRUE(busy);
  // The run that took it over notes over the cut line: what is written after it never makes it
  // an entry.
  EXPECT_TRUE(taken.note({RunJournal::kUndone}));
  EXPECT_EQ(
      readAll(path),
      "RUN\tinstall\tTarn for SketchUp\td8249b5f\nLOG\tC:\\Temp\\a b.tmp\nFINAL\tC:\\Tarn\\install."
      "log\t\nUNDONE\n");

  EXPECT_TRUE(taken.remove());
  EXPECT_FALSE(plat::exists(path));
  EXPECT_TRUE(RunJournal::journalPaths().empty());
}

// The first line carries a check of the run's kind and product: a byte changed anywhere in it (its
// first byte, the word, the kind, the product's name, a separator, the check, its line end) leaves
// a journal that names no run, whose entries are still read; its own bytes name the run again.
TEST(RunJournalTest, AFirstLineWithAChangedByteNamesNoRun) {
  plat::testing::ScopedMachineRoot root;
  std::string path;
  {
    RunJournal run;
    ASSERT_TRUE(run.begin(RunJournal::kUninstallRun, "Tarn Desktop Tools"));
    EXPECT_TRUE(run.namesRun());
    EXPECT_TRUE(run.note({RunJournal::kUninstall, "C:\\Tarn\\install.log"}));
    path = run.path();
  }
  const std::string text = readAll(path);
  const std::string first = "RUN\tuninstall\tTarn Desktop Tools\t6561ab95\n";
  ASSERT_EQ(text.substr(0, first.size()), first);
  auto takeOver = [&](const std::string& bytes, RunJournal* taken) {
    plat::FileHandle file(plat::openFile(path, "wb"));
    ASSERT_TRUE(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    ASSERT_TRUE(file.close());
    bool busy = true;
    ASSERT_TRUE(taken->adopt(path, &busy));
  };
  for (size_t at = 0; at < first.size(); ++at) {
    SCOPED_TRACE("byte " + std::to_string(at));
    std::string changed = text;
    changed[at] = changed[at] == 'X' ? 'Y' : 'X';
    RunJournal taken;
    takeOver(changed, &taken);
    EXPECT_FALSE(taken.namesRun());
    EXPECT_EQ(taken.product(), "");
    EXPECT_EQ(taken.kind(), RunJournal::kInstallRun);
    EXPECT_FALSE(taken.entries().empty());
  }
  RunJournal whole;
  takeOver(text, &whole);
  EXPECT_TRUE(whole.namesRun());
  EXPECT_EQ(whole.kind(), RunJournal::kUninstallRun);
  EXPECT_EQ(whole.product(), "Tarn Desktop Tools");
  EXPECT_EQ(whole.entries().size(), 2u);
}

TEST(RunJournalTest, TheRunsTemporaryFilesAreNamedAfterItAndGoWithIt) {
  plat::testing::ScopedMachineRoot root;
  RunJournal run;
  ASSERT_TRUE(run.begin(RunJournal::kUninstallRun, "Tarn Desktop Tools"));
  const std::string first = run.newTempFile();
  const std::string second = run.newTempFile();
  const std::string folder = run.newRelaunchFolder();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(first, second);
  // The journal and its files are in the installer's folder of runs, not the user's temporary
  // folder; the relaunch's copies are.
  EXPECT_EQ(RunJournal::folder(), "C:\\ProgramData\\QuillGroup\\installer-runs");
  const std::string stem = RunJournal::folder() + "\\tninstall-run-" + run.id();
  EXPECT_EQ(run.path(), stem + ".tmp");
  EXPECT_EQ(first, stem + "-1.tmp");
  EXPECT_EQ(run.filesOfRun(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(folder, plat::tempFolder() + "\\tarnuninst-" + run.id());
  plat::FileHandle copy(plat::openFile(folder + "\\tarnuninst.log", "wb"));
  ASSERT_TRUE(copy.close());
  // A file of another name stays; so do the temporary files of another journal.
  const std::string named = RunJournal::folder() + "\\kept.txt";
  plat::FileHandle kept(plat::openFile(named, "wb"));
  ASSERT_TRUE(kept.close());
  RunJournal another;
  ASSERT_TRUE(another.begin(RunJournal::kInstallRun, "Other"));
  const std::string theirs = another.newTempFile();

  EXPECT_TRUE(run.removeTemporaries());
  for (const std::string& gone : {first, second, folder}) {
    EXPECT_FALSE(plat::exists(gone)) << gone;
  }
  EXPECT_TRUE(plat::exists(named));
  EXPECT_TRUE(plat::exists(theirs));
  EXPECT_TRUE(plat::exists(run.path()));
}

TEST(RunJournalTest, AJournalStoppedBeforeItsFirstLineNamesNoRun) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_TRUE(RunJournal::prepareFolder(nullptr));
  const std::string path = plat::createTempFile(RunJournal::folder(), "tninstall-run-", ".tmp");
  ASSERT_FALSE(path.empty());
  RunJournal taken;
  bool busy = false;
  ASSERT_TRUE(taken.adopt(path, &busy));
  EXPECT_TRUE(taken.entries().empty());
  EXPECT_TRUE(taken.product().empty());
  // Files of other names in the temporary folder are no journals.
  const std::string notOne = plat::createTempFile(RunJournal::folder(), "tninstall-run-", "-1.tmp");
  RunJournal none;
  EXPECT_FALSE(none.adopt(notOne, &busy));
  EXPECT_EQ(RunJournal::journalPaths(), std::vector<std::string>{path});
}

// A write that fails half way (a full disk) leaves no part of its line that a later entry could
// complete: the file holds the whole entries alone, then the next one. A journal that cannot be
// begun on a full disk says so.
TEST(RunJournalTest, AWriteCutShortNeverBecomesAnEntry) {
  plat::testing::ScopedMachineRoot root;
  const std::string first = "RUN\tinstall\tTarn for SketchUp\td8249b5f\n";
  plat::setSimulatedDiskSpace(static_cast<int64_t>(first.size()) + 6);
  RunJournal run;
  const bool begun = run.begin(RunJournal::kInstallRun, "Tarn for SketchUp");
  const bool cut = run.note({RunJournal::kFinal, "C:\\Tarn\\install.log", "C:\\Tarn\\b.bin"});
  plat::setSimulatedDiskSpace(-1);
  ASSERT_TRUE(begun);
  EXPECT_FALSE(cut);
  EXPECT_EQ(readAll(run.path()), first);
  EXPECT_TRUE(run.note({RunJournal::kUndone}));
  EXPECT_EQ(readAll(run.path()), first + "UNDONE\n");
  ASSERT_EQ(run.entries().size(), 2u);

  // A journal whose first line does not fit is no journal, and the reason is the full disk.
  plat::setSimulatedDiskSpace(static_cast<int64_t>(first.size()) - 1);
  RunJournal none;
  const bool made = none.begin(RunJournal::kInstallRun, "Tarn for SketchUp");
  plat::setSimulatedDiskSpace(-1);
  EXPECT_FALSE(made);
  EXPECT_NE(none.refusal().find("There is not enough space on the disk"), std::string::npos)
      << none.refusal();
  EXPECT_EQ(RunJournal::journalPaths(), std::vector<std::string>{run.path()});
}

// The folder of runs is made for this account alone (0700) and each journal for it alone (0600);
// a folder that others may use, and a journal that is not a private plain file of this account,
// are refused: the journal is never read, and set aside it is no journal any more.
TEST(RunJournalTest, AFolderOrAJournalOthersCouldHaveWrittenIsRefused) {
  plat::testing::ScopedMachineRoot root;
  const std::string folder = plat::toHostPath(RunJournal::folder());
  std::string path;
  {
    RunJournal run;
    ASSERT_TRUE(run.begin(RunJournal::kInstallRun, "Tarn for SketchUp"));
    path = run.path();
  }
  struct stat status;
  ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat(plat::toHostPath(path).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  const std::string host = plat::toHostPath(path);
  const std::string elsewhere = plat::toHostPath(plat::tempFolder()) + "/planted.tmp";
  struct Case {
    const char* name;
    void (*spoil)(const std::string& journal, const std::string& other);
  };
  const Case cases[] = {
      {"readable by others",
       [](const std::string& journal, const std::string&) { ::chmod(journal.c_str(), 0644); }},
      {"writable by the group",
       [](const std::string& journal, const std::string&) { ::chmod(journal.c_str(), 0620); }},
      {"a symbolic link",
       [](const std::string& journal, const std::string& other) {
         ::rename(journal.c_str(), other.c_str());
         ::symlink(other.c_str(), journal.c_str());
       }},
      {"a second name of another file",
       [](const std::string& journal, const std::string& other) {
         ::rename(journal.c_str(), other.c_str());
         ::link(other.c_str(), journal.c_str());
       }},
  };
  const std::string text = readAll(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(host.c_str());
    ::unlink(elsewhere.c_str());
    plat::FileHandle file(plat::openFile(path, "wb"));
    ASSERT_TRUE(file);
    std::fwrite(text.data(), 1, text.size(), file.get());
    ASSERT_TRUE(file.close());
    c.spoil(host, elsewhere);
    RunJournal taken;
    bool busy = true;
    EXPECT_FALSE(taken.adopt(path, &busy));
    EXPECT_FALSE(busy);
    EXPECT_FALSE(taken.refusal().empty());
    EXPECT_TRUE(taken.entries().empty());
    ASSERT_TRUE(taken.setAside());
    EXPECT_TRUE(RunJournal::journalPaths().empty());
    EXPECT_TRUE(plat::exists(taken.setAsidePath()));
    ::unlink(plat::toHostPath(taken.setAsidePath()).c_str());
  }

  // A folder of runs others may write, or a link in its place, holds no journal.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  RunJournal refused;
  EXPECT_FALSE(refused.begin(RunJournal::kInstallRun, "Tarn for SketchUp"));
  EXPECT_NE(refused.refusal().find("mode"), std::string::npos) << refused.refusal();
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  ASSERT_EQ(::rename(folder.c_str(), (folder + ".real").c_str()), 0);
  ASSERT_EQ(::symlink((folder + ".real").c_str(), folder.c_str()), 0);
  EXPECT_FALSE(refused.begin(RunJournal::kInstallRun, "Tarn for SketchUp"));
  EXPECT_NE(refused.refusal().find("link"), std::string::npos) << refused.refusal();
}

}  // namespace

// A journal another run already removed stays gone when a late taker looks at it (the end of a
// relaunched uninstallation looked for its relaunch's journal and left an empty one for good), and
// a removed relaunch journal is not made again by the relaunch's end either.
TEST(RunJournalTest, TakingOverAJournalThatIsGoneMakesNothing) {
  plat::testing::ScopedMachineRoot root;
  std::string path;
  std::string id;
  {
    RunJournal run;
    ASSERT_TRUE(run.begin(RunJournal::kRelaunchRun, "Tarn for SketchUp"));
    path = run.path();
    id = run.id();
    ASSERT_TRUE(run.remove());
  }
  RunJournal late;
  bool busy = true;
  EXPECT_FALSE(late.adopt(path, &busy));
  EXPECT_FALSE(busy);
  removeRelaunchJournal(plat::tempFolder() + "\\tarnuninst-" + id + "\\tarnuninst.log");
  EXPECT_FALSE(plat::exists(path));
  EXPECT_TRUE(RunJournal::journalPaths().empty());
}
