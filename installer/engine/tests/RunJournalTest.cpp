// The journal of a run: what a stopped run leaves is found, read and taken over by one other run;
// a living run's journal is not; a line cut by the stop does not count; the run's temporary files
// all go with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RunJournal.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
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
    EXPECT_FALSE(run.note({RunJournal::kTemp, "a\tb"}));
    EXPECT_FALSE(run.note({RunJournal::kTemp, "a\nb"}));
    EXPECT_EQ(readAll(path),
              "RUN\tinstall\tTarn for SketchUp\nLOG\tC:\\Temp\\a b.tmp\nFINAL\tC:\\Tarn\\install."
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
  // The run that took it over notes after a new line of its own.
  EXPECT_TRUE(taken.note({RunJournal::kUndone}));
  EXPECT_EQ(readAll(path).substr(readAll(path).size() - 23), "REGISTER\t3.1.07\nUNDONE\n");

  EXPECT_TRUE(taken.remove());
  EXPECT_FALSE(plat::exists(path));
  EXPECT_TRUE(RunJournal::journalPaths().empty());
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
  const std::string stem = plat::tempFolder() + "\\tninstall-run-" + run.id();
  EXPECT_EQ(first, stem + "-1.tmp");
  EXPECT_EQ(folder, plat::tempFolder() + "\\tarnuninst-" + run.id());
  plat::FileHandle copy(plat::openFile(folder + "\\tarnuninst.log", "wb"));
  ASSERT_TRUE(copy.close());
  // A file of another name stays; so do the temporary files of another journal.
  const std::string named = plat::tempFolder() + "\\kept.txt";
  plat::FileHandle kept(plat::openFile(named, "wb"));
  ASSERT_TRUE(kept.close());
  EXPECT_TRUE(run.note({RunJournal::kTemp, named + ".aside"}));
  plat::FileHandle aside(plat::openFile(named + ".aside", "wb"));
  ASSERT_TRUE(aside.close());
  RunJournal another;
  ASSERT_TRUE(another.begin(RunJournal::kInstallRun, "Other"));
  const std::string theirs = another.newTempFile();

  EXPECT_TRUE(run.removeTemporaries());
  for (const std::string& gone : {first, second, folder, named + ".aside"}) {
    EXPECT_FALSE(plat::exists(gone)) << gone;
  }
  EXPECT_TRUE(plat::exists(named));
  EXPECT_TRUE(plat::exists(theirs));
  EXPECT_TRUE(plat::exists(run.path()));
}

TEST(RunJournalTest, AJournalStoppedBeforeItsFirstLineNamesNoRun) {
  plat::testing::ScopedMachineRoot root;
  const std::string path = plat::createTempFile(plat::tempFolder(), "tninstall-run-", ".tmp");
  ASSERT_FALSE(path.empty());
  RunJournal taken;
  bool busy = false;
  ASSERT_TRUE(taken.adopt(path, &busy));
  EXPECT_TRUE(taken.entries().empty());
  EXPECT_TRUE(taken.product().empty());
  // Files of other names in the temporary folder are no journals.
  const std::string notOne = plat::createTempFile(plat::tempFolder(), "tninstall-run-", "-1.tmp");
  RunJournal none;
  EXPECT_FALSE(none.adopt(notOne, &busy));
  EXPECT_EQ(RunJournal::journalPaths(), std::vector<std::string>{path});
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
