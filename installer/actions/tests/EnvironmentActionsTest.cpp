// Machine-wide environment variables: each change with the record that undoes it, the undo, the
// registry types kept, and the Environment stage of a script.
#include <gtest/gtest.h>

#include <string>

#include "ActionsTestSupport.h"
#include "actions/InstallLogWriter.h"
#include "actions/wini/SystemEnvironment.h"
#include "plat/Paths.h"
#include "plat/Registry.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

// Drives the engine's apply and undo calls for system environment variables against a scoped
// machine root, so each test starts from its own machine state. A change fills a record string,
// and that string is what the undo call is given to restore the variable. Two tests feed tables of
// starting values through this path, one follows the registry types and the refused inputs, and
// the last runs a parsed script through the Environment stage and reads the log, the values and
// the broadcast file it leaves.
const char kVar[] = "TARN_TEST_VAR";

// The variable's value and type; "<missing>" when it does not exist.
std::string valueOf(const char* name, uint32_t* type = nullptr) {
  // The condition is evaluated before either branch, so the value is already filled in when it is
  // returned. A variable that exists but is empty gives "", which keeps it distinct from a missing
  // one.
  std::string value;
  return getSystemEnvironmentVariable(name, &value, type) ? value : "<missing>";
}

// Returns void because ASSERT_TRUE needs it. A failure here leaves only this helper; the calling
// test carries on and then fails at its own checks.
void setVar(const char* name, const std::string& value, uint32_t type = plat::REG_SZ) {
  ASSERT_TRUE(setSystemEnvironmentVariable(name, value, type));
}

enum { kReplace = 1, kAppend = 2, kInsert = 3, kRemove = 4 };

// Each change from a starting value (nullptr: no variable), its record, the value after it and the
// value after its record is undone.
TEST(ActionsEnvironment, ChangesRecordsAndUndos) {
  plat::testing::ScopedMachineRoot root;
  // 2990 + 5 = 2995 characters, and the append adds ";C:\A" to make 3000. The string must outlive
  // the table, whose start field points into it.
  const std::string longPath = std::string(2990, 'p') + ";C:\\Z";  // beyond any old buffer
  struct Case {
    const char* what;
    const char* start;
    int kind;
    std::string value;
    // Removing exactly this text has to restore the list: insert turns "X;Y" into "C:\A;X;Y" and
    // records "C:\A;" with the separator, while append records the bare element.
    std::string record;
    std::string after;
    // Not always equal to start: "X;;Y" comes back as "X;Y", since the undo takes out the element
    // but does not bring back the collapsed separator.
    std::string undone;
  } cases[] = {
      {"append collapses runs of ;", "X;;Y", kAppend, "C:\\A", "ADD\tTARN_TEST_VAR\tC:\\A",
       "X;Y;C:\\A", "X;Y"},
      {"insert records its ;", "X;Y", kInsert, "C:\\A", "ADD\tTARN_TEST_VAR\tC:\\A;", "C:\\A;X;Y",
       "X;Y"},
      {"undo removes a whole element only", "C:\\AB", kAppend, "C:\\A", "ADD\tTARN_TEST_VAR\tC:\\A",
       "C:\\AB;C:\\A", "C:\\AB"},
      {"append creating the variable", nullptr, kAppend, "C:\\A", "ADD\tTARN_TEST_VAR\tC:\\A",
       "C:\\A", "<missing>"},
      {"replace of a missing variable", nullptr, kReplace, "v", "CREATE\tTARN_TEST_VAR", "v",
       "<missing>"},
      {"replace of an existing variable", "old", kReplace, "new", "REPLACE\tTARN_TEST_VAR\told",
       "new", "old"},
      {"a long value is whole", longPath.c_str(), kAppend, "C:\\A", "ADD\tTARN_TEST_VAR\tC:\\A",
       longPath + ";C:\\A", longPath},
      {"an unknown kind does nothing", "X", 7, "Y", "NONE", "X", "X"},
  };
  // The cases share one machine root and one variable, so each must set or delete it first.
  for (const Case& c : cases) {
    if (c.start) {
      setVar(kVar, c.start);
    } else {
      // Must succeed for an absent variable too: the case before "replace of a missing variable"
      // already ends with it gone.
      ASSERT_TRUE(deleteSystemEnvironmentVariable(kVar));
    }
    TestWini engine;
    std::string record;
    EXPECT_TRUE(
        engine.applyEnvironmentAction(kVar, c.value.c_str(), c.kind, &record, nullptr, false))
        << c.what;
    EXPECT_EQ(record, c.record) << c.what;
    EXPECT_EQ(valueOf(kVar), c.after) << c.what;
    // The unknown kind is accepted by the apply call but yields "NONE", which the undo refuses
    // with false.
    EXPECT_EQ(engine.undoEnvironmentAction(record.c_str(), nullptr), c.kind != 7) << c.what;
    EXPECT_EQ(valueOf(kVar), c.undone) << c.what;
  }
}

TEST(ActionsEnvironment, TypesStayExpandableAndRemoveIsNotRecorded) {
  plat::testing::ScopedMachineRoot root;
  TestWini engine;
  setVar("Path", "%SystemRoot%\\system32", plat::REG_EXPAND_SZ);
  std::string record;
  ASSERT_TRUE(
      engine.applyEnvironmentAction("Path", "C:\\Tarn\\bin", kAppend, &record, nullptr, false));
  uint32_t type = 0;
  EXPECT_EQ(valueOf("Path", &type), "%SystemRoot%\\system32;C:\\Tarn\\bin");
  EXPECT_EQ(type, plat::REG_EXPAND_SZ);
  ASSERT_TRUE(engine.undoEnvironmentAction(record.c_str(), nullptr));
  EXPECT_EQ(valueOf("Path", &type), "%SystemRoot%\\system32");
  EXPECT_EQ(type, plat::REG_EXPAND_SZ);

  // A new variable naming others is expandable; one without "%" is a plain string.
  ASSERT_TRUE(engine.applyEnvironmentAction("TARN_HOME", "%ProgramFiles%\\Tarn", kReplace, &record,
                                            nullptr, false));
  // Called only for the type it stores; the value is not checked.
  valueOf("TARN_HOME", &type);
  EXPECT_EQ(type, plat::REG_EXPAND_SZ);
  ASSERT_TRUE(
      engine.applyEnvironmentAction("TARN_PLAIN", "C:\\x", kReplace, &record, nullptr, false));
  valueOf("TARN_PLAIN", &type);
  EXPECT_EQ(type, plat::REG_SZ);

  // Remove leaves the record alone; undoing a CREATE of a variable already gone succeeds.
  record = "untouched";
  // The value passed, "x", differs from the stored "C:\x", yet the whole variable goes: removal
  // does not depend on a match.
  ASSERT_TRUE(engine.applyEnvironmentAction("TARN_PLAIN", "x", kRemove, &record, nullptr, false));
  EXPECT_EQ(record, "untouched");
  EXPECT_EQ(valueOf("TARN_PLAIN"), "<missing>");
  EXPECT_TRUE(engine.undoEnvironmentAction("CREATE\tTARN_PLAIN", nullptr));
  EXPECT_FALSE(engine.undoEnvironmentAction("NONE", nullptr));
  // Unlike a CREATE, an ADD record fails when its variable does not exist, because there is no
  // list to take the element from.
  EXPECT_FALSE(engine.undoEnvironmentAction("ADD\tTARN_MISSING\tx", nullptr));
  EXPECT_FALSE(engine.applyEnvironmentAction(nullptr, "x", kReplace, &record, nullptr, false));
}

TEST(ActionsEnvironment, IsPathSkipsADirectoryListedUnderAnotherSpelling) {
  plat::testing::ScopedMachineRoot root;
  // Writing a file makes C:\Tools\Bin a real folder, so the table covers both existing and missing
  // directories.
  writeMachineFile("C:\\Tools\\Bin\\tool.exe", "x");
  const struct {
    const char* listed;
    const char* added;
    bool skipped;
  } cases[] = {
      {"X;c:\\tools\\BIN\\;Y", "C:\\Tools\\Bin", false},  // the host's names keep their case
      {"X;C:\\Tools\\Bin\\;Y", "C:\\Tools\\Bin", true},
      {"X;\"C:/Tools/Bin\";Y", "\"C:\\Tools\\Bin\"", true},
      {"X;C:\\Tools;Y", "C:\\Tools\\Bin", false},
      // No folder: the same spelling names the same one (a product's folder it has not made yet
      // is listed once, whatever the number of its installations).
      {"X;c:/missing/;Y", "C:\\Missing", true},
      {"X;C:\\Missing;Y", "C:\\Missing\\Other", false},
      {"X;C:\\Tools\\Bin\\Gone;Y", "C:\\Tools\\Bin", false},
  };
  for (const auto& c : cases) {
    setVar(kVar, c.listed);
    TestWini engine;
    std::string record;
    // The final true turns on the directory comparison. A skipped addition still returns true, so
    // only the record and the value tell the two outcomes apart.
    ASSERT_TRUE(engine.applyEnvironmentAction(kVar, c.added, kAppend, &record, nullptr, true))
        << c.listed;
    EXPECT_EQ(record == "NONE", c.skipped) << c.listed;
    EXPECT_EQ(valueOf(kVar) == c.listed, c.skipped) << c.listed;
  }
}

// The stage of a script: every Environment element, its children's kinds and conditions, the
// values' separators, the records in the action log and one broadcast.
TEST(ActionsEnvironment, StageRecordsEachChangeAndBroadcastsOnce) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("environment");
  setVar("TARN_LIST", "X;Y");
  TestWini engine;
  CapturingConsole debug;
  engine.setDebugLog(&debug, 3);
  engine.defineVariable("APPDIR", "C:\\Program Files\\Tarn", nullptr, 0, nullptr);
  ASSERT_EQ(
      engine.script.parse("<S><Environment>"
                          "<Replace VarName=\"TARN_HOME\">[APPDIR]</Replace>"
                          "<append VarName=\"TARN_LIST\" IsPath=\"1\">[APPDIR]\\\\bin</append>"
                          "<Replace VarName=\"TARN_URL\">https://updates.example//tarn//x</Replace>"
                          "<Replace VarName=\"TARN_UNC\">\\\\server\\\\share</Replace>"
                          "<Replace VarName=\"TARN_NOT\" Condition=\"1==2\">x</Replace>"
                          "<Replace VarName=\"TARN_CLEAN\" Log=\"Cleanup\">c</Replace>"
                          "<Unknown VarName=\"TARN_UNKNOWN\">x</Unknown>"
                          "<Remove VarName=\"TARN_GONE\">x</Remove>"
                          "</Environment><Environment Condition=\"1==2\">"
                          "<Replace VarName=\"TARN_SKIPPED\">x</Replace></Environment></S>"),
      0);
  PFileConsole sink;
  InstallLogWriter log(sink);
  const std::string logPath = plat::toWindowsPath(temp.file("install.log"));
  ASSERT_EQ(log.open(logPath.c_str()), 0);
  engine.installLog = &log;
  RecordingUI ui;
  // Neither the unknown element nor the removal of a variable that never existed makes the stage
  // fail.
  EXPECT_EQ(engine.runOwnStage(Wini::kStageEnvironment, &ui), 0);
  // Detached before closing, so the engine holds no pointer to a closed log.
  engine.installLog = nullptr;
  ASSERT_TRUE(log.close());

  // The whole file is compared, so it also proves what is absent: TARN_CLEAN is set below but,
  // marked Log="Cleanup", has no line here, and neither has the Remove.
  EXPECT_EQ(readHostFile(temp.file("install.log")),
            "ENV\tCREATE\tTARN_HOME\r\n"
            "ENV\tADD\tTARN_LIST\tC:\\Program Files\\Tarn\\bin\r\n"
            "ENV\tCREATE\tTARN_URL\r\n"
            "ENV\tCREATE\tTARN_UNC\r\n");
  EXPECT_EQ(valueOf("TARN_LIST"), "X;Y;C:\\Program Files\\Tarn\\bin");
  EXPECT_EQ(valueOf("TARN_URL"), "https://updates.example/tarn/x");
  EXPECT_EQ(valueOf("TARN_UNC"), "\\\\server\\share");
  EXPECT_EQ(valueOf("TARN_CLEAN"), "c");
  EXPECT_EQ(valueOf("TARN_NOT"), "<missing>");
  EXPECT_EQ(valueOf("TARN_UNKNOWN"), "<missing>");
  EXPECT_EQ(valueOf("TARN_SKIPPED"), "<missing>");
  // Five variables were set by the stage, yet the file holds a single line.
  EXPECT_EQ(readHostFile(root.path() + "/broadcast.log"), "WM_SETTINGCHANGE\tEnvironment\n");
  const auto lines = ui.callsStartingWith("addLogLine(\"Create TARN_HOME\"");
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
