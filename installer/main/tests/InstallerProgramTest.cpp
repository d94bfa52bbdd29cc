// The installer program run as a whole, each test in a machine root of its own: the exit codes of
// the roads, the named events an uninstallation signals, the relaunch through a private copy, and
// the start-up from a packed payload (its own, or a payload file given by -bin) with the console
// front end and the Windows engine Wini.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

#include <cstdlib>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/Events.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/Registry.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

namespace {

const std::string kFixtures = INSTALLER_FIXTURES;

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Runs a program (host path) with an empty standard input and waits for it; its output (standard
// output, then standard error) is collected. A program that starts a program that outlives it (the
// relaunch) is only waited for: the other then writes to this process's output, which stays open.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      bool captureOutput = true) {
  ProgramRun run;
  if (captureOutput) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    const plat::testing::HostToolRun tool = plat::testing::runHostTool(argv, "", 120000);
    run.exitCode = tool.started ? tool.exitCode : -1;
    run.output = tool.out + tool.err;
    return run;
  }
  std::vector<std::string> argv{plat::toWindowsPath(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  plat::ChildProcess child;
  if (!plat::spawnProcess(argv, plat::SpawnOptions(), child)) return run;
  if (!plat::waitProcess(child, 120000, &run.exitCode)) run.exitCode = -2;
  return run;
}

const char kBanner[] = "*******************************\n* Quill Group installer       *\n";

ProgramRun runInstaller(const std::vector<std::string>& args, bool captureOutput = true) {
  return runProgram(INSTALLER_PATH, args, captureOutput);
}

// Packs the fixture script with the packing tool: the payload alone (for -bin), or the installer
// with its payload. Returns the host path of the file written.
std::string packFixture(const plat::testing::ScopedTempFolder& temp, bool installer) {
  const std::string out = temp.file(installer ? "setup" : "payload.bin");
  std::vector<std::string> args{"--out=" + out};
  args.push_back(installer ? "--installer=" + std::string(INSTALLER_PATH) : "--payload-only");
  args.push_back(kFixtures + "/install.xml");
  const ProgramRun packed = runProgram(PACK_TOOL_PATH, args);
  EXPECT_EQ(packed.exitCode, 0) << packed.output;
  return out;
}

void writeHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names in a folder of the machine (Windows path).
std::vector<std::string> listNames(const std::string& folder, const char* wildcard = "*") {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(folder, wildcard, entries);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

// The product's registration, as one made before registrations kept their log's digest, naming
// the log its uninstallation replays.
void registerProduct(const std::string& log) {
  std::string escaped;
  for (char c : log) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  ASSERT_EQ(plat::importRegistryText(
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                "Tarn Demo]\r\n\"UninstallString\"=\"\\\"C:\\\\Product\\\\setup.exe\\\" "
                "-uninstall=\\\"" +
                escaped + "\\\" -uninstallApp=\\\"Tarn Demo\\\"\"\r\n"),
            0u);
}

// Whether the product's registration is there.
bool isRegistered() {
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE,
                       u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarn Demo",
                       plat::KEY_READ, &key) != 0) {
    return false;
  }
  plat::regCloseKey(key);
  return true;
}

// An installed product: its script and its action log (script path, backup path, variables block,
// one record) under C:\Product, and its registration.
void installProduct(const plat::testing::ScopedMachineRoot& root) {
  plat::createDirectory("C:\\Product");
  writeHostFile(root.hostPath("C:\\Product\\install.xml"),
                readHostFile(kFixtures + "/install.xml"));
  writeHostFile(root.hostPath("C:\\Product\\install.log"),
                "C:\\Product\\install.xml\r\nC:\\Product\\backup.bak\r\nNUMVARS\t1\r\n"
                "VAR\tINSTALLDIR\tC:\\Product\r\nFILE\tCREATE\tC:\\Product\\a.txt\r\n");
  registerProduct("C:\\Product\\install.log");
}

TEST(InstallerProgram, AFailedUninstallExitsNonZeroAndSignalsStartAndEnd) {
  plat::testing::ScopedMachineRoot root;
  plat::NamedEvent start;
  plat::NamedEvent end;
  ASSERT_TRUE(start.create("TarnUninstallerStart"));
  ASSERT_TRUE(end.create("TarnUninstallerEnd"));

  ProgramRun run = runInstaller({"-uninstallFile=C:\\Missing\\install.log", "-gui=0"});
  EXPECT_EQ(run.exitCode, 255);  // -1
  EXPECT_TRUE(start.wait(60000));
  EXPECT_TRUE(end.wait(300000));
}

// The registered uninstall command starts a private copy and waits for it: its exit code is the
// copy's, and the copy's folder is gone when it returns. The copy, not the program that was
// started, signals the uninstallation.
TEST(InstallerProgram, TheRelaunchWaitsForItsPrivateCopyEndsWithItsCodeAndRemovesIt) {
  plat::testing::ScopedMachineRoot root;
  installProduct(root);
  writeHostFile(root.hostPath("C:\\Product\\broken.log"),
                "C:\\Missing\\install.xml\r\nC:\\Product\\backup.bak\r\nNUMVARS\t0\r\n");
  const std::string temp = plat::tempFolder();
  struct Case {
    const char* log;
    int exitCode;
  } cases[] = {{"C:\\Product\\install.log", 0}, {"C:\\Product\\broken.log", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    plat::NamedEvent start;
    plat::NamedEvent end;
    ASSERT_TRUE(start.create("TarnUninstallerStart"));
    ASSERT_TRUE(end.create("TarnUninstallerEnd"));
    registerProduct(c.log);
    ProgramRun run = runInstaller(
        {std::string("-uninstall=") + c.log, "-uninstallApp=Tarn Demo", "-gui=0"}, false);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(start.wait(0));
    EXPECT_TRUE(end.wait(0));
    EXPECT_EQ(listNames(temp, "tarnuninst-*"), std::vector<std::string>{});
    // A finished uninstallation takes the product's log and registration with it; a failed one
    // leaves them.
    EXPECT_EQ(plat::exists(c.log), c.exitCode != 0);
    EXPECT_EQ(isRegistered(), c.exitCode != 0);
  }
}

// A copy that is killed fails the command that started it; its copies go, and the next run
// finishes its uninstallation. The command names the log alone (as a registration written without
// -uninstallApp does): the product is the one whose registration names that log.
TEST(InstallerProgram, AKilledCopyFailsTheRelaunchAndTheNextRunFinishesIt) {
  plat::testing::ScopedMachineRoot root;
  installProduct(root);
  writeHostFile(root.hostPath("C:\\Product\\a.txt"), "a file of the product\n");
  const std::string marker = plat::tempFolder() + "\\installer-test-hold.txt";
  ::setenv("QUILL_INSTALLER_TEST_HOLD", "uninstall:1", 1);
  std::vector<std::string> argv{plat::toWindowsPath(INSTALLER_PATH),
                                "-uninstall=C:\\Product\\install.log", "-gui=0"};
  plat::ChildProcess starter;
  const bool started = plat::spawnProcess(argv, plat::SpawnOptions(), starter);
  ::unsetenv("QUILL_INSTALLER_TEST_HOLD");
  ASSERT_TRUE(started);
  // The copy is the process running the program copy of this machine's temporary folder (other
  // tests run copies of their own); 0 while there is none.
  const auto findCopy = []() {
    for (const std::string& folder : listNames(plat::tempFolder(), "tarnuninst-*")) {
      const std::string program = plat::tempFolder() + "\\" + folder + "\\tarnuninst.dll";
      for (const plat::ProcessInfo& process : plat::listProcesses()) {
        if (process.executable == program) return process.pid;
      }
    }
    return 0;
  };
  // However the test ends, no program it started is left running (a held copy waits minutes).
  struct EndLeftovers {
    plat::ChildProcess& starter;
    const std::function<int()> copy;
    ~EndLeftovers() {
      if (const int pid = copy()) plat::terminateProcess(pid);
      if (plat::isProcessAlive(starter.pid())) plat::terminateProcess(starter.pid());
    }
  } endLeftovers{starter, findCopy};
  // The copy holds after its first file record.
  int copy = 0;
  for (int i = 0; i < 12000 && copy == 0; ++i) {
    if (plat::exists(marker)) copy = findCopy();
    if (copy == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(copy, 0);
  EXPECT_TRUE(plat::isProcessAlive(starter.pid()));
  ASSERT_TRUE(plat::terminateProcess(copy));
  int exitCode = -1;
  ASSERT_TRUE(plat::waitProcess(starter, 120000, &exitCode));
  EXPECT_EQ(exitCode, 128 + SIGKILL);
  // The copies go; the product's log stays for the next run, which finishes the uninstallation.
  EXPECT_EQ(listNames(plat::tempFolder(), "tarnuninst-*"), std::vector<std::string>{});
  EXPECT_TRUE(plat::exists("C:\\Product\\install.log"));
  ProgramRun again = runInstaller({"-uninstall=C:\\Product\\install.log", "-gui=0"}, false);
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_FALSE(plat::exists("C:\\Product\\a.txt"));
  EXPECT_FALSE(plat::exists("C:\\Product\\install.log"));
  EXPECT_FALSE(isRegistered());
  EXPECT_EQ(listNames(plat::tempFolder(), "tarnuninst-*"), std::vector<std::string>{});
  EXPECT_EQ(listNames("C:\\ProgramData\\QuillGroup\\installer-runs", "tninstall-run-*"),
            std::vector<std::string>{});
}

TEST(InstallerProgram, AnInstallFromAPayloadFileRunsTheStartUpAndTheConsole) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("installer-test");
  const std::string payload = packFixture(temp, false);
  ProgramRun run = runInstaller(
      {"-bin=" + payload, "-gui=0", "-debug=2", "-MODE=lite", "-VARIABLE_TOKEN=s3cret"});
  // The console walks the script's one dialog, which asks nothing.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(kBanner), std::string::npos) << run.output;

  std::vector<std::string> logs = listNames(plat::tempFolder(), "installer_debug_*.log");
  ASSERT_EQ(logs.size(), 1u);
  const std::string log = readHostFile(root.hostPath(plat::tempFolder() + "\\" + logs[0]));
  // The host path entered in its Windows form.
  EXPECT_NE(
      log.find("Initializing with bin file: " + plat::toWindowsPath(payload) + " and offset: 0"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Finished file headers initialization."), std::string::npos) << log;
  EXPECT_NE(log.find("Installation variables used (3):"), std::string::npos) << log;
  EXPECT_NE(log.find("  [MODE] = \"lite\" (full)"), std::string::npos) << log;
  EXPECT_NE(log.find("-VARIABLE_TOKEN=\"***\""), std::string::npos) << log;
}

// The payload may lie anywhere in the -bin file; -binaryOffset says where.
TEST(InstallerProgram, ThePayloadOfABinFileIsReadFromTheBinaryOffset) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("installer-test");
  const std::string payload = readHostFile(packFixture(temp, false));
  const std::string shifted = temp.file("shifted.bin");
  writeHostFile(shifted, std::string(777, 'x') + payload);

  ProgramRun run = runInstaller({"-bin=" + shifted, "-binaryOffset=777", "-gui=0"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(kBanner), std::string::npos) << run.output;

  // From offset 0 the first magic word is wrong: the payload is refused before the start-up.
  ProgramRun wrong = runInstaller({"-bin=" + shifted, "-gui=0", "-debug=1"});
  EXPECT_EQ(wrong.exitCode, 255);
  EXPECT_NE(wrong.output.find("The installer failed to initialize with the supplied binary file!"),
            std::string::npos);
  EXPECT_EQ(wrong.output.find(kBanner), std::string::npos);
  std::vector<std::string> logs = listNames(plat::tempFolder(), "installer_debug*.log");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(readHostFile(root.hostPath(plat::tempFolder() + "\\" + logs[0]))
                .find("ERROR: Initialization with bin file failed with result: -5"),
            std::string::npos);
}

// A packed installer finds its payload through the offset the packing tool stored in it, after
// its self-check.
TEST(InstallerProgram, APackedInstallerStartsUpFromItsOwnPayload) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("installer-test");
  const std::string setup = packFixture(temp, true);
  ProgramRun run = runProgram(setup, {"-gui=0", "-debug=1"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(kBanner), std::string::npos) << run.output;
  std::vector<std::string> logs = listNames(plat::tempFolder(), "installer_debug*.log");
  ASSERT_EQ(logs.size(), 1u);
  const std::string log = readHostFile(root.hostPath(plat::tempFolder() + "\\" + logs[0]));
  EXPECT_NE(log.find("Checksum successfuly verified"), std::string::npos) << log;
  EXPECT_NE(log.find("Seeking file offset "), std::string::npos) << log;
  EXPECT_EQ(log.find("Seeking file offset 0\r"), std::string::npos) << log;

  // One byte of the payload changed: the self-check refuses the program before reading it.
  std::string bytes = readHostFile(setup);
  bytes[bytes.size() - 100] ^= 0x20;
  const std::string damaged = temp.file("damaged");
  writeHostFile(damaged, bytes);
  ::chmod(damaged.c_str(), 0755);
  ProgramRun broken = runProgram(damaged, {"-gui=0"});
  EXPECT_EQ(broken.exitCode, 255);
  EXPECT_NE(broken.output.find("The checksum of the installer doesn't match."), std::string::npos);
}

// Without -gui=0, -auto or -configFile the installation runs in a window: without a display the
// program says so and fails.
TEST(InstallerProgram, WithoutADisplayTheGraphicalRoadSaysSoAndFails) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("installer-test");
  const std::string payload = packFixture(temp, false);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ProgramRun run = runInstaller({"-bin=" + payload, "-debug=1"});
  EXPECT_EQ(run.exitCode, 255) << run.output;
  EXPECT_NE(run.output.find("The installer cannot open its window: no display is available. To "
                            "install on the console, run the installer again with -gui=0.\n"),
            std::string::npos)
      << run.output;
  // The toolkit's own complaint is not the user's.
  EXPECT_EQ(run.output.find("GTK"), std::string::npos) << run.output;
  std::vector<std::string> logs = listNames(plat::tempFolder(), "installer_debug*.log");
  ASSERT_EQ(logs.size(), 1u);
  const std::string log = readHostFile(root.hostPath(plat::tempFolder() + "\\" + logs[0]));
  EXPECT_NE(log.find("Running installation"), std::string::npos) << log;
  EXPECT_NE(log.find("ERROR: There were errors during the installation"), std::string::npos) << log;
}

// The copy step writes the product's files, one over a file of the user's (saved first), and then
// cannot move its action log and backup file to the folder the script names (a regular file stands
// where that folder would be). The installation fails and is reverted from the log and the backup
// file where they stayed: the product's files go, the user's file comes back. The user learns
// why, with the system's reason, and no line says the temporary files the revert removed stay.
TEST(InstallerProgram, AnInstallationWhoseLogCannotBePlacedIsRevertedFromWhereItStayed) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("installer-test");
  plat::createDirectory("C:\\User Data");
  writeHostFile(root.hostPath("C:\\User Data\\settings.txt"), "the user's own settings\n");
  writeHostFile(root.hostPath("C:\\Blocked"), "a file where the log folder would be\n");

  const std::string setup = temp.file("setup");
  const ProgramRun packed =
      runProgram(PACK_TOOL_PATH, {"--out=" + setup, "--installer=" + std::string(INSTALLER_PATH),
                                  kFixtures + "/unplaced-log/install.xml"});
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  const ProgramRun run = runProgram(setup, {"-gui=0", "-auto", "-debug=1"});
  EXPECT_EQ(run.exitCode, 255) << run.output;
  EXPECT_NE(run.output.find("\nERROR: Could not move the install log to "
                            "\"C:\\Blocked\\uninstall\\install.log\": The system cannot find the "
                            "path specified (error 3)"),
            std::string::npos)
      << run.output;
  // The revert deletes the temporary log and backup file: nothing tells that they stay.
  EXPECT_EQ(run.output.find("stays in"), std::string::npos) << run.output;

  EXPECT_EQ(readHostFile(root.hostPath("C:\\User Data\\settings.txt")),
            "the user's own settings\n");
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Unplaced\\bin\\app.txt")) << run.output;
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Unplaced")) << run.output;
  EXPECT_EQ(readHostFile(root.hostPath("C:\\Blocked")), "a file where the log folder would be\n");
}

TEST(InstallerProgram, ABrokenSelfCheckOrPayloadEndsWithAFailure) {
  plat::testing::ScopedMachineRoot root;
  ProgramRun own = runInstaller({"-gui=0"});
  EXPECT_EQ(own.exitCode, 255);
  EXPECT_NE(own.output.find("The checksum of the installer doesn't match."), std::string::npos);

  // A missing payload file (named with the system's reason), and a bare script that is no
  // payload.
  ProgramRun missing = runInstaller({"-gui=0", "-bin=C:\\Missing\\payload.bin"});
  EXPECT_EQ(missing.exitCode, 255);
  EXPECT_NE(missing.output.find("ERROR: The payload file C:\\Missing\\payload.bin cannot be "
                                "opened: The system cannot find the path specified (error 3)"),
            std::string::npos)
      << missing.output;
  ProgramRun script = runInstaller({"-gui=0", "-bin=" + kFixtures + "/install.xml"});
  EXPECT_EQ(script.exitCode, 255);
  EXPECT_NE(script.output.find("The installer failed to initialize with the supplied binary file!"),
            std::string::npos);
}

}  // namespace
