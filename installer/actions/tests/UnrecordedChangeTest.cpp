// A change of a copy-step stage whose record cannot be written to the action log (a full disk, or
// a record the log refuses) is taken back at once: the revert replays only what the log names, so
// a change it does not know would stay for good (a replaced value would be lost).
#include <gtest/gtest.h>

#include <string>

#include "ActionsTestSupport.h"
#include "actions/InstallLogWriter.h"
#include "actions/wini/SystemEnvironment.h"
#include "plat/DiskSpace.h"
#include "plat/Paths.h"
#include "plat/Registry.h"
#include "plat/RegistryIo.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "tutils/PFileConsole.h"

namespace {

// What the machine holds before each stage: a variable, an INI key, a text file with an anchor and
// its specification, a folder for links, a program for the firewall and a registry key.
void prepareMachine() {
  ASSERT_TRUE(setSystemEnvironmentVariable("TARN_KEEP", "C:\\Original", plat::REG_SZ));
  writeMachineFile("C:\\Host App\\host.ini", "[General]\r\nSite=old\r\n");
  writeMachineFile("C:\\Host App\\loader.txt", "first\r\nanchor\r\nlast\r\n");
  writeMachineFile("C:\\Specs\\add.mod", "1\nanchor\n1\nadded\n");
  writeMachineFile("C:\\Menu\\readme.txt", "the folder exists");
  writeMachineFile("C:\\Tarn\\tarn.exe", "program");
  ASSERT_EQ(plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Kept]\r\n"
                                     "\"Old\"=\"kept\"\r\n"),
            0u);
}

TEST(ActionsUnrecordedChange, AChangeWhoseRecordIsLostIsTakenBack) {
  const struct {
    const char* what;
    int stage;
    const char* script;
    bool stageFails = true;  // the script's actions report no failure of a registry entry
  } cases[] = {
      {"environment", Wini::kStageEnvironment,
       "<Environment><Replace VarName=\"TARN_KEEP\">C:\\New</Replace>"
       "<Replace VarName=\"TARN_MADE\">x</Replace>"
       "<Append VarName=\"TARN_KEEP\">C:\\More</Append></Environment>"},
      {"INI", Wini::kStageIniFiles,
       "<IniFiles><Add FileName=\"C:\\Host App\\host.ini\" Section=\"General\" Key=\"Site\">new"
       "</Add></IniFiles>"
       "<IniFiles><Add FileName=\"C:\\Host App\\host.ini\" Section=\"General\" Key=\"Made\">x"
       "</Add></IniFiles>"},
      {"text-file edit", Wini::kStageFileModifications,
       "<ModifyFiles><File Path=\"C:\\Host App\\loader.txt\" Command=\"AddAfter\">"
       "C:\\Specs\\add.mod</File></ModifyFiles>"},
      {"shortcut", Wini::kStageShortcuts,
       "<Shortcuts><Add Type=\"File\" Dest=\"C:\\Menu\" Target=\"C:\\Tarn\\tarn.exe\">"
       "Tarn.lnk</Add></Shortcuts>"},
      {"firewall", Wini::kStageFirewall,
       "<Firewall><Port Port=\"5000\">Tarn render</Port>"
       "<Application Target=\"C:\\Tarn\\tarn.exe\">Tarn</Application></Firewall>"},
      {"registry", Wini::kStageAdditionalInstall,
       "<AdditionalInstall><Registry>"
       "<AddValue Place=\"HKEY_CURRENT_USER\" Path=\"Software/Tarn/New\" Value=\"Level\""
       " Type=\"REG_DWORD\">10</AddValue>"
       "<AddKey Place=\"HKEY_CURRENT_USER\" Path=\"Software\\Tarn\\Cache\"/>"
       "<AddValue Place=\"HKEY_CURRENT_USER\" Path=\"Software\\Kept\" Value=\"Added\">x"
       "</AddValue></Registry></AdditionalInstall>",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::testing::ScopedMachineRoot root;
    plat::testing::ScopedTempFolder temp("unrecorded");
    prepareMachine();
    TestWini engine;
    CapturingConsole debug;
    engine.setDebugLog(&debug, 3);
    ASSERT_EQ(engine.script.parse((std::string("<S>") + c.script + "</S>").c_str()), 0);

    // The log's first write meets a full disk: nothing after it reaches the log.
    PFileConsole sink;
    InstallLogWriter log(sink);
    plat::setSimulatedDiskSpace(0);
    ASSERT_EQ(log.open(plat::toWindowsPath(temp.file("install.log")).c_str()), 0);
    EXPECT_FALSE(log.record([](PConsole& s) {
      s.logLineUncut("%s", "header");
      return TUtils::ErrorChain();
    }));
    plat::setSimulatedDiskSpace(-1);
    const MachineSnapshot before = takeSnapshot();

    engine.installLog = &log;
    EXPECT_EQ(engine.runOwnStage(c.stage, nullptr) != 0, c.stageFails);
    engine.installLog = nullptr;
    log.close();
    EXPECT_EQ(snapshotDifference(before, takeSnapshot()), "");
  }
}

// A previous value holding a line break cannot be recorded (it would split its line into two
// records): the replaced variable gets that value back at once.
TEST(ActionsUnrecordedChange, APreviousValueTheLogRefusesIsPutBack) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("unrecorded");
  ASSERT_TRUE(setSystemEnvironmentVariable("TARN_KEEP", "line one\nline two", plat::REG_SZ));
  TestWini engine;
  CapturingConsole debug;
  engine.setDebugLog(&debug, 3);
  ASSERT_EQ(engine.script.parse("<S><Environment><Replace VarName=\"TARN_KEEP\">new</Replace>"
                                "<Replace VarName=\"TARN_NEXT\">x</Replace></Environment></S>"),
            0);
  PFileConsole sink;
  InstallLogWriter log(sink);
  ASSERT_EQ(log.open(plat::toWindowsPath(temp.file("install.log")).c_str()), 0);
  engine.installLog = &log;
  EXPECT_EQ(engine.runOwnStage(Wini::kStageEnvironment, nullptr), 1);
  engine.installLog = nullptr;
  EXPECT_TRUE(log.close());

  std::string value;
  ASSERT_TRUE(getSystemEnvironmentVariable("TARN_KEEP", &value, nullptr));
  EXPECT_EQ(value, "line one\nline two");
  // The next change is made and recorded as before.
  EXPECT_EQ(readHostFile(temp.file("install.log")), "ENV\tCREATE\tTARN_NEXT\r\n");
  EXPECT_TRUE(debug.hasLineContaining("ERROR: Could not record ENV TARN_KEEP"));
}

}  // namespace
