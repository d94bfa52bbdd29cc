// The installer program run as a whole, each test in a machine root of its own: the exit codes of
// the roads, the named events an uninstallation signals, the relaunch through a private copy, and
// the start-up on a plain install script (-bin) with the stand-ins the program runs on today.
#include <gtest/gtest.h>

#include <fstream>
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
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const std::string kFixtures = INSTALLER_FIXTURES;

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Runs the installer and waits for it. Its output is collected unless it starts a program that
// outlives it (the relaunch): that one then writes to this process's output, which stays open.
ProgramRun runInstaller(const std::vector<std::string>& args, bool captureOutput = true) {
  std::vector<std::string> argv{plat::toWindowsPath(INSTALLER_PATH)};
  argv.insert(argv.end(), args.begin(), args.end());
  plat::SpawnOptions options;
  options.captureOutput = captureOutput;
  plat::ChildProcess child;
  ProgramRun run;
  if (!plat::spawnProcess(argv, options, child)) return run;
  if (!plat::waitProcess(child, 120000, &run.exitCode)) run.exitCode = -2;
  run.output = child.output();
  return run;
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

// An installed product: its script and its action log (script path, backup path, variables block,
// one record) under C:\Product.
void installProduct(const plat::testing::ScopedMachineRoot& root) {
  plat::createDirectory("C:\\Product");
  writeHostFile(root.hostPath("C:\\Product\\install.xml"),
                readHostFile(kFixtures + "/install.xml"));
  writeHostFile(root.hostPath("C:\\Product\\install.log"),
                "C:\\Product\\install.xml\r\nC:\\Product\\backup.bak\r\nNUMVARS\t1\r\n"
                "VAR\tINSTALLDIR\tC:\\Product\r\nFILE\tC:\\Product\\a.txt\r\n");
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

TEST(InstallerProgram, TheRelaunchStartsAPrivateCopyThatUninstallsAndRemovesItsLogCopy) {
  plat::testing::ScopedMachineRoot root;
  installProduct(root);
  plat::NamedEvent start;
  plat::NamedEvent end;
  ASSERT_TRUE(start.create("TarnUninstallerStart"));
  ASSERT_TRUE(end.create("TarnUninstallerEnd"));

  ProgramRun run = runInstaller(
      {"-uninstall=C:\\Product\\install.log", "-uninstallApp=Tarn Demo", "-gui=0"}, false);
  EXPECT_EQ(run.exitCode, 0);
  // The copy, not the program that was started, signals the uninstallation.
  ASSERT_TRUE(start.wait(60000));
  ASSERT_TRUE(end.wait(300000));

  const std::string temp = plat::tempFolder();
  std::vector<std::string> folders = listNames(temp, "tarnuninst-*");
  ASSERT_EQ(folders.size(), 1u);
  const std::string folder = temp + "\\" + folders[0];
  // Give the copy a moment to end after its last signal; the log copy is gone, the program copy
  // stays (it was running), the installed action log is untouched.
  for (int i = 0; i < 500 && plat::exists(folder + "\\tarnuninst.log"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(listNames(folder), std::vector<std::string>{"tarnuninst.dll"});
  EXPECT_TRUE(plat::exists("C:\\Product\\install.log"));
}

TEST(InstallerProgram, AnInstallFromAScriptRunsTheStartUpWithTheStandIns) {
  plat::testing::ScopedMachineRoot root;
  ProgramRun run = runInstaller({"-bin=" + kFixtures + "/install.xml", "-gui=0", "-debug=2",
                                 "-MODE=lite", "-VARIABLE_TOKEN=s3cret"});
  // Nothing can be installed before the install actions and front ends exist: a failure.
  EXPECT_EQ(run.exitCode, 255) << run.output;
  EXPECT_NE(run.output.find("start-up read \"Tarn Demo - ver. 1.2.3\" (1 dialogs)"),
            std::string::npos)
      << run.output;

  std::vector<std::string> logs = listNames(plat::tempFolder(), "installer_debug_*.log");
  ASSERT_EQ(logs.size(), 1u);
  const std::string log = readHostFile(root.hostPath(plat::tempFolder() + "\\" + logs[0]));
  EXPECT_NE(log.find("Installation variables used (3):"), std::string::npos) << log;
  EXPECT_NE(log.find("  [MODE] = \"lite\" (full)"), std::string::npos) << log;
  EXPECT_NE(log.find("-VARIABLE_TOKEN=\"***\""), std::string::npos) << log;
}

TEST(InstallerProgram, ABrokenSelfCheckOrPayloadEndsWithAFailure) {
  plat::testing::ScopedMachineRoot root;
  ProgramRun own = runInstaller({"-gui=0"});
  EXPECT_EQ(own.exitCode, 255);
  EXPECT_NE(own.output.find("The checksum of the installer doesn't match."), std::string::npos);

  ProgramRun missing = runInstaller({"-gui=0", "-bin=C:\\Missing\\payload.bin"});
  EXPECT_EQ(missing.exitCode, 255);
  EXPECT_NE(
      missing.output.find("The installer failed to initialize with the supplied binary file!"),
      std::string::npos);
}

}  // namespace
