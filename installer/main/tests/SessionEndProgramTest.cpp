// The session ends (log-off, shut-down: a SIGTERM) while the installer program installs on the
// console. The product's script runs a program from its copy step that holds the step until the
// test lets it go, so the signal meets the installation under way, where a CTRL-C is refused. The
// run ends as a cancel the user has confirmed, without a question: the installation is reverted,
// the machine is as it was before, the program exits non-zero, and no line of the console or the
// debug log says the installation succeeded.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HeldProduct.h"
#include "ProgramMachine.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/Registry.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;

namespace {

const char kRefusal[] =
    "[CTRL-C] The installation of Tarn for SketchUp is running and cannot be stopped now: it will "
    "run to its end. To remove Tarn for SketchUp afterwards, uninstall it from the list of "
    "installed programs.";
const char kSessionEnd[] = "The session is ending. Aborting installation...";
const char kCancelled[] = "The installation was cancelled; its changes are being reverted.";
const char kReverted[] = "The installation was cancelled and its changes were reverted.";

// Every folder and file of the machine (the registry's files among them) with the file's bytes,
// outside the user's temporary folder and the folder of the installs clean-up log (which every
// installation adds to, by design).
std::map<std::string, std::string> machineState() {
  const fs::path root = plat::machineRoot();
  const std::vector<std::string> skipped{
      fs::relative(plat::toHostPath(plat::tempFolder()), root).generic_string(),
      "drive_c/ProgramData/QuillGroup", "registry/registry.lock"};
  std::map<std::string, std::string> state;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), root).generic_string();
    bool skip = false;
    for (const std::string& prefix : skipped) {
      skip = skip || relative == prefix || relative.rfind(prefix + "/", 0) == 0;
    }
    if (skip) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    state[relative] = it->is_directory() ? "folder" : readHostFile(it->path());
  }
  return state;
}

std::string difference(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after) {
  std::string lines;
  for (const auto& entry : before) {
    const auto found = after.find(entry.first);
    if (found == after.end()) {
      lines += "missing " + entry.first + "\n";
    } else if (found->second != entry.second) {
      lines += "changed " + entry.first + "\n";
    }
  }
  for (const auto& entry : after) {
    if (!before.count(entry.first)) lines += "added " + entry.first + "\n";
  }
  return lines;
}

TEST(InstallerSessionEnd, ATerminationDuringTheCopyStepRevertsWithoutAskingAndFails) {
  plat::testing::ScopedTempFolder temp("session-end");
  const std::string hold = (fs::path(temp.path()) / "hold").string();
  const std::string setup = (fs::path(temp.path()) / "setup").string();
  ASSERT_TRUE(packHeldProduct(temp.path(), hold, setup));

  plat::testing::ScopedMachineRoot root;
  // The machine's folders and registry as a fresh machine has them, before the snapshot.
  plat::tempFolder();
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE", plat::KEY_QUERY_VALUE, &key) == 0) {
    plat::regCloseKey(key);
  }
  const std::map<std::string, std::string> before = machineState();

  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess installer;
  ASSERT_TRUE(plat::spawnProcess({setup, "-gui=0", "-auto", "-debug=2"}, options, installer));
  int exitCode = -1;
  bool ended = false;
  // Collects the output while the program runs, until the condition holds (or it ends).
  const auto runUntil = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!ended && !done() && std::chrono::steady_clock::now() < deadline) {
      ended = plat::waitProcess(installer, 50, &exitCode);
    }
    return done();
  };
  ASSERT_TRUE(runUntil([&] { return fs::exists(hold + ".started"); })) << installer.output();
  ASSERT_TRUE(fs::exists(root.hostPath("C:\\Program Files\\Held\\docs\\readme.txt")))
      << "the files are in place while the step runs its program";

  ASSERT_EQ(::kill(installer.pid(), SIGTERM), 0);
  // Taken up while the step still runs (a refusal would come as fast).
  EXPECT_TRUE(runUntil([&] {
    const std::string& out = installer.output();
    return out.find(kSessionEnd) != std::string::npos || out.find(kRefusal) != std::string::npos;
  }));
  writeHostFile(hold + ".go", "");
  runUntil([] { return false; });
  if (!ended) ended = plat::waitProcess(installer, 60000, &exitCode);
  ASSERT_TRUE(ended) << installer.output();

  const std::string& out = installer.output();
  EXPECT_EQ(out.find(kRefusal), std::string::npos) << out;
  EXPECT_NE(exitCode, 0) << out;
  EXPECT_EQ(difference(before, machineState()), "") << out;

  // Everything after the session-end line: the copy step's last line says the run is cancelled
  // and is being reverted, then the reason's line names the debug log, and the last line says the
  // run was cancelled and its changes reverted. No line claims a success.
  const size_t end = out.find(std::string("\n") + kSessionEnd + "\n");
  ASSERT_NE(end, std::string::npos) << out;
  // (Lines of blanks alone are the status line's clearing.)
  std::vector<std::string> tail;
  for (const std::string& line : linesOf(out.substr(end + 1))) {
    if (line.find_first_not_of(" \r") != std::string::npos) tail.push_back(line);
  }
  ASSERT_EQ(tail.size(), 4u) << out;
  EXPECT_EQ(tail[0], kSessionEnd);
  EXPECT_EQ(tail[1], kCancelled);
  EXPECT_EQ(tail[2].rfind("The debug log is C:\\Users\\", 0), 0u) << tail[2];
  EXPECT_EQ(tail[3], kReverted);
  EXPECT_EQ(out.find("The installation was successful"), std::string::npos) << out;

  // The debug log says the same after the cancel, and its last line gives the failed result.
  std::string debugLog;
  for (const auto& entry : fs::recursive_directory_iterator(root.hostPath("C:\\Users"))) {
    if (entry.path().filename().string().rfind("installer_debug_", 0) == 0) {
      debugLog = readHostFile(entry.path());
    }
  }
  const size_t cancel = debugLog.find("The installation was cancelled by the user");
  ASSERT_NE(cancel, std::string::npos) << debugLog;
  EXPECT_NE(debugLog.find(kCancelled, cancel), std::string::npos) << debugLog;
  EXPECT_EQ(debugLog.find("The installation was successful"), std::string::npos) << debugLog;
  const std::vector<std::string> logLines = linesOf(debugLog);
  ASSERT_FALSE(logLines.empty());
  EXPECT_NE(logLines.back().find(std::string("Installation finished (res=-1): ") + kReverted),
            std::string::npos)
      << logLines.back();
}

}  // namespace
