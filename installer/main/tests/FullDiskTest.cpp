// The installer program with its machine root on a small file system: a tmpfs of a few sizes,
// mounted in a private mount namespace (`unshare`, as root) so that every write of the program,
// its revert's included, meets a real full disk (ENOSPC) wherever it comes. At each size the
// installation either completes (the installed state) or fails: then the exit code and the
// console's last words say so, no line claims success, and the machine is the one before the
// installation, the user's replaced file above all. A failure is told as a full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "KillPointRig.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;
using namespace killpoints;

namespace {

constexpr long long kPage = 4096;

// The script run in the private namespace: mounts a tmpfs of $1 bytes on $2, copies the machine
// $3 into it, runs the installer $5 there with the sanitizer options $9 (its output to $6, its exit
// code to $7, the bytes used before and after to $8) and copies the machine out to $4, its files
// and folders made in the order of their birth times (a roll-back tells by them what a stopped run
// made).
const char kScript[] =
    "set -e\n"
    "mount -t tmpfs -o size=$1 tmpfs \"$2\"\n"
    "cp -a \"$3/.\" \"$2/\"\n"
    "df -B1 --output=used \"$2\" | tail -1 > \"$8\"\n"
    "set +e\n"
    "env PLAT_ROOT=\"$2\" ASAN_OPTIONS=\"$9\" \"$5\" -gui=0 -auto > \"$6\" 2>&1 < /dev/null\n"
    "echo $? > \"$7\"\n"
    "set -e\n"
    "df -B1 --output=used \"$2\" | tail -1 >> \"$8\"\n"
    "mkdir -p \"$4\"\n"
    "cd \"$2\"\n"
    "find . -mindepth 1 -exec stat --printf '%.9W\\t%F\\t%n\\n' {} + | sort -s -n -k1,1 |\n"
    "  while IFS='\t' read -r born kind name; do\n"
    "    if [ \"$kind\" = directory ]; then mkdir -p \"$4/$name\"; else\n"
    "      mkdir -p \"$4/${name%/*}\"; cp -a \"$name\" \"$4/$name\"; fi\n"
    "  done\n"
    "find . -mindepth 1 -type d -exec chmod --reference={} \"$4/{}\" \\;\n";

struct DiskRun {
  bool ran = false;
  int exitCode = -1;
  std::string output;
  long long usedBefore = 0;
  long long usedAfter = 0;
  std::string machine;  // host folder of the machine afterwards
};

DiskRun installOnDisk(const plat::testing::ScopedTempFolder& work, const std::string& before,
                      const std::string& setup, long long bytes, const std::string& name) {
  DiskRun run;
  const std::string mount = work.file("mnt-" + name);
  run.machine = work.file("after-" + name);
  fs::create_directories(mount);
  const std::string used = work.file("used-" + name), code = work.file("code-" + name),
                    out = work.file("out-" + name);
  const plat::testing::HostToolRun shell =
      plat::testing::runHostTool({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                  kScript, "sh", std::to_string(bytes), mount, before, run.machine,
                                  setup, out, code, used, leanSanitizerOptions()},
                                 "", 240000);
  EXPECT_EQ(shell.exitCode, 0) << shell.out << shell.err;
  const std::vector<std::string> usage = readLines(used);
  const std::vector<std::string> exitCode = readLines(code);
  if (shell.exitCode != 0 || usage.size() != 2 || exitCode.size() != 1) return run;
  run.ran = true;
  run.exitCode = std::stoi(exitCode[0]);
  run.output = readHostFile(out);
  run.usedBefore = std::stoll(usage[0]);
  run.usedAfter = std::stoll(usage[1]);
  return run;
}

// A file that could not be written on a full disk is told so, never as a file that cannot be
// found (what its removal after the failed write left as the last error). Every step that failed
// (a file, a shortcut, a firewall rule, the log) says why in the system's words, and the run's
// reasons name the full disk.
void expectFullDiskNamed(const std::string& output) {
  EXPECT_EQ(output.find("cannot find the file specified"), std::string::npos) << output;
  EXPECT_EQ(output.find("What failed:\nThe automatic"), std::string::npos) << output;
  std::istringstream lines(output);
  bool fullDiskTold = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("FAILED to ") != std::string::npos) {
      EXPECT_NE(line.find("(error "), std::string::npos) << "no reason: " << line;
    }
    if (line.rfind("ERROR: ", 0) == 0 && line.find("There is not enough space on the disk (error "
                                                   "112)") != std::string::npos) {
      fullDiskTold = true;
    }
  }
  EXPECT_TRUE(fullDiskTold) << output;
}

std::string lastWords(const std::string& output) {
  const size_t end = output.find_last_not_of(" \r\n");
  if (end == std::string::npos) return "";
  const size_t start = output.rfind('\n', end);
  return output.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
}

bool privateMountNamespaces() {
  return plat::testing::runHostTool({"unshare", "--mount", "--propagation", "private", "true"})
             .exitCode == 0;
}

// The sample packed into `setup`, and a machine prepared for it in the folder "before" of the
// work folder: that folder's path.
std::string packedSampleAndMachine(const plat::testing::ScopedTempFolder& work, Sample sample,
                                   const std::string& setup) {
  packSample(sample, setup);
  const std::string before = work.file("before");
  fs::create_directories(before);
  prepareMachine(before, sample);
  return before;
}

class FullDisk : public ::testing::TestWithParam<Sample> {};

TEST_P(FullDisk, AnInstallationOnAFullDiskCompletesOrLeavesTheMachineAsItWas) {
  if (!privateMountNamespaces()) {
    GTEST_SKIP() << "no private mount namespace here (the test needs root)";
  }
  plat::testing::ScopedTempFolder work("full-disk");
  const std::string setup = work.file("setup");
  const std::string before = packedSampleAndMachine(work, GetParam(), setup);
  if (HasFatalFailure()) return;
  const MachineState stateBefore = takeMachineState(before, setup);

  // On a disk with room to spare: how much the installation takes.
  const DiskRun roomy = installOnDisk(work, before, setup, 64 << 20, "roomy");
  ASSERT_TRUE(roomy.ran);
  ASSERT_EQ(roomy.exitCode, 0) << roomy.output;
  const MachineState stateInstalled = takeMachineState(roomy.machine, setup);
  const long long needed = roomy.usedAfter - roomy.usedBefore;
  ASSERT_GT(needed, 0);

  // Sizes from no room at all to one page short of the installed product.
  int failed = 0;
  for (const long long free :
       {0LL, kPage, needed / 4, needed / 2, needed * 3 / 4, needed - kPage}) {
    const long long size = (roomy.usedBefore + free + kPage - 1) / kPage * kPage;
    SCOPED_TRACE("free bytes " + std::to_string(size - roomy.usedBefore) + " of " +
                 std::to_string(needed));
    const DiskRun run = installOnDisk(work, before, setup, size, std::to_string(free));
    ASSERT_TRUE(run.ran);
    const MachineState after = takeMachineState(run.machine, setup);
    if (run.exitCode == 0) {
      EXPECT_EQ(stateDifference(stateInstalled, after), "") << run.output;
      continue;
    }
    ++failed;
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(lastWords(run.output).find("ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("The installation was successful."), std::string::npos) << run.output;
    expectFullDiskNamed(run.output);
    EXPECT_EQ(stateDifference(stateBefore, after), "") << run.output;
  }
  EXPECT_GT(failed, 0) << "no size was small enough to fail";
}

// The same over the installed product: each installation either completes (the state of an
// installation over the product) or fails and leaves the installed product whole, its action log
// and its backup file (which alone hold the user's replaced file) above all. A revert that found
// no room to put back what the failed installation replaced keeps its journal and names the
// command that finishes it: run once there is room, that command leaves the installed product.
// The upgrade product's second version goes over its first, every file of other bytes: the disk
// fills while their saved copies or their new contents are written.
TEST_P(FullDisk, AnInstallationOverTheProductOnAFullDiskCompletesOrLeavesTheProductAsItWas) {
  if (!privateMountNamespaces()) {
    GTEST_SKIP() << "no private mount namespace here (the test needs root)";
  }
  plat::testing::ScopedTempFolder work("full-disk-over");
  const std::string setup = work.file("setup");
  const std::string before = packedSampleAndMachine(work, GetParam(), setup);
  if (HasFatalFailure()) return;
  std::string firstSetup = setup;
  if (!factsOf(GetParam()).earlier.empty()) {
    firstSetup = work.file("setup-earlier");
    packSample(GetParam(), firstSetup, true);
    if (HasFatalFailure()) return;
  }
  const DiskRun first = installOnDisk(work, before, firstSetup, 64 << 20, "first");
  ASSERT_TRUE(first.ran);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const MachineState stateInstalled = takeMachineState(first.machine, setup);

  const DiskRun roomy = installOnDisk(work, first.machine, setup, 64 << 20, "roomy");
  ASSERT_TRUE(roomy.ran);
  ASSERT_EQ(roomy.exitCode, 0) << roomy.output;
  const MachineState stateOver = takeMachineState(roomy.machine, setup);
  const long long needed = std::max(roomy.usedAfter - roomy.usedBefore, 16 * kPage);

  int failed = 0;
  for (const long long free : {0LL, kPage, 2 * kPage, needed / 4, needed / 2, needed * 3 / 4}) {
    const long long size = (roomy.usedBefore + free + kPage - 1) / kPage * kPage;
    SCOPED_TRACE("free bytes " + std::to_string(size - roomy.usedBefore));
    const DiskRun run = installOnDisk(work, first.machine, setup, size, std::to_string(free));
    ASSERT_TRUE(run.ran);
    const MachineState after = takeMachineState(run.machine, setup);
    if (run.exitCode == 0) {
      EXPECT_EQ(stateDifference(stateOver, after), "") << run.output;
      continue;
    }
    ++failed;
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(lastWords(run.output).find("ERROR"), std::string::npos) << run.output;
    expectFullDiskNamed(run.output);
    const std::string finish = " -uninstallFile=\"";
    const size_t named = run.output.find("To finish, run \"");
    const size_t log = run.output.find(finish, named);
    if (named != std::string::npos && log != std::string::npos) {
      const size_t from = log + finish.size();
      const std::string uninstallFile = run.output.substr(from, run.output.find('"', from) - from);
      const ProgramRun finished =
          runInRoot(run.machine, {setup, "-uninstallFile=" + uninstallFile, "-gui=0"});
      EXPECT_EQ(finished.exitCode, 0) << finished.output;
    }
    EXPECT_EQ(stateDifference(stateInstalled, takeMachineState(run.machine, setup)), "")
        << run.output;
  }
  EXPECT_GT(failed, 0) << "no size was small enough to fail";
}

// The installer's folder of runs (its journal, its temporary log and backup file) on a file system
// of its own that is full: the installation fails before its first change, and its last line says
// why in the system's words (the full disk), never a path not found; the machine is as it was.
TEST(FullDiskRuns, AFullFolderOfRunsIsToldAsAFullDisk) {
  if (!privateMountNamespaces()) {
    GTEST_SKIP() << "no private mount namespace here (the test needs root)";
  }
  plat::testing::ScopedTempFolder work("full-runs");
  const std::string setup = work.file("setup");
  const std::string machine = packedSampleAndMachine(work, Sample::Product, setup);
  if (HasFatalFailure()) return;
  const MachineState before = takeMachineState(machine, setup);
  const std::string runs = machine + "/drive_c/ProgramData/QuillGroup";
  fs::create_directories(runs);
  // Mounts a tmpfs of $1 bytes on $2 (the folder of runs' parent), runs the installer $3 in the
  // machine $4 with the sanitizer options $5, its output to $6.
  const char kRunsScript[] =
      "set -e\n"
      "mount -t tmpfs -o size=$1,mode=755 tmpfs \"$2\"\n"
      "set +e\n"
      "env PLAT_ROOT=\"$4\" ASAN_OPTIONS=\"$5\" \"$3\" -gui=0 -auto > \"$6\" 2>&1 < /dev/null\n"
      "echo $? >> \"$6.code\"\n";
  for (const long long bytes : {kPage, 2 * kPage}) {
    SCOPED_TRACE("a folder of runs of " + std::to_string(bytes) + " bytes");
    const std::string out = work.file("runs-out-" + std::to_string(bytes));
    const plat::testing::HostToolRun shell = plat::testing::runHostTool(
        {"unshare", "--mount", "--propagation", "private", "sh", "-c", kRunsScript, "sh",
         std::to_string(bytes), runs, setup, machine, leanSanitizerOptions(), out},
        "", 240000);
    ASSERT_EQ(shell.exitCode, 0) << shell.out << shell.err;
    const std::string output = readHostFile(out);
    EXPECT_EQ(readHostFile(out + ".code"), "255\n") << output;
    EXPECT_NE(lastWords(output).find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("There is not enough space on the disk (error 112)"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("(error 3)"), std::string::npos) << output;
    EXPECT_EQ(stateDifference(before, takeMachineState(machine, setup)), "") << output;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, FullDisk,
                         ::testing::Values(Sample::Product, Sample::Desktop, Sample::Upgrade),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                           return std::string(info.param == Sample::Product   ? "Product"
                                              : info.param == Sample::Desktop ? "Desktop"
                                                                              : "Upgrade");
                         });

}  // namespace
