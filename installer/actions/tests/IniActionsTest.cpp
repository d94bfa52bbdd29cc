// INI-file entries: keys set with the record that undoes them, read back by crudini, and the
// IniFiles stage of a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionsTestSupport.h"
#include "actions/InstallLogWriter.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWriter.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "tutils/FileOpen.h"
#include "tutils/PFileConsole.h"
#include "plat/Paths.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const char kIni[] = "C:\\Host App\\host.ini";
const std::string kHostIni =
    "[General]\r\nName=Host\r\nEmpty=\r\nLast=old\r\n\r\n[Paths]\r\nData=C:\\Data\r\n";

// crudini's reading of a key of the machine's file; "<error>" when it cannot read it.
std::string crudiniGet(const std::string& windowsPath, const char* section, const char* key) {
  const auto run =
      plat::testing::runHostTool({"crudini", "--get", plat::toHostPath(windowsPath), section, key});
  if (run.exitCode != 0) return "<error>";
  return run.out.substr(0, run.out.size() - 1);  // without its line end
}

// Setting a key: the record, crudini's reading after it, and the file after the undo.
TEST(ActionsIniFiles, KeysSetWithTheirRecordsAndUndone) {
  plat::testing::ScopedMachineRoot root;
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    const char* beforeKey;
    std::string record;
    std::string file;  // after the change
  } cases[] = {
      {"a new key in an existing section", "General", "Added", "1", "",
       "CREATE\tC:\\Host App\\host.ini\tGeneral\tAdded\t1",
       "[General]\r\nName=Host\r\nEmpty=\r\nLast=old\r\nAdded=1\r\n\r\n[Paths]\r\nData=C:"
       "\\Data\r\n"},
      {"an existing key (other letter case)", "general", "LAST", "new", "",
       "REPLACE\tC:\\Host App\\host.ini\tgeneral\tLAST\told",
       "[General]\r\nName=Host\r\nEmpty=\r\nLAST=new\r\n\r\n[Paths]\r\nData=C:\\Data\r\n"},
      {"an empty value is present, not absent", "General", "Empty", "full", "",
       "REPLACE\tC:\\Host App\\host.ini\tGeneral\tEmpty\t",
       "[General]\r\nName=Host\r\nLast=old\r\nEmpty=full\r\n\r\n[Paths]\r\nData=C:\\Data\r\n"},
      {"before another key", "General", "First", "0", "Name",
       "CREATE\tC:\\Host App\\host.ini\tGeneral\tFirst\t0",
       "[General]\r\nFirst=0\r\nName=Host\r\nEmpty=\r\nLast=old\r\n\r\n[Paths]\r\nData=C:"
       "\\Data\r\n"},
  };
  for (const Case& c : cases) {
    writeMachineFile(kIni, kHostIni);
    TestWini engine;
    std::string record;
    ASSERT_TRUE(engine.applyIniAction(kIni, c.section, c.key, c.value, 1, &record, nullptr, false,
                                      c.beforeKey))
        << c.what;
    EXPECT_EQ(record, c.record) << c.what;
    EXPECT_EQ(readMachineFile(kIni), c.file) << c.what;
    // crudini matches the section's letter case exactly.
    EXPECT_EQ(crudiniGet(kIni, "General", c.key), c.value) << c.what;
    // The action log keeps the record without its trailing blanks, as it is read back.
    std::string stored = record;
    while (!stored.empty() && stored.back() == '\t') stored.pop_back();
    EXPECT_TRUE(engine.undoIniAction(stored.c_str(), nullptr)) << c.what;
    const std::string undone = readMachineFile(kIni);
    if (std::string(c.what) == "an empty value is present, not absent") {
      // Taken out and written again at the end of its section (the writer's rule for a given,
      // empty before-key), then set back in place.
      EXPECT_EQ(undone,
                "[General]\r\nName=Host\r\nLast=old\r\nEmpty=\r\n\r\n[Paths]\r\n"
                "Data=C:\\Data\r\n");
    } else if (std::string(c.what) != "an existing key (other letter case)") {
      EXPECT_EQ(undone, kHostIni) << c.what;
    } else {
      EXPECT_EQ(undone,
                "[General]\r\nName=Host\r\nEmpty=\r\nLAST=old\r\n\r\n[Paths]\r\n"
                "Data=C:\\Data\r\n");
    }
  }
  TestWini engine;
  EXPECT_FALSE(engine.undoIniAction("NONE", nullptr));
  EXPECT_EQ(readMachineFile(kIni),
            "[General]\r\nName=Host\r\nEmpty=\r\nLast=old\r\n\r\n[Paths]\r\n"
            "Data=C:\\Data\r\n");
  std::string record = "untouched";
  EXPECT_TRUE(engine.applyIniAction(kIni, "General", "K", "v", 2, &record, nullptr, false, ""));
  EXPECT_EQ(record, "untouched");  // only kind 1 sets a key
}

// Undoing a record whose file is gone, or a record that names no file, section or key, changes
// nothing: no file is made, and an existing file keeps every section and key.
TEST(ActionsIniFiles, AnUndoOfAMissingFileOrAMalformedRecordChangesNothing) {
  plat::testing::ScopedMachineRoot root;
  const char kGone[] = "C:\\Host App\\gone.ini";
  struct Case {
    const char* what;
    std::string fields;
    bool result;
  } cases[] = {
      {"a created key of a missing file", std::string("CREATE\t") + kGone + "\tGeneral\tK\tv",
       true},
      {"a replaced key of a missing file", std::string("REPLACE\t") + kGone + "\tGeneral\tK\told",
       true},
      {"no key", std::string("CREATE\t") + kIni + "\tGeneral", false},
      {"an empty key", std::string("CREATE\t") + kIni + "\tGeneral\t\tv", false},
      {"no section", std::string("REPLACE\t") + kIni, false},
      {"an empty section", std::string("REPLACE\t") + kIni + "\t\tName\tx", false},
      {"the kind alone", "CREATE", false},
  };
  for (const Case& c : cases) {
    writeMachineFile(kIni, kHostIni);
    TestWini engine;
    EXPECT_EQ(engine.undoIniAction(c.fields.c_str(), nullptr), c.result) << c.what;
    EXPECT_FALSE(plat::exists(kGone)) << c.what;
    EXPECT_EQ(readMachineFile(kIni), kHostIni) << c.what;
  }
}

// A replaced value is recorded as the file holds it, so that the undo gives the user's line back
// with its quotes and blanks, through the action log.
TEST(ActionsIniFiles, AReplacedValueComesBackAsTheFileHeldIt) {
  plat::testing::ScopedMachineRoot root;
  const std::string original =
      "[Paths]\r\nQuoted=\"C:\\My Folder\"\r\nPadded=  spaced  \r\nSingle='x'\r\n";
  writeMachineFile(kIni, original);
  struct Case {
    const char* key;
    const char* previous;
  } cases[] = {{"Quoted", "\"C:\\My Folder\""}, {"Padded", "  spaced  "}, {"Single", "'x'"}};
  TestWini engine;
  std::vector<std::string> records;
  for (const Case& c : cases) {
    std::string record;
    ASSERT_TRUE(
        engine.applyIniAction(kIni, "Paths", c.key, "new", 1, &record, nullptr, false, nullptr));
    EXPECT_EQ(record,
              std::string("REPLACE\tC:\\Host App\\host.ini\tPaths\t") + c.key + "\t" + c.previous);
    records.push_back(record);
  }
  EXPECT_EQ(readMachineFile(kIni), "[Paths]\r\nQuoted=new\r\nPadded=new\r\nSingle=new\r\n");
  {
    PFileConsole sink;
    ASSERT_EQ(openActionLogSink(sink, "C:\\install.log", 0), 0);
    for (const std::string& record : records) {
      ASSERT_TRUE(writeIniRecord(sink, record.c_str()).isEmpty());
    }
  }
  plat::FileHandle log(TUtils::fopenUtf8("C:\\install.log", "rb"));
  ASSERT_TRUE(log);
  for (std::string line; readActionLogLine(log.get(), &line);) {
    const ActionLogRecord record = parseActionLogRecord(line);
    ASSERT_EQ(record.kind, kRecordIni);
    EXPECT_TRUE(engine.undoIniAction(record.rest.c_str(), nullptr)) << line;
  }
  EXPECT_EQ(readMachineFile(kIni), original);
}

TEST(ActionsIniFiles, IsPathSkipsADirectoryAnotherKeyNames) {
  plat::testing::ScopedMachineRoot root;
  writeMachineFile("C:\\Data\\file.txt", "x");
  writeMachineFile(kIni, kHostIni);
  TestWini engine;
  std::string record;
  ASSERT_TRUE(
      engine.applyIniAction(kIni, "Paths", "Other", "c:/Data/", 1, &record, nullptr, true, ""));
  EXPECT_EQ(record, "NONE");
  EXPECT_EQ(readMachineFile(kIni), kHostIni);
  ASSERT_TRUE(engine.applyIniAction(kIni, "Paths", "Other", "C:\\Elsewhere", 1, &record, nullptr,
                                    true, ""));
  EXPECT_EQ(record, "CREATE\tC:\\Host App\\host.ini\tPaths\tOther\tC:\\Elsewhere");
}

// The stage: expanded names and values with the shared separator rule, a failing key that stops
// its element unless IgnoreErrors is present (its record is then kept), and the records.
TEST(ActionsIniFiles, StageStopsAnElementAtAFailureUnlessErrorsAreIgnored) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("ini");
  writeMachineFile(kIni, kHostIni);
  writeMachineFile("C:\\blocker", "a file where a folder should be");
  TestWini engine;
  CapturingConsole debug;
  engine.setDebugLog(&debug, 3);
  engine.defineVariable("HOST", "C:\\Host App", nullptr, 0, nullptr);
  ASSERT_EQ(
      engine.script.parse(
          "<S><IniFiles>"
          "<Add FileName=\"[HOST]\\\\host.ini\" Section=\"General\" Key=\"Site\">"
          "https://tarn.example//x</Add>"
          "<Add FileName=\"C:\\blocker\\x.ini\" Section=\"S\" Key=\"K\">v</Add>"
          "<Add FileName=\"[HOST]\\host.ini\" Section=\"General\" Key=\"Never\">v</Add>"
          "</IniFiles><IniFiles>"
          "<Add FileName=\"C:\\blocker\\y.ini\" Section=\"S\" Key=\"K\" IgnoreErrors=\"\">v</Add>"
          "<ADD FileName=\"[HOST]\\host.ini\" Section=\"Paths\" Key=\"Share\">"
          "\\\\server\\\\share</ADD>"
          "<Other FileName=\"[HOST]\\host.ini\" Section=\"Paths\" Key=\"No\">v</Other>"
          "</IniFiles></S>"),
      0);
  PFileConsole sink;
  InstallLogWriter log(sink);
  ASSERT_EQ(log.open(plat::toWindowsPath(temp.file("install.log")).c_str()), 0);
  engine.installLog = &log;
  EXPECT_EQ(engine.runOwnStage(Wini::kStageIniFiles, nullptr), 1);
  engine.installLog = nullptr;
  ASSERT_TRUE(log.close());
  EXPECT_EQ(readHostFile(temp.file("install.log")),
            "INI\tCREATE\tC:\\Host App\\host.ini\tGeneral\tSite\thttps://tarn.example/x\r\n"
            "INI\tCREATE\tC:\\blocker\\y.ini\tS\tK\tv\r\n"
            "INI\tCREATE\tC:\\Host App\\host.ini\tPaths\tShare\t\\\\server\\share\r\n");
  EXPECT_EQ(crudiniGet(kIni, "General", "Site"), "https://tarn.example/x");
  EXPECT_EQ(crudiniGet(kIni, "General", "Never"), "<error>");
  EXPECT_EQ(crudiniGet(kIni, "Paths", "Share"), "\\\\server\\share");
  EXPECT_TRUE(debug.hasLineContaining("ERROR: Updating INI: \"C:\\blocker\\x.ini\""));
}

}  // namespace
