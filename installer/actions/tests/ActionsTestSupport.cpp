/*
 * Helpers for tests that install, interrupt and uninstall a fixture product on an emulated Windows
 * machine whose files lie under a host folder. Windows paths are translated to host paths before
 * the standard library touches them. A test copies and packs the product, then either runs the
 * engine in process through EngineRun or spawns a program and kills it at a hold point. Snapshots
 * taken before and after such a run are compared as text, so leftovers show up by path.
 */
#include "ActionsTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/DialogCodes.h"
#include "engine/DialogSpec.h"
#include "plat/KnownFolders.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "tutils/DirectoryCreate.h"

namespace fs = std::filesystem;

std::string fixturePath(const std::string& name) {
  return std::string(ACTIONS_FIXTURES) + "/" + name;
}

// The appearance of this file is the signal killAt waits for before it kills the spawned program.
std::string holdMarker() { return plat::tempFolder() + "\\installer-test-hold.txt"; }

// The value name is searched with its quotes, as the export text writes it; a key that cannot be
// exported counts as not registered.
bool fixtureProductRegistered() {
  std::string text;
  return plat::exportRegistryText(
             "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fixture App", text) ==
             0 &&
         text.find("\"UninstallString\"") != std::string::npos;
}

const char kFixtureHostLoader[] = "C:\\Host App\\plugins\\loader.rb";
const char kFixtureUsersLoader[] = "# the user's own loader\n";

void prepareFixtureHost() {
  writeMachineFile(kFixtureHostLoader, kFixtureUsersLoader);
  writeMachineFile("C:\\Host App\\plugins\\settings.cfg", "user = yes\n");
}

// A marker left by an earlier run must go first, or killAt would take it for the new program's and
// kill too early. An empty point leaves the variable untouched.
ScopedHoldPoint::ScopedHoldPoint(const std::string& point) {
  plat::removeFile(holdMarker());
  if (!point.empty()) ::setenv("QUILL_INSTALLER_TEST_HOLD", point.c_str(), 1);
}

// Clears the variable instead of restoring an earlier value, so these objects must not be nested.
ScopedHoldPoint::~ScopedHoldPoint() { ::unsetenv("QUILL_INSTALLER_TEST_HOLD"); }

// Polls every 20 ms for up to two minutes. The condition is tested before the deadline, so one
// that already holds returns true without sleeping.
bool waitUntil(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Takes argv by value because its first element, which must exist, is rewritten as a Windows path.
// True means the condition was met while the child still ran; a child that finished first gives
// false. The child is terminated and waited for in either case, even after a timeout.
bool killWhen(std::vector<std::string> argv, const std::function<bool()>& reached) {
  argv[0] = plat::toWindowsPath(argv[0]);
  plat::ChildProcess child;
  if (!plat::spawnProcess(argv, plat::SpawnOptions(), child)) return false;
  const bool held = waitUntil(reached) && plat::isProcessAlive(child.pid());
  plat::terminateProcess(child.pid());
  plat::waitProcess(child, 60000);
  return held;
}

bool killAt(const std::vector<std::string>& argv, const std::string& point) {
  // Must be constructed before the spawn and live until killWhen returns.
  ScopedHoldPoint hold(point);
  return killWhen(argv, [] { return plat::exists(holdMarker()); });
}

// A file that cannot be opened reads as an empty string, so callers cannot tell it from an empty
// file.
std::string readHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeHostFile(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary);
  out << bytes;
}

void writeMachineFile(const std::string& windowsPath, const std::string& bytes) {
  const std::string host = plat::toHostPath(windowsPath);
  fs::create_directories(fs::path(host).parent_path());
  writeHostFile(host, bytes);
}

std::string readMachineFile(const std::string& windowsPath) {
  return readHostFile(plat::toHostPath(windowsPath));
}

// Applies the replacements in order, so a later pair also sees text put in by an earlier one. No
// search text may be empty, since that would match at every position without end.
std::string copyFixtureProduct(const plat::testing::ScopedTempFolder& temp,
                               const std::vector<std::pair<std::string, std::string>>& replace) {
  const std::string copy = temp.file("product");
  fs::copy(fixturePath("product"), copy, fs::copy_options::recursive);
  std::string script = readHostFile(copy + "/install.xml");
  for (const auto& [from, to] : replace) {
    for (size_t at = script.find(from); at != std::string::npos; at = script.find(from, at)) {
      script.replace(at, from.size(), to);
      // Continues after the inserted text: replacing "a" with "aa" would otherwise find its own
      // output forever.
      at += to.size();
    }
  }
  writeHostFile(copy + "/install.xml", script);
  return copy + "/install.xml";
}

// Without an installer program only the payload is packed. A failed pack is recorded as a test
// failure, but the path is still returned.
std::string packProduct(const plat::testing::ScopedTempFolder& temp, const std::string& script,
                        const std::string& installerProgram) {
  const std::string out = temp.file(installerProgram.empty() ? "payload.bin" : "setup");
  std::vector<std::string> argv{PACK_TOOL_PATH, "--out=" + out};
  argv.push_back(installerProgram.empty() ? "--payload-only" : "--installer=" + installerProgram);
  argv.push_back(script);
  const plat::testing::HostToolRun run = plat::testing::runHostTool(argv);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  return out;
}

// The work is handed to the UI before the run, which is when it gets called. A failed load is
// recorded without stopping the run.
int EngineRun::install(const std::string& payload, const std::function<int()>& work) {
  engine.setDebugLog(&log, 3);
  EXPECT_EQ(engine.loadPayload(payload.c_str(), 0, kModeBackup), 0);
  ui.onRun = work;
  result = engine.run(&ui, &log);
  return result;
}

int EngineRun::uninstall(const std::string& actionLog, const std::function<int()>& work) {
  engine.setDebugLog(&log, 3);
  EXPECT_EQ(engine.loadPayload(actionLog.c_str(), 0, kModeUninstall | kModeBackup), 0);
  ui.onRun = work;
  result = engine.run(&ui, &log);
  engine.closeActionLog();
  return result;
}

// The local result hides the member, so walking leaves the outcome stored by install or uninstall
// alone. Returns -2 at an automated dialog that would have to wait, otherwise the last step's
// code; an abort also ends the loop, so 0 alone does not prove the dialogs were finished.
int EngineRun::walk() {
  int result = engine.goToDialog(engine.getCurrentDialog(), &ui);
  while (!engine.isFinished() && result == 0 && !engine.isAborted()) {
    DialogSpec* dialog = engine.getDialog(engine.getCurrentDialog(), engine.getCurrentSubDialog());
    // A dialog that waits (Automated) is passed only when its condition holds at once here.
    if (dialog && engine.evaluateDialogCondition(&ui) == 0 && (dialog->flags & kDialogAutomated)) {
      return -2;
    }
    result = engine.goNext(&ui, 1);
  }
  return result;
}

std::vector<std::string> EngineRun::logLines() const {
  std::vector<std::string> lines;
  const std::string prefix = "addLogLine(\"";
  for (const std::string& call : ui.calls) {
    if (call.compare(0, prefix.size(), prefix) != 0) continue;
    // Searching from the end keeps quotes inside the message: addLogLine("Copy "x", done", 1)
    // gives Copy "x", done.
    const size_t end = call.rfind("\", ");
    lines.push_back(call.substr(prefix.size(), end - prefix.size()));
  }
  return lines;
}

// Relative to the machine root, like the snapshot keys, so it can be passed to takeSnapshot as a
// path to leave out.
std::string cleanupLogFolder() {
  const std::string host = plat::toHostPath(plat::knownFolder(plat::KnownFolder::ProgramData));
  return fs::relative(host, plat::machineRoot()).generic_string() + "/QuillGroup";
}

MachineSnapshot takeSnapshot(const std::vector<std::string>& without) {
  MachineSnapshot snapshot;
  const fs::path root = plat::machineRoot();
  const std::string temp =
      fs::relative(plat::toHostPath(plat::tempFolder()), root).generic_string();
  std::vector<std::string> skipped = without;
  // The registry is recorded through the hive exports below instead of through its files.
  skipped.push_back("registry");
  skipped.push_back(temp);
  auto isSkipped = [&](const std::string& relative) {
    for (const std::string& prefix : skipped) {
      // The added slash limits the match to whole path components: "a/Temp" skips "a/Temp/x" but
      // not "a/Temple".
      if (relative == prefix || relative.compare(0, prefix.size() + 1, prefix + "/") == 0) {
        return true;
      }
    }
    return false;
  };

  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), root).generic_string();
    if (isSkipped(relative)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory()) {
      snapshot[relative] = "folder";
    } else {
      files.push_back(relative);
    }
  }
  // Without file names md5sum would read standard input.
  if (!files.empty()) {
    // md5sum reads the files: an independent account of their bytes.
    std::vector<std::string> argv{"md5sum", "--"};
    for (const std::string& file : files) argv.push_back((root / file).string());
    const plat::testing::HostToolRun run = plat::testing::runHostTool(argv);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    // Digests are matched to files by position, as md5sum prints them in argument order. An
    // unreadable file would shift the later ones, but its nonzero exit code has then already
    // failed the expectation above.
    for (size_t i = 0; std::getline(lines, line) && i < files.size(); ++i) {
      snapshot[files[i]] = "md5 " + line.substr(0, 32);
    }
  }
  for (const char* hive : {"HKLM", "HKCU", "HKCR", "HKU"}) {
    std::string text;
    plat::exportRegistryText(hive, text);
    snapshot[std::string("registry export ") + hive] = text;
  }
  return snapshot;
}

// Gives an empty string when the snapshots are equal. The first pass finds lost and changed
// entries, the second only those that are new.
std::string snapshotDifference(const MachineSnapshot& before, const MachineSnapshot& after) {
  std::string out;
  for (const auto& [path, value] : before) {
    auto found = after.find(path);
    if (found == after.end()) {
      out += "gone: " + path + "\n";
    } else if (found->second != value) {
      out += "changed: " + path + "\n  before: " + value + "\n  after:  " + found->second + "\n";
    }
  }
  for (const auto& [path, value] : after) {
    if (before.find(path) == before.end()) out += "new: " + path + " (" + value + ")\n";
  }
  return out;
}
