// The program entry: its switches, the debug log, the rights probe, the console control handler's
// cancel request, and the three roads with their exit codes, run against fake engines and front
// ends in a machine root of each test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/testing/EntryFixture.h"
#include "engine/ActivePointers.h"
#include "engine/CanWriteProgramFiles.h"
#include "engine/CancelRequest.h"
#include "engine/CollectArguments.h"
#include "engine/ConsoleCtrlHandler.h"
#include "engine/EntrySwitches.h"
#include "engine/InstallerError.h"
#include "engine/OpenDebugLog.h"
#include "engine/RelaunchCopies.h"
#include "plat/ConsoleCtrl.h"
#include "plat/Env.h"
#include "plat/Events.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/Registry.h"
#include "plat/StreamFile.h"
#include "tutils/PFileConsole.h"
#include "tutils/ParamList.h"

namespace {

EntrySwitches switchesOf(const std::vector<std::string>& args) {
  PArray<TUtils::CharString> list(100);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(&a[0]);
  collectArguments(list, argv.data(), static_cast<int>(argv.size()));
  TUtils::ParamList parameters;
  EXPECT_EQ(parameters.parseArgs(list), 0);
  EntrySwitches switches;
  switches.debug = readDebugSwitch(parameters);
  readSwitches(parameters, &switches);
  return switches;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// --- Switches ---

TEST(EngineProgramEntry, SwitchTable) {
  struct Case {
    std::vector<std::string> args;
    int gui, quiet, ignoreErrors;
    unsigned modeFlags;
    bool autoMode;
    const char* configFile;  // null: not given
  } cases[] = {
      {{}, 1, 0, 0, kModeBackup, false, nullptr},
      // A switch without a value reads 0.
      {{"-gui"}, 0, 0, 0, kModeBackup, false, nullptr},
      // Only the presence of auto counts; it wins over gui.
      {{"-gui=1", "-auto=0"}, 0, 0, 0, kModeBackup, true, nullptr},
      // configFile: console and quiet, unless quiet is given afterwards.
      {{"-configFile=x.xml"}, 0, 1, 0, kModeBackup, false, "x.xml"},
      {{"--CONFIGFILE", "x.xml", "-quiet=0", "-gui=1"}, 0, 0, 0, kModeBackup, false, "x.xml"},
      {{"-backup=0", "-ignoreErrors=1"}, 1, 0, 1, 0, false, nullptr},
      {{"-uninstallFile=a.log"}, 1, 0, 0, kModeBackup | kModeUninstall, false, nullptr},
      {{"-uninstallFile=a.log", "-backup=0"}, 1, 0, 0, kModeUninstall, false, nullptr},
      {{"-gui=abc"}, 0, 0, 0, kModeBackup, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EntrySwitches s = switchesOf(c.args);
    EXPECT_EQ(s.gui, c.gui);
    EXPECT_EQ(s.quiet, c.quiet);
    EXPECT_EQ(s.ignoreErrors, c.ignoreErrors);
    EXPECT_EQ(s.modeFlags, c.modeFlags);
    EXPECT_EQ(s.autoMode, c.autoMode);
    EXPECT_EQ(s.hasConfigFile, c.configFile != nullptr);
    if (c.configFile) {
      EXPECT_EQ(s.configFile, c.configFile);
    }
  }
}

TEST(EngineProgramEntry, PathSwitchesAndBothUninstallSwitches) {
  EntrySwitches s =
      switchesOf({"-debug=3", "-bin", "p.bin", "-binaryOffset=512", "-uninstall=a.log",
                  "-uninstallFile=b.log", "-uninstallApp=\"Tarn Demo\""});
  EXPECT_EQ(s.debug, 3);
  EXPECT_TRUE(s.hasBin);
  EXPECT_EQ(s.bin, "p.bin");
  EXPECT_EQ(s.binaryOffset, 512);
  EXPECT_TRUE(s.hasUninstall);
  EXPECT_EQ(s.uninstall, "a.log");
  EXPECT_TRUE(s.hasUninstallFile);
  EXPECT_EQ(s.uninstallFile, "b.log");
  EXPECT_EQ(s.uninstallApp, "Tarn Demo");
}

// A file named on the command line by its host path enters in its Windows form; Windows paths,
// rooted, relative or of a network, stay as written.
TEST(EngineProgramEntry, HostPathsOfFileSwitchesTakeTheirWindowsForm) {
  const std::string host = plat::machineRoot() + "/drive_d/x.bin";
  struct Case {
    std::string value;
    std::string windows;
  } cases[] = {
      {"/opt/payload.bin", "Z:\\opt\\payload.bin"},
      {host, "D:\\x.bin"},
      {"C:\\p.bin", "C:\\p.bin"},
      {"\\rooted\\p.bin", "\\rooted\\p.bin"},
      {"//server/share/p", "//server/share/p"},
      {"p.bin", "p.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EntrySwitches s =
        switchesOf({"-bin=" + c.value, "-configFile=" + c.value, "-uninstall=" + c.value,
                    "-uninstallFile=" + c.value, "-uninstallApp=" + c.value});
    EXPECT_EQ(s.bin, c.windows);
    EXPECT_EQ(s.configFile, c.windows);
    EXPECT_EQ(s.uninstall, c.windows);
    EXPECT_EQ(s.uninstallFile, c.windows);
    EXPECT_EQ(s.uninstallApp, c.value);  // a name, not a file
  }
}

// Only the installer's own switches show their values: any other argument may set a password,
// through -VARIABLE_ or a cmdlinearg definition of the script.
TEST(EngineProgramEntry, ArgumentDumpHidesTheValuesOfScriptArguments) {
  PArray<TUtils::CharString> list(100);
  const char* args[] = {"-gui=0", "-auto", "-VARIABLE_PASSWORD=s3cret", "-DB_PASSWORD=s3cret",
                        "--CONFIGFILE=x.xml"};
  collectArguments(list, const_cast<char**>(args), 5);
  TUtils::ParamList parameters;
  ASSERT_EQ(parameters.parseArgs(list), 0);
  EntryFixture f;
  PFileConsole log;
  ASSERT_EQ(log.open("C:\\dump.log", 0), 0);
  log.prefixFlags = 0;
  logArguments(log, parameters);
  log.close();
  EXPECT_EQ(f.readFile("C:\\dump.log"),
            "Insatllation was called with arguments:\r\n"
            "  [ARG 00] -gui=\"0\"\r\n"
            "  [ARG 01] -auto\r\n"
            "  [ARG 02] -VARIABLE_PASSWORD=\"***\"\r\n"
            "  [ARG 03] -DB_PASSWORD=\"***\"\r\n"
            "  [ARG 04] -CONFIGFILE=\"x.xml\"\r\n");
}

// --- Debug log ---

bool fixedClock(std::tm* out) {
  *out = std::tm{};
  out->tm_year = 2016 - 1900;
  out->tm_mon = 2;
  out->tm_mday = 7;
  out->tm_hour = 9;
  out->tm_min = 5;
  out->tm_sec = 2;
  return true;
}

TEST(EngineProgramEntry, DebugLogNamesCarryTheDateFromLevelTwo) {
  std::tm t{};
  fixedClock(&t);
  EXPECT_EQ(debugLogFileName(1, t), "installer_debug.log");
  EXPECT_EQ(debugLogFileName(2, t), "installer_debug_2016_03_07_09_05.log");
  EXPECT_EQ(debugLogFileName(3, t), "installer_debug_2016_03_07_09_05_02.log");
  EXPECT_EQ(debugLogFileName(4, t), "installer_debug_2016_03_07_09_05_02.log");
}

TEST(EngineProgramEntry, DebugLevelFromSwitchAndEnvironment) {
  struct Case {
    const char* env;  // null: unset
    int option;
    int level;
    const char* file;  // null: no log file
  } cases[] = {
      {nullptr, 0, 0, nullptr},
      {"TRUE", 0, 1, "installer_debug.log"},
      {"TRUE", 3, 3, "installer_debug_2016_03_07_09_05_02.log"},
      {"7", 0, 4, "installer_debug_2016_03_07_09_05_02.log"},
      {"2x", 0, 0, nullptr},
      {"2x", 2, 2, "installer_debug_2016_03_07_09_05.log"},
      {" 2", 1, 2, "installer_debug_2016_03_07_09_05.log"},
      {"-3", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env ? c.env : "(unset)") + " / " + std::to_string(c.option));
    EntryFixture f;
    plat::setEnv("QUILL_INSTALLER_DEBUG", c.env ? c.env : "");
    PFileConsole log;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(openDebugLog(&log, c.option, fixedClock), c.level);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> files = f.names(plat::tempFolder(), "installer_debug*");
    if (!c.file) {
      EXPECT_TRUE(files.empty());
      EXPECT_EQ(printed, "");
    } else {
      EXPECT_EQ(files, std::vector<std::string>{c.file});
      EXPECT_EQ(printed,
                "Installer debug log file:\n\t" + plat::tempFolder() + "\\" + c.file + "\n");
    }
  }
  plat::setEnv("QUILL_INSTALLER_DEBUG", "");
}

TEST(EngineProgramEntry, DebugLogReplacesAStaleFileOfItsName) {
  EntryFixture f;
  const std::string path = plat::tempFolder() + "\\installer_debug.log";
  f.writeFile(path, "left by an earlier run\r\n");
  PFileConsole log;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(openDebugLog(&log, 1, fixedClock), 1);
  ::testing::internal::GetCapturedStdout();
  log.prefixFlags = 0;
  log.logLine("fresh");
  log.close();
  EXPECT_EQ(f.readFile(path), "fresh\r\n");
}

// A log of that name that a living process writes (it holds it locked) stays as it is: this
// process writes the next free name, and so does one more.
TEST(EngineProgramEntry, DebugLogOfALivingProcessIsLeftAndTheNextNameTaken) {
  EntryFixture f;
  const std::string path = plat::tempFolder() + "\\installer_debug.log";
  f.writeFile(path, "the other process's log\r\n");
  plat::FileHandle held(plat::openFile(path, "rb"));
  ASSERT_TRUE(held && plat::lockStreamExclusive(held.get()));
  for (const char* name : {"installer_debug_2.log", "installer_debug_3.log"}) {
    SCOPED_TRACE(name);
    PFileConsole log;
    std::string opened;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(openDebugLog(&log, 1, fixedClock, &opened), 1);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened, plat::tempFolder() + "\\" + name);
    log.close();
  }
  EXPECT_EQ(f.readFile(path), "the other process's log\r\n");
}

// --- Rights probe ---

TEST(EngineProgramEntry, RightsProbeWritesIntoProgramFiles) {
  EntryFixture f;
  EXPECT_TRUE(canWriteProgramFiles());
  EXPECT_EQ(f.names(plat::knownFolder(plat::KnownFolder::ProgramFiles), "test*"),
            std::vector<std::string>{});

  plat::HKEY key = nullptr;
  ASSERT_EQ(
      plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                       plat::KEY_ALL_ACCESS, &key),
      0u);
  const std::u16string missing = u"C:\\No such folder";
  ASSERT_EQ(plat::regSetValue(key, u"ProgramFilesDir", plat::REG_SZ,
                              reinterpret_cast<const uint8_t*>(missing.c_str()),
                              static_cast<uint32_t>((missing.size() + 1) * 2)),
            0u);
  EXPECT_FALSE(canWriteProgramFiles());
  ASSERT_EQ(plat::regDeleteValue(key, u"ProgramFilesDir"), 0u);
  EXPECT_FALSE(canWriteProgramFiles());
  plat::regCloseKey(key);

  // Without the rights the program ends at once with -1 and tells the user.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(f.run({"-gui=0"}), -1);
  EXPECT_TRUE(contains(::testing::internal::GetCapturedStdout(),
                       "This program requires administrative privileges.\n"));
  EXPECT_EQ(f.run({}), -1);
  EXPECT_EQ(f.services.callsStartingWith("messageBox("),
            std::vector<std::string>{
                "messageBox(\"This program requires Administrative privileges.\nPlease right-click "
                "the installer and select \"Run as Administrator...\"\", \"Quill Software "
                "installer\", 48)"});
  EXPECT_TRUE(f.services.callsStartingWith("loadPayload(").empty());
}

// --- Console control handler ---

TEST(EngineProgramEntry, ConsoleEventsPostACancelRequestOnlyWhileARunIsActive) {
  EntryFixture f;
  FakeOsInstaller engine;
  RecordingUI ui;
  dropCancelRequest();

  // CTRL-BREAK is left to the system; the others are handled, also before the engine exists.
  EXPECT_FALSE(consoleCtrlHandler(plat::CTRL_BREAK_EVENT));
  for (unsigned event : {plat::CTRL_C_EVENT, plat::CTRL_CLOSE_EVENT, plat::CTRL_LOGOFF_EVENT,
                         plat::CTRL_SHUTDOWN_EVENT}) {
    EXPECT_TRUE(consoleCtrlHandler(event));
  }
  EXPECT_FALSE(cancelRequestPending());

  activeEngine = &engine;
  EXPECT_TRUE(consoleCtrlHandler(plat::CTRL_C_EVENT));
  EXPECT_FALSE(cancelRequestPending()) << "no front end: swallowed";

  activeFrontEnd = &ui;
  EXPECT_TRUE(consoleCtrlHandler(plat::CTRL_CLOSE_EVENT));
  EXPECT_TRUE(cancelRequestPending());
  EXPECT_TRUE(engine.osCalls.empty()) << "the handler itself does not reach the engine";

  EXPECT_EQ(handleCancelRequest(), 1);
  EXPECT_EQ(engine.osCalls, std::vector<std::string>{"requestCancel(ui)"});
  EXPECT_EQ(handleCancelRequest(), 0);

  activeFrontEnd = nullptr;
  activeEngine = nullptr;
}

// Log-off and shut-down end the session: the run ends as a cancel the user confirmed, whatever the
// front end would answer a CTRL-C, and a CTRL-C that waits with it is answered by it.
TEST(EngineProgramEntry, TheSessionsEndEndsTheRunAsAConfirmedCancel) {
  for (unsigned event : {plat::CTRL_LOGOFF_EVENT, plat::CTRL_SHUTDOWN_EVENT}) {
    SCOPED_TRACE(event);
    EntryFixture f;
    FakeOsInstaller engine;
    RecordingUI ui;
    ui.cancelAnswer = 1;  // the front end's answer once the session ends
    dropCancelRequest();
    activeEngine = &engine;
    activeFrontEnd = &ui;
    engine.setRunState(kRunStepRunning);

    EXPECT_TRUE(consoleCtrlHandler(plat::CTRL_C_EVENT));
    EXPECT_TRUE(consoleCtrlHandler(event));
    EXPECT_TRUE(cancelRequestPending());
    EXPECT_FALSE(sessionEnding()) << "nothing happens until the front end's thread takes it";

    EXPECT_EQ(handleCancelRequest(), 1);
    EXPECT_TRUE(sessionEnding());
    EXPECT_EQ(ui.calls, std::vector<std::string>{"confirmCancel()"});
    EXPECT_TRUE(engine.osCalls.empty()) << "no second question through requestCancel";
    EXPECT_EQ(engine.isAborted(), 1);
    EXPECT_FALSE(cancelRequestPending());
    EXPECT_EQ(handleCancelRequest(), 0);

    dropCancelRequest();
    EXPECT_FALSE(sessionEnding()) << "the next run starts afresh";
    activeFrontEnd = nullptr;
    activeEngine = nullptr;
  }
}

// Two CTRL-C before the front end takes the first are two requests: each is answered while the
// front end refuses; once one is granted, those left are dropped.
TEST(EngineProgramEntry, EveryCancelRequestIsAnsweredUntilOneIsGranted) {
  EntryFixture f;
  FakeOsInstaller engine;
  RecordingUI ui;
  dropCancelRequest();
  activeEngine = &engine;
  activeFrontEnd = &ui;

  ui.cancelAnswer = 0;
  EXPECT_TRUE(consoleCtrlHandler(plat::CTRL_C_EVENT));
  EXPECT_TRUE(consoleCtrlHandler(plat::CTRL_C_EVENT));
  EXPECT_EQ(handleCancelRequest(), 2);
  EXPECT_EQ(engine.osCalls, (std::vector<std::string>{"requestCancel(ui)", "requestCancel(ui)"}));
  EXPECT_EQ(engine.isAborted(), 0);
  EXPECT_FALSE(cancelRequestPending());

  engine.osCalls.clear();
  ui.cancelAnswer = 1;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(consoleCtrlHandler(plat::CTRL_C_EVENT));
  EXPECT_EQ(handleCancelRequest(), 1);
  EXPECT_EQ(engine.osCalls, std::vector<std::string>{"requestCancel(ui)"});
  EXPECT_EQ(engine.isAborted(), 1);
  EXPECT_FALSE(cancelRequestPending());

  activeFrontEnd = nullptr;
  activeEngine = nullptr;
}

// --- Relaunch road ---

TEST(EngineProgramEntry, RelaunchCommandLines) {
  EXPECT_EQ(
      buildRelaunchCommandLine("C:\\T\\tarnuninst.dll", "C:\\T\\tarnuninst.log", "", true, false,
                               0),
      "\"C:\\T\\tarnuninst.dll\" -uninstallFile=\"C:\\T\\tarnuninst.log\" -uninstallApp=\"\"");
  EXPECT_EQ(buildRelaunchCommandLine("C:\\T\\tarnuninst.dll", "C:\\T\\tarnuninst.log", "Tarn Demo",
                                     false, true, 4),
            "\"C:\\T\\tarnuninst.dll\" -uninstallFile=\"C:\\T\\tarnuninst.log\" "
            "-uninstallApp=\"Tarn Demo\" -gui=0 -quiet=1 -debug=4");

  // A quote or a final backslash in a value neither ends it early nor changes the switches after
  // it: the copy reads back exactly what was passed.
  for (const std::string& app :
       {std::string("Tarn \"Pro\""), std::string("Tarn\\"), std::string("a\\\"b\\\\"),
        std::string("\" -configFile=\"x.xml")}) {
    SCOPED_TRACE(app);
    const std::string line = buildRelaunchCommandLine("C:\\T\\tarnuninst.dll",
                                                      "C:\\T\\tarnuninst.log", app, false, true, 0);
    EXPECT_EQ(
        plat::splitCommandLine(line),
        (std::vector<std::string>{"C:\\T\\tarnuninst.dll", "-uninstallFile=C:\\T\\tarnuninst.log",
                                  "-uninstallApp=" + app, "-gui=0", "-quiet=1"}));
  }
}

TEST(EngineProgramEntry, RelaunchStartsItsPrivateCopyWithTheCommandLineAndNoShell) {
  EntryFixture f;
  f.installProduct();
  // The probe stands for the program: its copy records the arguments it was started with.
  f.services.module = plat::toWindowsPath(PLAT_PROBE);
  plat::NamedEvent end;
  ASSERT_TRUE(end.create("TarnUninstallerEnd"));
  const std::string record = f.root.path() + "/probe-arguments.txt";
  plat::setEnv("PLAT_PROBE_RECORD", record);

  const std::string app = "Tarn; $(touch pwned) | x";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(
      f.run({"-uninstall=C:\\Product\\install.log", "-uninstallApp=" + app,
             "-configFile=C:\\Product\\saved.xml", "-ignoreErrors=1", "-backup=0", "-debug=4"}),
      0);
  ::testing::internal::GetCapturedStdout();

  const std::string temp = plat::tempFolder();
  std::vector<std::string> folders = f.names(temp, "tarnuninst-*");
  ASSERT_EQ(folders.size(), 1u);
  const std::string folder = temp + "\\" + folders[0];
  // The copies lie in a folder of this user's alone.
  EXPECT_EQ(
      std::filesystem::status(f.root.hostPath(folder)).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_all);
  const std::string commandLine = "\"" + folder + "\\tarnuninst.dll\" -uninstallFile=\"" + folder +
                                  "\\tarnuninst.log\" -uninstallApp=\"" + app +
                                  "\" -gui=0 -quiet=1 -debug=4";
  EXPECT_TRUE(contains(f.debugLog(), "Calling uninstaller process. Command line: " + commandLine))
      << f.debugLog();
  EXPECT_EQ(f.readFile(folder + "\\tarnuninst.log"), f.readFile("C:\\Product\\install.log"));

  // The relaunch waited for its copy: the copy's record is whole.
  std::ifstream in(record);
  std::ostringstream recorded;
  recorded << in.rdbuf();
  EXPECT_EQ(recorded.str(), "-uninstallFile=" + folder + "\\tarnuninst.log\n-uninstallApp=" + app +
                                "\n-gui=0\n-quiet=1\n-debug=4\n");
  EXPECT_FALSE(plat::exists(temp + "\\pwned"));
  EXPECT_FALSE(plat::exists("pwned"));
  // The copy has ended when the relaunch returns: the program copy is gone, the log copy stays
  // for inspection with the debug log.
  EXPECT_EQ(f.names(folder), (std::vector<std::string>{"tarnuninst.log"}));
  EXPECT_FALSE(end.wait(0));  // the started copy signals the end itself
  plat::setEnv("PLAT_PROBE_RECORD", "");
}

// The relaunch waits for its copy and ends with the copy's exit code; without a debug log the
// copies and their folder are gone when it returns.
TEST(EngineProgramEntry, RelaunchEndsWithItsCopysExitCodeAndRemovesTheCopies) {
  for (const int code : {0, 3, 255}) {
    SCOPED_TRACE(code);
    EntryFixture f;
    f.installProduct();
    // The probe stands for the program; told by the environment, its copy exits with the code.
    f.services.module = plat::toWindowsPath(PLAT_PROBE);
    plat::setEnv("PLAT_PROBE_EXIT", std::to_string(code));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(f.run({"-uninstall=C:\\Product\\install.log", "-gui=0"}), code);
    ::testing::internal::GetCapturedStdout();
    plat::setEnv("PLAT_PROBE_EXIT", "");
    EXPECT_TRUE(f.names(plat::tempFolder(), "tarnuninst-*").empty());
    EXPECT_TRUE(plat::exists("C:\\Product\\install.log"));
  }
}

TEST(EngineProgramEntry, RelaunchWinsOverUninstallFileAndFailsWithTheEndSignalled) {
  EntryFixture f;
  plat::NamedEvent end;
  ASSERT_TRUE(end.create("TarnUninstallerEnd"));
  // The action log to copy is missing.
  EXPECT_EQ(
      f.run({"-uninstall=C:\\Missing\\install.log", "-uninstallFile=C:\\Other.log", "-gui=0"}), -1);
  EXPECT_TRUE(end.wait(0));
  EXPECT_TRUE(f.services.callsStartingWith("loadPayload(").empty());
  EXPECT_TRUE(f.services.callsStartingWith("createConsoleFrontEnd(").empty());
  EXPECT_TRUE(f.names(plat::tempFolder(), "tarnuninst-*").empty());
}

// A relaunch that fails after its folder was made takes the folder and the copies in it away:
// nothing is started that would use or remove them.
TEST(EngineProgramEntry, AFailedRelaunchLeavesNoCopiesBehind) {
  struct Case {
    const char* name;
    const char* module;  // the program to copy
  } cases[] = {
      {"the program cannot be copied", "C:\\Missing\\installer.exe"},
      {"the copy cannot be started", "C:\\Product\\not-a-program.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryFixture f;
    f.installProduct();
    f.writeFile("C:\\Product\\not-a-program.exe", "text, not a program\n");
    f.services.module = c.module;
    plat::NamedEvent end;
    ASSERT_TRUE(end.create("TarnUninstallerEnd"));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(f.run({"-uninstall=C:\\Product\\install.log", "-gui=0", "-debug=1"}), -1);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(end.wait(0));
    EXPECT_TRUE(f.names(plat::tempFolder(), "tarnuninst-*").empty()) << f.debugLog();
  }
}

// --- Uninstall road ---

TEST(EngineProgramEntry, UninstallRoadAnswersEveryQuestionWithItsDefaultAndSignalsStartAndEnd) {
  EntryFixture f;
  f.installProduct();
  plat::NamedEvent start;
  plat::NamedEvent end;
  ASSERT_TRUE(start.create("TarnUninstallerStart"));
  ASSERT_TRUE(end.create("TarnUninstallerEnd"));
  EXPECT_EQ(f.run({"-uninstallFile=C:\\Product\\install.log", "-auto", "-configFile=C:\\saved.xml",
                   "-ignoreErrors=1"}),
            0);
  EXPECT_TRUE(start.wait(0));
  EXPECT_TRUE(end.wait(0));
  EXPECT_EQ(f.services.callsStartingWith("loadPayload("),
            std::vector<std::string>{"loadPayload(\"C:\\Product\\install.log\", 0, 3)"});
  EXPECT_EQ(f.services.callsStartingWith("create"),
            (std::vector<std::string>{"createEngine(0, 0, 1)", "createConsoleFrontEnd(1, 1, 1)",
                                      "createInputProvider(\"autoUninstall\")"}));
  ASSERT_EQ(f.services.frontEndTranscripts.size(), 1u);
  EXPECT_TRUE(contains(f.services.frontEndTranscripts[0], "run()"));
  EXPECT_EQ(activeEngine.load(), nullptr);
  EXPECT_EQ(activeFrontEnd.load(), nullptr);
}

TEST(EngineProgramEntry, UninstallRoadDeletesOnlyTheRelaunchCopyOfTheActionLog) {
  struct Case {
    bool relaunchCopy;
    int debug;
    bool deleted;
  } cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.relaunchCopy) + " / " + std::to_string(c.debug));
    EntryFixture f;
    f.installProduct();
    std::string log = "C:\\Product\\install.log";
    if (c.relaunchCopy) {
      const std::string folder = plat::createTempFolder(plat::tempFolder(), kRelaunchFolderPrefix);
      log = folder + "\\tarnuninst.log";
      f.writeFile(log, f.readFile("C:\\Product\\install.log"));
      EXPECT_TRUE(isRelaunchLogCopy(log));
    } else {
      EXPECT_FALSE(isRelaunchLogCopy(log));
    }
    // The uninstallation fails.
    f.services.onFrontEnd = [](RecordingUI& ui) { ui.onRun = [] { return 1; }; };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(f.run({"-uninstallFile=" + log, "-gui=0", "-debug=" + std::to_string(c.debug)}), -1);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(plat::exists(log), !c.deleted);
  }
}

TEST(EngineProgramEntry, RelaunchCopiesAreKnownByFolderAndName) {
  EntryFixture f;
  const std::string temp = plat::tempFolder();
  EXPECT_TRUE(isRelaunchLogCopy(temp + "\\tarnuninst-Ab12Cd\\tarnuninst.log"));
  EXPECT_TRUE(isRelaunchLogCopy(temp + "/TARNUNINST-Ab12Cd//TarnUninst.LOG"));
  EXPECT_FALSE(isRelaunchLogCopy(temp + "\\tarnuninst.log"));
  EXPECT_FALSE(isRelaunchLogCopy(temp + "\\tarnuninst-\\tarnuninst.log"));
  EXPECT_FALSE(isRelaunchLogCopy(temp + "\\other-Ab12Cd\\tarnuninst.log"));
  EXPECT_FALSE(isRelaunchLogCopy(temp + "\\tarnuninst-Ab12Cd\\x\\tarnuninst.log"));
  EXPECT_FALSE(isRelaunchLogCopy("C:\\Product\\tarnuninst-Ab12Cd\\tarnuninst.log"));
}

TEST(EngineProgramEntry, UninstallRoadFailsWhenTheActionLogOrFrontEndIsMissing) {
  EntryFixture f;
  EXPECT_EQ(f.run({"-uninstallFile=C:\\Missing.log", "-gui=0"}), -1);
  EXPECT_TRUE(f.services.callsStartingWith("createConsoleFrontEnd(").empty());

  EntryFixture g;
  g.installProduct();
  g.services.frontEndFails = true;
  EXPECT_EQ(g.run({"-uninstallFile=C:\\Product\\install.log"}), -1);
  EXPECT_EQ(g.services.callsStartingWith("createGraphicalFrontEnd("),
            std::vector<std::string>{"createGraphicalFrontEnd(1)"});
}

// --- Install road ---

TEST(EngineProgramEntry, InstallRoadExitCodes) {
  // What the front end's run returns, whether the user cancelled, the exit code: a cancelled run
  // fails. The debug log's last line names the same outcome.
  struct Case {
    int runResult;
    bool cancelled;
    int exitCode;
  } cases[] = {{0, false, 0}, {1, false, -1}, {-1, false, -1}, {1, true, -1}, {0, true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.runResult) + (c.cancelled ? " cancelled" : ""));
    EntryFixture f;
    const std::string script = f.installProduct();
    f.services.onFrontEnd = [&c](RecordingUI& ui) {
      ui.onRun = [&c] {
        if (c.cancelled) static_cast<FakeOsInstaller*>(activeEngine.load())->aborted = 1;
        return c.runResult;
      };
    };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(f.run({"-bin=" + script, "-gui=0", "-debug=2"}), c.exitCode);
    ::testing::internal::GetCapturedStdout();
    // A run cancelled before its copy step says only that.
    const std::string last = "Installation finished (res=" + std::to_string(c.exitCode) + ")" +
                             (c.cancelled ? ": The installation was cancelled." : "") + "\r\n";
    EXPECT_TRUE(contains(f.debugLog(), last)) << f.debugLog();
    EXPECT_EQ(f.services.callsStartingWith("loadPayload("),
              std::vector<std::string>{"loadPayload(\"C:\\Product\\install.xml\", 0, 2)"});
  }
}

// The script of the exit-code cases: it names the two error variables of its runs.
const char kScriptWithErrorVariables[] = R"(<QuillGroupInstallation>
  <ProductDesc><Fullname>Tarn Demo</Fullname></ProductDesc>
  <InstallerControlVariables><InstallError>INSTALL_ERROR</InstallError>
    <UninstallError>UNINSTALL_ERROR</UninstallError></InstallerControlVariables>
  <DefValues><Value Name="INSTALLDIR" DataType="value">C:\Product</Value></DefValues>
  <Dialogs><Welcome/></Dialogs>
  <UninstallDialogs><Goodbye/></UninstallDialogs>
</QuillGroupInstallation>
)";

// The exit code is 0 only for a run that succeeded: a front end that ends with 0 after the run's
// error variable was set (the script's failure page was its last), or after the user cancelled,
// makes the program fail, on both roads.
TEST(EngineProgramEntry, ExitCodesOfTheInstallAndUninstallRoads) {
  struct Case {
    const char* what;
    int runResult;
    bool cancelled;
    const char* variable;  // set to value during the run (null: none)
    const char* value;
    int exitCode;
  } cases[] = {
      {"success", 0, false, nullptr, nullptr, 0},
      {"the front end failed", 1, false, nullptr, nullptr, -1},
      {"cancelled, front end ended well", 0, true, nullptr, nullptr, -1},
      {"install error set", 0, false, "INSTALL_ERROR", "1", -1},
      {"uninstall error set", 0, false, "UNINSTALL_ERROR", "1", -1},
      {"install error cleared", 0, false, "INSTALL_ERROR", "0", 0},
      {"install error empty", 0, false, "INSTALL_ERROR", "", 0},
  };
  for (bool uninstall : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (uninstall ? " (uninstall)" : " (install)"));
      EntryFixture f;
      f.installProduct();
      f.writeFile("C:\\Product\\install.xml", kScriptWithErrorVariables);
      f.services.onFrontEnd = [&c](RecordingUI& ui) {
        ui.onRun = [&c] {
          auto* engine = static_cast<FakeOsInstaller*>(activeEngine.load());
          if (c.cancelled) engine->aborted = 1;
          if (c.variable) engine->setVariable(c.variable, c.value);
          return c.runResult;
        };
      };
      const std::vector<std::string> args =
          uninstall ? std::vector<std::string>{"-uninstallFile=C:\\Product\\install.log", "-gui=0"}
                    : std::vector<std::string>{"-bin=C:\\Product\\install.xml", "-gui=0"};
      // An installation's outcome is not the uninstall error variable: that tells its script
      // that an earlier installation could not be removed.
      const bool installWithUninstallError =
          !uninstall && c.variable && std::string(c.variable) == "UNINSTALL_ERROR";
      EXPECT_EQ(f.run(args), installWithUninstallError ? 0 : c.exitCode);
    }
  }
}

TEST(EngineProgramEntry, InstallRoadInputWords) {
  struct Case {
    std::vector<std::string> args;
    const char* word;
  } cases[] = {
      {{}, ""},
      {{"-auto"}, "autoInstall"},
      {{"-auto", "-configFile=C:\\saved.xml"}, "C:\\saved.xml"},
  };
  for (const Case& c : cases) {
    EntryFixture f;
    std::vector<std::string> args{"-bin=" + f.installProduct(), "-gui=0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    f.run(args);
    EXPECT_EQ(f.services.callsStartingWith("createInputProvider("),
              std::vector<std::string>{"createInputProvider(\"" + std::string(c.word) + "\")"});
  }
}

TEST(EngineProgramEntry, InstallRoadFailuresExitNonZero) {
  // A payload file that cannot be loaded: the user is told, in the window or on the console.
  EntryFixture f;
  f.writeFile("C:\\Short.bin", "too short for its offset");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(f.run({"-bin=C:\\Short.bin", "-gui=0", "-binaryOffset=77"}), -1);
  EXPECT_TRUE(contains(::testing::internal::GetCapturedStdout(),
                       "The installer failed to initialize with the supplied binary file!\n"));
  EXPECT_EQ(f.services.callsStartingWith("loadPayload("),
            std::vector<std::string>{"loadPayload(\"C:\\Short.bin\", 77, 2)"});
  EXPECT_EQ(f.run({"-bin=C:\\Short.bin", "-binaryOffset=77"}), -1);
  EXPECT_EQ(f.services.callsStartingWith("messageBox("),
            std::vector<std::string>{"messageBox(\"The installer failed to initialize with the "
                                     "supplied binary file!\", \"Quill Software installer\", 16)"});
  // One that is not there is named with the system's reason, and nothing loads it.
  EntryFixture missing;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(missing.run({"-bin=C:\\Missing.bin", "-gui=0"}), -1);
  EXPECT_TRUE(contains(::testing::internal::GetCapturedStdout(),
                       "ERROR: The payload file C:\\Missing.bin cannot be opened: The system "
                       "cannot find the file specified (error 2)\n"));
  EXPECT_TRUE(missing.services.callsStartingWith("loadPayload(").empty());

  // The program's own file fails its self-check (the test program carries no marker).
  EntryFixture g;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(g.run({"-gui=0"}), -1);
  EXPECT_TRUE(contains(::testing::internal::GetCapturedStdout(),
                       "The checksum of the installer doesn't match."));
  EXPECT_TRUE(g.services.callsStartingWith("loadPayload(").empty());

  // An input provider that is not ready: no run, the front end is deleted all the same.
  EntryFixture h;
  h.services.inputProviderResult = 1;
  EXPECT_EQ(h.run({"-bin=" + h.installProduct(), "-gui=0", "-debug=1"}), -1);
  EXPECT_EQ(h.services.frontEndTranscripts, std::vector<std::string>{""});
  EXPECT_TRUE(contains(h.debugLog(), "ERROR: Unable to initialize Console installation"));

  // A command line that cannot be parsed.
  EntryFixture p;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(p.run({"stray"}), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "ERROR: Command line couldn't be parsed. Exiting!\n");
  EXPECT_TRUE(p.services.calls.empty());
}

// An error that escapes every step of the run ends the road as a failure, whatever the run had
// reached; the road still cleans up.
TEST(EngineProgramEntry, AnErrorThatEscapesTheRunEndsTheRoadAsAFailure) {
  struct Case {
    bool uninstall;
    bool standard;   // a std::exception rather than an InstallerError
    bool cancelled;  // the user had cancelled before
    const char* message;
  } cases[] = {
      {false, false, false, "ERROR: The payload went away"},
      {false, true, false, "bad state"},
      {false, false, true, "ERROR: The payload went away"},
      {true, true, false, "bad state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message) + (c.uninstall ? " uninstall" : " install") +
                 (c.cancelled ? " cancelled" : ""));
    EntryFixture f;
    const std::string script = f.installProduct();
    f.services.onFrontEnd = [&c](RecordingUI& ui) {
      ui.onRun = [&c]() -> int {
        if (c.cancelled) static_cast<FakeOsInstaller*>(activeEngine.load())->aborted = 1;
        if (c.standard) throw std::runtime_error(c.message);
        throw InstallerError("%s", c.message);
      };
    };
    ::testing::internal::CaptureStdout();
    const int exitCode =
        f.run({c.uninstall ? "-uninstallFile=C:\\Product\\install.log" : "-bin=" + script, "-gui=0",
               "-debug=1"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(exitCode, -1);
    EXPECT_TRUE(contains(
        out, std::string("The installer stopped because of an unexpected error:\n") + c.message));
    EXPECT_TRUE(contains(
        f.debugLog(), std::string("ERROR: The run ended with an unexpected error: ") + c.message));
    EXPECT_EQ(f.services.frontEndTranscripts.size(), 1u);
    EXPECT_EQ(f.services.callsStartingWith("closeActionLog("),
              std::vector<std::string>{"closeActionLog()"});
    EXPECT_EQ(activeEngine.load(), nullptr);
    EXPECT_EQ(activeFrontEnd.load(), nullptr);
  }
}

// Even an error that no handler of the road takes up (it leaves the program entry for the
// last-resort handler) lets a waiting installer know that the uninstallation is over, and leaves
// nothing behind.
TEST(EngineProgramEntry, AnErrorThatLeavesTheUninstallRoadStillSignalsTheEnd) {
  EntryFixture f;
  f.installProduct();
  plat::NamedEvent start;
  plat::NamedEvent end;
  ASSERT_TRUE(start.create("TarnUninstallerStart"));
  ASSERT_TRUE(end.create("TarnUninstallerEnd"));
  f.services.onFrontEnd = [](RecordingUI& ui) { ui.onRun = []() -> int { throw 42; }; };
  EXPECT_THROW(f.run({"-uninstallFile=C:\\Product\\install.log", "-gui=0"}), int);
  EXPECT_TRUE(start.wait(0));
  EXPECT_TRUE(end.wait(0));
  EXPECT_EQ(f.services.frontEndTranscripts.size(), 1u);  // the front end was deleted
  EXPECT_EQ(activeEngine.load(), nullptr);
  EXPECT_EQ(activeFrontEnd.load(), nullptr);
}

TEST(EngineProgramEntry, DebugLogOfAnInstall) {
  EntryFixture f;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(f.run({"-bin=" + f.installProduct(), "-gui=0", "-debug=2", "-VARIABLE_KEY=abc"}), 0);
  ::testing::internal::GetCapturedStdout();
  const std::string log = f.debugLog();
  for (const char* line :
       {"Installer build: 0123456789ab from Oct 26 2016, 14:10:47\r\n",
        "Parsing command line arguments\r\n", "  [ARG 03] -VARIABLE_KEY=\"***\"\r\n",
        "Installation started\r\n",
        "Initializing with bin file: C:\\Product\\install.xml and offset: 0\r\n",
        "Initializing with input: \"\"\r\n", "Running installation\r\n",
        "Installation variables used (2):\r\n", "Installation finished (res=0)\r\n"}) {
    EXPECT_TRUE(contains(log, line)) << line << "\n" << log;
  }
}

}  // namespace
