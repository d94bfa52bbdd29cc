// The installs clean-up log: its file read and written in sorted order, refused when it is not safe
// to act on, listed by the "CleanupDetails" dialog and carried out by "InstallationCleanup" with
// its progress, what could not be removed kept for the next clean-up, and the log gone only at the
// end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/testing/ScriptedEngine.h"
#include "engine/CleanupLog.h"
#include "engine/ReportList.h"
#include "plat/Env.h"
#include "plat/FileOps.h"
#include "tutils/PathText.h"

namespace {

using Calls = std::vector<std::string>;

const char kLogPath[] = "C:\\ProgramData\\QuillGroup\\quill_installs_cleanup.log";
const char kLogFolder[] = "C:\\ProgramData\\QuillGroup";

struct Cleanup : ScriptedEngine {
  Cleanup() {
    load(
        script("<CleanupDetails><Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button>"
               "</CleanupDetails><InstallationCleanup/>"));
    plat::createDirectory(kLogFolder);
  }
  void writeLog(const std::string& text) { writeFile(kLogPath, text); }
  std::string host(const char* windowsPath) const { return root.hostPath(windowsPath); }
  void makeFile(const char* windowsPath, const char* text = "x") { writeFile(windowsPath, text); }
  std::vector<std::string> progress() const { return ui.callsStartingWith("setOverallProgress("); }
  std::vector<std::string> lines() const { return ui.callsStartingWith("addLogLine("); }
  std::vector<std::string> reports() {
    std::vector<std::string> out;
    for (int i = 0; i < engine.reportList->count(); ++i) {
      char line[TUtils::kPathBufferSize] = {};
      int size = sizeof line;
      engine.reportList->line(i, line, &size);
      out.push_back(line);
    }
    return out;
  }
};

std::vector<std::string> texts(const PArray<TUtils::CharString>& list) {
  std::vector<std::string> out;
  for (const TUtils::CharString& item : list) out.push_back(item.text());
  return out;
}

TEST(EngineCleanupLog, LivesInTheMakersFolderOfTheCommonApplicationData) {
  plat::testing::ScopedMachineRoot root;
  EXPECT_STREQ(cleanupLogPath().text(), kLogPath);
}

TEST(EngineCleanupLog, ReadsTaggedAndUntaggedLinesAndWritesThemSorted) {
  Cleanup c;
  c.writeLog(
      "FILE\t\tC:\\b.txt\n"
      "FILE\t\n"
      "FILES\tC:\\a.txt\r\n"
      "DIR\tC:\\Tarn\n"
      "ENV\tTARN_PATH\n"
      "  Remove the service by hand  \r\n"
      "\n"
      "FILE\tC:\\b.txt\n"
      "FILE\tC:\\\xc3\xa9.txt\n"
      "FILE\tC:\\a\n"
      "file\tlower case is no tag\n");
  CleanupLog log;
  ASSERT_EQ(log.read(), 0);
  EXPECT_EQ(texts(log.list(CleanupLog::kFile)),
            (std::vector<std::string>{"C:\\a", "C:\\a.txt", "C:\\b.txt", "C:\\\xc3\xa9.txt"}));
  EXPECT_EQ(texts(log.list(CleanupLog::kDir)), std::vector<std::string>{"C:\\Tarn"});
  EXPECT_EQ(texts(log.list(CleanupLog::kEnv)), std::vector<std::string>{"TARN_PATH"});
  EXPECT_EQ(texts(log.list(CleanupLog::kUnknown)),
            (std::vector<std::string>{"Remove the service by hand", "file\tlower case is no tag"}));
  EXPECT_EQ(log.count(), 8);

  log.addFile("C:\\a");
  log.addEnv("ANOTHER");
  ASSERT_EQ(log.write(), 0);
  EXPECT_EQ(c.readFile(kLogPath),
            "FILE\tC:\\a\nFILE\tC:\\a.txt\nFILE\tC:\\b.txt\nFILE\tC:\\\xc3\xa9.txt\n"
            "DIR\tC:\\Tarn\nENV\tANOTHER\nENV\tTARN_PATH\n"
            "Remove the service by hand\nfile\tlower case is no tag\n");

  // Written into a folder that is missing; read from nothing, -1 and the lists unchanged.
  ASSERT_TRUE(plat::removeFile(kLogPath));
  ASSERT_TRUE(plat::removeDirectory(kLogFolder));
  CleanupLog empty;
  EXPECT_EQ(empty.read(), -1);
  EXPECT_EQ(empty.count(), 0);
  empty.addDir("C:\\Only");
  EXPECT_EQ(empty.write(), 0);
  EXPECT_EQ(c.readFile(kLogPath), "DIR\tC:\\Only\n");
}

// A line that begins like a tag but has no TAB after it is an item for manual clean-up like any
// other untagged line: it is listed, kept in the log, and keeps the log from being deleted.
TEST(EngineCleanupLog, ALineThatOnlyBeginsLikeATagStaysForManualCleanup) {
  Cleanup c;
  plat::createDirectory("C:\\Tarn");
  c.makeFile("C:\\Tarn\\a.txt");
  c.writeLog(
      "DIRECTX runtime: remove by hand\nENVIRONMENT settings of the licence server\n"
      "FILE\tC:\\Tarn\\a.txt\n");
  CleanupLog log;
  ASSERT_EQ(log.read(), 0);
  EXPECT_EQ(texts(log.list(CleanupLog::kUnknown)),
            (std::vector<std::string>{"DIRECTX runtime: remove by hand",
                                      "ENVIRONMENT settings of the licence server"}));
  EXPECT_EQ(texts(log.list(CleanupLog::kFile)), std::vector<std::string>{"C:\\Tarn\\a.txt"});

  c.engine.goToDialog(1, &c.ui);
  EXPECT_FALSE(plat::exists("C:\\Tarn\\a.txt"));
  EXPECT_EQ(c.readFile(kLogPath),
            "DIRECTX runtime: remove by hand\nENVIRONMENT settings of the licence server\n");
}

// Sorting and merging share one order (unsigned bytes): a merge of lists holding paths with bytes
// above 127 stays sorted and free of duplicates, as `LC_ALL=C sort -u` orders them.
TEST(EngineCleanupLog, MergeKeepsTheUnsignedByteOrderOfTheSort) {
  CleanupLog mine;
  CleanupLog theirs;
  for (const char* path : {"C:\\\xc3\xa9t\xc3\xa9", "C:\\b", "C:\\a", "C:\\b"}) mine.addFile(path);
  for (const char* path : {"C:\\\x7f", "C:\\\xc3\xa9t\xc3\xa9", "C:\\ab", "C:\\\xe2\x82\xac"}) {
    theirs.addFile(path);
  }
  mine.addEnv("ONE");
  theirs.addEnv("ONE");
  theirs.addUnknown("by hand");
  mine.merge(theirs);
  EXPECT_EQ(texts(mine.list(CleanupLog::kFile)),
            (std::vector<std::string>{"C:\\a", "C:\\ab", "C:\\b", "C:\\\x7f",
                                      "C:\\\xc3\xa9t\xc3\xa9", "C:\\\xe2\x82\xac"}));
  EXPECT_EQ(texts(mine.list(CleanupLog::kEnv)), std::vector<std::string>{"ONE"});
  EXPECT_EQ(texts(mine.list(CleanupLog::kUnknown)), std::vector<std::string>{"by hand"});
  EXPECT_EQ(texts(theirs.list(CleanupLog::kFile)).size(), 4u);

  mine.removeFile("C:\\ab");
  mine.removeFile("C:\\not there");
  mine.removeEnv("ONE");
  EXPECT_EQ(indexOf(mine.list(CleanupLog::kFile), "C:\\ab"), -1);
  EXPECT_EQ(indexOf(mine.list(CleanupLog::kFile), "C:\\b"), 1);
  EXPECT_EQ(mine.count(), 6);
}

// Removing many texts at once removes, text after text, the first item left that equals it: from
// an unsorted list with copies (a log that was not read), as from a sorted one.
TEST(EngineCleanupLog, RemovingManyTextsAtOnceRemovesThemOneAfterAnother) {
  CleanupLog log;
  for (const char* path : {"C:\\b", "C:\\a", "C:\\b", "C:\\c", "C:\\a", "C:\\b"}) log.addFile(path);
  log.addDir("C:\\b");
  log.removeEach(CleanupLog::kFile, {"C:\\b", "C:\\x", "C:\\a", "C:\\b", "C:\\b", "C:\\b"});
  EXPECT_EQ(texts(log.list(CleanupLog::kFile)), (std::vector<std::string>{"C:\\c", "C:\\a"}));
  EXPECT_EQ(texts(log.list(CleanupLog::kDir)), std::vector<std::string>{"C:\\b"});

  log.sort();
  log.addEnv("ONE");
  log.removeEach(CleanupLog::kFile, {"C:\\a"});
  log.removeEach(CleanupLog::kEnv, {});
  EXPECT_EQ(texts(log.list(CleanupLog::kFile)), std::vector<std::string>{"C:\\c"});
  EXPECT_EQ(log.count(), 3);
}

// A log that someone else could have put there or changed is neither read, nor rewritten, nor
// carried out.
TEST(EngineCleanupLog, AnUnsafeLogIsLeftAlone) {
  // The log and its folder are checked alike.
  enum Kind {
    kLink,
    kWritableByOthers,
    kForeignOwner,
    kLinkedFolder,
    kFolderWritableByOthers,
    kForeignFolderOwner
  };
  for (Kind kind : {kLink, kWritableByOthers, kForeignOwner, kLinkedFolder, kFolderWritableByOthers,
                    kForeignFolderOwner}) {
    SCOPED_TRACE(kind);
    Cleanup c;
    c.makeFile("C:\\victim.txt");
    const std::string entries = "FILE\tC:\\victim.txt\n";
    if (kind == kLink) {
      c.writeFile("C:\\elsewhere.log", entries);
      ASSERT_EQ(::symlink(c.host("C:\\elsewhere.log").c_str(), c.host(kLogPath).c_str()), 0);
    } else if (kind == kLinkedFolder) {
      ASSERT_TRUE(plat::removeDirectory(kLogFolder));
      plat::createDirectory("C:\\Elsewhere");
      c.writeFile("C:\\Elsewhere\\quill_installs_cleanup.log", entries);
      ASSERT_EQ(::symlink(c.host("C:\\Elsewhere").c_str(), c.host(kLogFolder).c_str()), 0);
    } else if (kind == kFolderWritableByOthers || kind == kForeignFolderOwner) {
      c.writeLog(entries);
      if (kind == kFolderWritableByOthers) {
        ASSERT_EQ(::chmod(c.host(kLogFolder).c_str(), 0777), 0);
      } else if (::chown(c.host(kLogFolder).c_str(), 65534, 65534) != 0) {
        continue;  // only the super-user can give a folder away
      }
    } else {
      c.writeLog(entries);
      if (kind == kWritableByOthers) {
        ASSERT_EQ(::chmod(c.host(kLogPath).c_str(), 0666), 0);
      } else if (::chown(c.host(kLogPath).c_str(), 65534, 65534) != 0) {
        continue;  // only the super-user can give a file away
      }
    }
    CleanupLog log;
    EXPECT_EQ(log.read(), -1);
    EXPECT_EQ(c.engine.processCleanupLog(&c.ui), 0);
    EXPECT_TRUE(plat::exists("C:\\victim.txt"));
    EXPECT_TRUE(plat::exists(kLogPath));
    EXPECT_TRUE(c.progress().empty());
    c.engine.showCleanupLog(&c.ui);
    EXPECT_EQ(c.lines(), Calls{"addLogLine(\"ERROR: Could not read cleanup log\", 1)"});
    log.addFile("C:\\new.txt");
    EXPECT_EQ(log.write(), -1);
    if (kind == kLink) {
      EXPECT_EQ(c.readFile("C:\\elsewhere.log"), entries);
    }
    if (kind == kLinkedFolder) {
      EXPECT_EQ(c.readFile("C:\\Elsewhere\\quill_installs_cleanup.log"), entries);
    }
  }
}

TEST(EngineCleanupLog, ProcessingRemovesWhatItCanAndKeepsTheRestForTheNextTime) {
  Cleanup c;
  plat::createDirectory("C:\\Tarn");
  plat::createDirectory("C:\\Tarn\\empty");
  plat::createDirectory("C:\\Tarn\\full");
  plat::createDirectory("C:\\Locked");
  c.makeFile("C:\\Tarn\\a.txt");
  c.makeFile("C:\\Tarn\\full\\user.txt");
  c.makeFile("C:\\Locked\\held.txt");
  ASSERT_EQ(::chmod(c.host("C:\\Locked\\held.txt").c_str(), 0444), 0);  // cannot be deleted
  c.writeLog(
      "FILE\tC:\\Tarn\\a.txt\nFILE\tC:\\Tarn\\gone.txt\nFILE\tC:\\Locked\\held.txt\n"
      "DIR\tC:\\Tarn\\empty\nDIR\tC:\\Tarn\\full\nDIR\tC:\\Tarn\\missing\n"
      "ENV\tTARN_CLEANUP_TEST\nRemove the licence server by hand\n");
  c.engine.goToDialog(1, &c.ui);
  EXPECT_EQ(c.engine.hasErrors(), 0);
  EXPECT_EQ(c.engine.getRunState(), 0);

  EXPECT_EQ(c.lines(),
            (Calls{"addLogLine(\"Unknown action Remove the licence server by hand\", 0)",
                   "addLogLine(\"FAILED to delete C:\\Locked\\held.txt\", 0)",
                   "addLogLine(\"Delete C:\\Tarn\\a.txt\", 0)",
                   "addLogLine(\"Missing C:\\Tarn\\gone.txt\", 0)", "addLogLine(null, 1)",
                   "addLogLine(null, 1)", "addLogLine(\"\", 0)", "addLogLine(null, 1)"}));
  EXPECT_EQ(c.progress(),
            (Calls{"setOverallProgress(15)", "setOverallProgress(29)", "setOverallProgress(43)",
                   "setOverallProgress(58)", "setOverallProgress(72)", "setOverallProgress(86)",
                   "setOverallProgress(100)"}));
  EXPECT_FALSE(plat::exists("C:\\Tarn\\a.txt"));
  EXPECT_FALSE(plat::exists("C:\\Tarn\\empty"));
  EXPECT_TRUE(plat::exists("C:\\Tarn\\full\\user.txt"));
  EXPECT_TRUE(c.osCalled("applyEnvironmentAction(\"TARN_CLEANUP_TEST\", null, 4, 0)"));
  EXPECT_EQ(c.reports(),
            (Calls{"FAILED to delete C:\\Locked\\held.txt", "FAILED to remove C:\\Tarn\\full"}));
  EXPECT_EQ(c.readFile(kLogPath),
            "FILE\tC:\\Locked\\held.txt\nDIR\tC:\\Tarn\\full\nRemove the licence server by hand\n");
  ::chmod(c.host("C:\\Locked\\held.txt").c_str(), 0644);
}

TEST(EngineCleanupLog, ProgressPercentagesAndTheLogGoneOnceItsItemsAreDone) {
  Cleanup c;
  plat::createDirectory("C:\\Tarn");
  plat::createDirectory("C:\\Tarn\\bin");
  c.makeFile("C:\\Tarn\\bin\\a.dll");
  c.makeFile("C:\\Tarn\\b.txt");
  // The log names its own folder too: it is removed after the log.
  c.writeLog(std::string("FILE\tC:\\Tarn\\bin\\a.dll\nFILE\tC:\\Tarn\\b.txt\nDIR\tC:\\Tarn\n"
                         "DIR\tC:\\Tarn\\bin\nDIR\t") +
             kLogFolder + "\\\n");
  std::vector<bool> logThere;
  c.ui.onPumpEventsNow = [&logThere] { logThere.push_back(plat::exists(kLogPath)); };
  EXPECT_EQ(c.engine.processCleanupLog(&c.ui), 0);
  EXPECT_EQ(logThere, std::vector<bool>(5, true));
  // In single precision 3 / 5 * 100 is a little above 60.
  EXPECT_EQ(c.progress(),
            (Calls{"setOverallProgress(20)", "setOverallProgress(40)", "setOverallProgress(61)",
                   "setOverallProgress(80)", "setOverallProgress(100)"}));
  EXPECT_FALSE(plat::exists(kLogPath));
  EXPECT_FALSE(plat::exists(kLogFolder));
  EXPECT_FALSE(plat::exists("C:\\Tarn"));
  EXPECT_TRUE(c.reports().empty());

  // Two files and two folders: 25, 50, 75, 100; three items: 34, 67, 100.
  struct Case {
    const char* log;
    Calls percentages;
  } cases[] = {
      {"FILE\tC:\\1\nFILE\tC:\\2\nDIR\tC:\\3\nDIR\tC:\\4\n",
       {"setOverallProgress(25)", "setOverallProgress(50)", "setOverallProgress(75)",
        "setOverallProgress(100)"}},
      {"FILE\tC:\\1\nDIR\tC:\\2\nENV\tTARN_NOT_SET\n",
       {"setOverallProgress(34)", "setOverallProgress(67)", "setOverallProgress(100)"}},
  };
  for (const Case& k : cases) {
    Cleanup d;
    d.writeLog(k.log);
    d.engine.processCleanupLog(&d.ui);
    EXPECT_EQ(d.progress(), k.percentages);
    EXPECT_FALSE(plat::exists(kLogPath));
  }
}

TEST(EngineCleanupLog, TheLogsOwnFolderStaysWithTheLogWhenItemsRemain) {
  Cleanup c;
  c.writeLog(std::string("ENV\tTARN_STAYS\nDIR\t") + kLogFolder + "\n");
  c.engine.operationResult = false;  // the variable cannot be removed
  c.engine.processCleanupLog(&c.ui);
  EXPECT_EQ(c.readFile(kLogPath), std::string("DIR\t") + kLogFolder + "\nENV\tTARN_STAYS\n");
  EXPECT_EQ(c.reports(), Calls{"FAILED to remove TARN_STAYS"});
  EXPECT_TRUE(c.osCalled("applyEnvironmentAction(\"TARN_STAYS\", null, 4, 0)"));
  EXPECT_EQ(c.lines().back(), "addLogLine(null, 1)");
  EXPECT_TRUE(c.engine.processCleanupLog(nullptr) == 0);  // without a front end: nothing shown
}

// Entries that are symbolic links are removed as links; what they point to stays.
TEST(EngineCleanupLog, LinksNamedByTheLogAreNotFollowed) {
  Cleanup c;
  plat::createDirectory("C:\\Keep");
  plat::createDirectory("C:\\Tarn");
  c.makeFile("C:\\Keep\\precious.txt", "keep me");
  ASSERT_EQ(::symlink(c.host("C:\\Keep\\precious.txt").c_str(), c.host("C:\\Tarn\\link").c_str()),
            0);
  ASSERT_EQ(::symlink(c.host("C:\\Keep").c_str(), c.host("C:\\Tarn\\dirlink").c_str()), 0);
  c.writeLog("FILE\tC:\\Tarn\\link\nDIR\tC:\\Tarn\\dirlink\n");
  c.engine.processCleanupLog(&c.ui);
  EXPECT_FALSE(plat::exists("C:\\Tarn\\link"));
  EXPECT_EQ(c.readFile("C:\\Keep\\precious.txt"), "keep me");
  EXPECT_TRUE(plat::isDirectory("C:\\Keep"));
  EXPECT_TRUE(c.called("addLogLine(\"Delete C:\\Tarn\\link\", 0)"));
}

// Nothing is deleted through a folder that is a symbolic link: the entry is refused, reported and
// kept in the log, and what the link leads to stays.
TEST(EngineCleanupLog, NothingIsDeletedThroughALinkedFolder) {
  Cleanup c;
  plat::createDirectory("C:\\Keep");
  plat::createDirectory("C:\\Keep\\sub");
  plat::createDirectory("C:\\Tarn");
  c.makeFile("C:\\Keep\\precious.txt", "keep me");
  c.makeFile("C:\\Tarn\\own.txt");
  ASSERT_EQ(::symlink(c.host("C:\\Keep").c_str(), c.host("C:\\Tarn\\via").c_str()), 0);
  c.writeLog(
      "FILE\tC:\\Tarn\\via\\precious.txt\nFILE\tC:\\Tarn\\own.txt\n"
      "DIR\tC:\\Tarn\\via\\sub\n");
  c.engine.processCleanupLog(&c.ui);
  EXPECT_EQ(c.readFile("C:\\Keep\\precious.txt"), "keep me");
  EXPECT_TRUE(plat::isDirectory("C:\\Keep\\sub"));
  EXPECT_FALSE(plat::exists("C:\\Tarn\\own.txt"));
  EXPECT_EQ(c.reports(),
            (Calls{"FAILED to delete C:\\Tarn\\via\\precious.txt: a folder above it is a "
                   "symbolic link",
                   "FAILED to remove C:\\Tarn\\via\\sub: a folder above it is a symbolic link"}));
  EXPECT_EQ(c.readFile(kLogPath), "FILE\tC:\\Tarn\\via\\precious.txt\nDIR\tC:\\Tarn\\via\\sub\n");
}

TEST(EngineCleanupLog, DetailsListWhatIsStillThere) {
  Cleanup c;
  plat::createDirectory("C:\\Tarn");
  c.makeFile("C:\\Tarn\\a.txt");
  plat::setEnv("TARN_DETAILS_SET", "1");
  c.writeLog(
      "FILE\tC:\\Tarn\\a.txt\nFILE\tC:\\Tarn\\gone.txt\nDIR\tC:\\Tarn\nDIR\tC:\\Gone\n"
      "ENV\tTARN_DETAILS_UNSET\nENV\tTARN_DETAILS_SET\nCall the vendor\n");
  c.engine.errorFlag = 4;
  c.engine.goToDialog(0, &c.ui);
  plat::setEnv("TARN_DETAILS_SET", "");
  EXPECT_EQ(c.lines(), (Calls{"addLogLine(\"Files:\", 1)", "addLogLine(\"C:\\Tarn\\a.txt\", 0)",
                              "addLogLine(\"\", 1)", "addLogLine(\"Directories:\", 1)",
                              "addLogLine(\"C:\\Tarn\", 0)", "addLogLine(\"\", 1)",
                              "addLogLine(\"Environment variables:\", 1)",
                              "addLogLine(\"TARN_DETAILS_SET\", 0)", "addLogLine(\"\", 1)",
                              "addLogLine(\"Unknown items (manual cleanup required):\", 1)",
                              "addLogLine(\"Call the vendor\", 0)", "addLogLine(\"\", 1)"}));
  EXPECT_EQ(c.ui.calls.back(), "showElements(0, -1, 1)");
  EXPECT_EQ(c.engine.hasErrors(), 4);
  EXPECT_TRUE(plat::exists("C:\\Tarn\\a.txt"));

  // A group of an unknown type shows nothing and warns for each item.
  PArray<TUtils::CharString> items;
  items.append(TUtils::CharString("one"));
  c.forgetCalls();
  c.engine.showCleanupGroup(&c.ui, "Title", items, 9);
  EXPECT_TRUE(c.ui.calls.empty());
  EXPECT_TRUE(c.log.hasLineContaining("WARNING: Invalid show group type: 9"));

  // Every 32nd item, counted over all items of the list (shown or not), flushes.
  PArray<TUtils::CharString> many;
  for (int i = 0; i < 66; ++i) many.append(TUtils::CharString(std::to_string(i).c_str()));
  c.forgetCalls();
  c.engine.showCleanupGroup(&c.ui, "Many", many, CleanupLog::kUnknown);
  const std::vector<std::string> shown = c.lines();
  ASSERT_EQ(shown.size(), 68u);  // the title, 66 items, the empty line
  std::vector<std::string> flushed;
  for (const std::string& call : shown) {
    if (call.size() > 3 && call.compare(call.size() - 3, 3, " 1)") == 0) flushed.push_back(call);
  }
  EXPECT_EQ(flushed, (Calls{"addLogLine(\"Many\", 1)", "addLogLine(\"31\", 1)",
                            "addLogLine(\"63\", 1)", "addLogLine(\"\", 1)"}));
}

}  // namespace
