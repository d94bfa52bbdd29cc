// The installer's runs cut by a power cut on a real file system. The machine root lies on an ext4
// file system on a loop device whose file is served by block_recorder (FUSE), attached with direct
// I/O: every block write and every cache flush the kernel sends while the program runs is recorded
// with its bytes, in order (BlockTrace.h). From that trace every state a power cut can leave is
// built (the image at each flush point, and seeded subsets of the writes that follow it), mounted
// (ext4 replays its journal, as after a real cut), and the user's next step runs on it: the
// installation again after a cut installation, the uninstallation again after a cut
// uninstallation. The machine must then be the complete installed one or the one before,
// file by file with the registry (as in PowerCutTest.cpp, whose model this checks on a real disk),
// and a state in which the installation's registration is on disk must hold the whole
// installation before anything runs. States that mount as the same machine (the same files and
// registry, the same folder of runs) run the next step once.
//
// The control: a program that renames a new file into place without syncing its bytes first, then
// syncs the folder, must be found to leave the name without its bytes in some state; the same
// program syncing the file first never.
//
// Needs root, /dev/fuse and loop devices (CI has them): elsewhere the test is skipped with a line
// saying why. Each test works in a mount namespace of its own, on loop devices it takes free, in a
// temporary folder of its own (BlockRig.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../KillPointRig.h"
#include "BlockRig.h"
#include "BlockTrace.h"
#include "plat/testing/BirthOrderCopy.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;
using namespace killpoints;
using namespace blocklevel;

namespace {

// The image: room for a machine and ext4's journal, small enough to copy for every state.
constexpr long long kImageBytes = 32ll << 20;
// Seeded subsets of the writes after each flush point.
constexpr int kSubsetsPerFlush = 2;

enum class Step { FirstInstall, InstallOverItself, Uninstall, RenameWithoutSync, RenameAfterSync };

struct Scenario {
  const char* name;
  Step step;
  int shards;
};

const Scenario kScenarios[] = {
    {"ProductFirstInstall", Step::FirstInstall, 4},
    {"ProductInstallOverItself", Step::InstallOverItself, 4},
    {"ProductUninstall", Step::Uninstall, 4},
};

const Scenario kControls[] = {
    {"RenameWithoutSync", Step::RenameWithoutSync, 1},
    {"RenameAfterSync", Step::RenameAfterSync, 1},
};

// Bytes the control writes: several blocks, which ext4 allocates only when it writes them back.
constexpr int kControlBytes = 40000;

struct ShardParam {
  int scenario;
  int shard;
};

// What the test listing shows of a case.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
void PrintTo(const ShardParam& param, std::ostream* out) {
  *out << kScenarios[param.scenario].name << " shard " << param.shard;
}

std::vector<ShardParam> allShards() {
  std::vector<ShardParam> shards;
  for (int s = 0; s < int(sizeof kScenarios / sizeof kScenarios[0]); ++s) {
    for (int k = 0; k < kScenarios[s].shards; ++k) shards.push_back({s, k});
  }
  return shards;
}

// The folder of a test's images and trace: in memory where the machine has a tmpfs for it (a sync
// of a file there costs nothing, and the installer syncs often), else in the test's folder.
class ImageFolder {
 public:
  explicit ImageFolder(const plat::testing::ScopedTempFolder& work) {
    std::error_code error;
    std::string pattern = (fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                               ? std::string("/dev/shm")
                               : work.path()) +
                          "/blockcut-images-XXXXXX";
    if (mkdtemp(&pattern[0])) path_ = pattern;
  }
  ~ImageFolder() {
    if (!path_.empty()) plat::testing::removeTree(path_);
  }
  ImageFolder(const ImageFolder&) = delete;
  ImageFolder& operator=(const ImageFolder&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The run recorded on a served ext4 image: the image before it and the trace.
struct Recording {
  std::string baseImage;
  std::string trace;
  size_t startRecords = 0;
  ProgramRun run;
};

// Where the ext4 file systems of a test are mounted, and its machine root on them.
std::string machineOn(const std::string& mountFolder) { return mountFolder + "/root"; }

// An image holding the machine `machine` (a host folder) as its root, then `step` run on it with
// every block write and flush recorded.
bool recordRun(const plat::testing::ScopedTempFolder& work, const ImageFolder& images,
               const std::string& machine,
               const std::function<ProgramRun(const std::string&)>& step, Recording* out,
               std::string* why) {
  const std::string mounted = work.file("fs");
  fs::create_directories(mounted);
  out->baseImage = images.file("base.img");
  out->trace = images.file("trace.bin");
  if (!makeExt4Image(out->baseImage, kImageBytes, why)) return false;
  {
    LoopDevice loop;
    Ext4Mount filesystem;
    if (!loop.attach(out->baseImage, false, why) ||
        !filesystem.mount(loop.device(), mounted, why)) {
      return false;
    }
    loop.release();
    if (!plat::testing::copyTreeInBirthOrder(machine, machineOn(mounted), why)) return false;
    if (!filesystem.unmount(why)) return false;
  }
  const std::string served = images.file("served.img");
  fs::copy_file(out->baseImage, served, fs::copy_options::overwrite_existing);
  const std::string fuseFolder = work.file("fuse");
  fs::create_directories(fuseFolder);
  RecorderServer server;
  if (!server.start(BLOCK_RECORDER_PATH, fuseFolder, served, out->trace, why)) return false;
  {
    LoopDevice loop;
    Ext4Mount filesystem;
    if (!loop.attach(server.disk(), true, why) || !filesystem.mount(loop.device(), mounted, why)) {
      return false;
    }
    loop.release();
    // What the mount wrote is on the disk: the run starts from here.
    const int folder = open(mounted.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && syncfs(folder) == 0;
    if (folder >= 0) close(folder);
    if (!synced) {
      *why = "syncfs of the recorded file system failed";
      return false;
    }
    out->startRecords = BlockTrace::recordsIn(out->trace);
    out->run = step(machineOn(mounted));
    // The unmount's writes are traced too: a cut may come after the program ended, before the
    // kernel wrote back what it left in the page cache.
    if (!filesystem.unmount(why)) return false;
  }
  return server.stop(why);
}

// The files of the installer's folder of runs: what a stopped run left for the next one.
std::string runsFolderText(const std::string& root) {
  const fs::path runs = inRoot(root, kRunsFolder);
  std::string text;
  std::error_code error;
  if (!fs::is_directory(runs, error)) return text;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(runs, error)) names.insert(entry.path().string());
  for (const std::string& name : names) {
    text += name + "\n" + readHostFile(name) + "\n";
  }
  return text;
}

std::string signatureOf(const MachineState& state, const std::string& runs) {
  std::string text;
  for (const auto& [name, content] : state) text += name + '\0' + content + '\0';
  return text + runs;
}

struct Exploration {
  size_t states = 0;    // states of this shard mounted
  size_t distinct = 0;  // distinct machines among them
  std::vector<std::string> failures;
};

// Builds, mounts and judges every state of the shard: `judge` is given the machine root on the
// mounted state and its state; it answers "" or what is wrong.
Exploration explore(
    const plat::testing::ScopedTempFolder& work, const ImageFolder& images,
    const Recording& recording, int shard, int shards, const std::string& setup,
    const std::function<std::string(const std::string&, const MachineState&)>& judge) {
  Exploration result;
  BlockTrace trace;
  std::string why;
  if (!trace.read(recording.trace, &why)) {
    result.failures.push_back(why);
    return result;
  }
  const std::vector<CrashState> states = trace.states(recording.startRecords, kSubsetsPerFlush);
  const std::string prefix = images.file("prefix.img"), image = images.file("state.img");
  const std::string mounted = work.file("fs");
  fs::copy_file(recording.baseImage, prefix, fs::copy_options::overwrite_existing);
  const int prefixFd = open(prefix.c_str(), O_WRONLY | O_CLOEXEC);
  size_t applied = 0;
  std::set<std::string> seen;
  for (size_t i = size_t(shard); i < states.size(); i += size_t(shards)) {
    const CrashState& state = states[i];
    ++result.states;
    const std::string name = "state " + std::to_string(i) + " of " + std::to_string(states.size()) +
                             " (" + state.describe() + ")";
    if (!trace.apply(prefixFd, applied, state.writesBefore)) {
      result.failures.push_back(name + ": the image cannot be written");
      break;
    }
    applied = state.writesBefore;
    fs::copy_file(prefix, image, fs::copy_options::overwrite_existing);
    const int imageFd = open(image.c_str(), O_WRONLY | O_CLOEXEC);
    const bool built = imageFd >= 0 && trace.applyExtra(imageFd, state) && close(imageFd) == 0;
    if (!built) {
      result.failures.push_back(name + ": the image cannot be built");
      continue;
    }
    LoopDevice loop;
    Ext4Mount filesystem;
    if (!loop.attach(image, false, &why) || !filesystem.mount(loop.device(), mounted, &why)) {
      result.failures.push_back(name + ": the file system does not mount: " + why);
      continue;
    }
    loop.release();
    const std::string root = machineOn(mounted);
    const MachineState cut = takeMachineState(root, setup);
    if (!seen.insert(signatureOf(cut, runsFolderText(root))).second) continue;
    ++result.distinct;
    const std::string fault = judge(root, cut);
    if (!fault.empty()) result.failures.push_back(name + ":\n" + fault);
  }
  if (prefixFd >= 0) close(prefixFd);
  return result;
}

// The machines before the installation, installed, and installed again over itself, each checked
// to uninstall back to the first.
struct Snapshots {
  std::string setup;
  std::vector<std::string> install, uninstall;
  std::string beforeFolder, installedFolder;
  MachineState before, installed, over;
};

void takeSnapshots(const plat::testing::ScopedTempFolder& work, Snapshots* s) {
  const SampleFacts facts = factsOf(Sample::Product);
  s->setup = work.file("setup");
  packSample(Sample::Product, s->setup);
  if (::testing::Test::HasFatalFailure()) return;
  s->install = {s->setup, "-gui=0", "-auto"};
  s->uninstall = {s->setup, "-uninstallFile=" + facts.log, "-uninstallApp=" + facts.app, "-gui=0"};
  s->beforeFolder = work.file("before");
  s->installedFolder = work.file("installed");
  fs::create_directories(s->beforeFolder);
  prepareMachine(s->beforeFolder, Sample::Product);
  s->before = takeMachineState(s->beforeFolder, s->setup);
  copyFolder(s->beforeFolder, s->installedFolder);
  const ProgramRun first = runInRoot(s->installedFolder, s->install);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  s->installed = takeMachineState(s->installedFolder, s->setup);
  const std::string over = work.file("over");
  copyFolder(s->installedFolder, over);
  const ProgramRun again = runInRoot(over, s->install);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  s->over = takeMachineState(over, s->setup);
  const ProgramRun removal = runInRoot(over, s->uninstall);
  ASSERT_EQ(removal.exitCode, 0) << removal.output;
  ASSERT_EQ(stateDifference(s->before, takeMachineState(over, s->setup)), "");
}

// The machine without the installer's folder of runs.
MachineState withoutRuns(MachineState state) {
  const std::string runs = "drive_c/ProgramData/QuillGroup/installer-runs/";
  for (auto it = state.begin(); it != state.end();) {
    it = it->first.rfind(runs, 0) == 0 ? state.erase(it) : std::next(it);
  }
  return state;
}

std::string skipReason() {
  const std::string missing = missingDevices();
  if (!missing.empty()) return "needs root, /dev/fuse and loop devices: " + missing;
  std::string why;
  if (!enterPrivateMountNamespace(&why)) return "no mount namespace of its own: " + why;
  return std::string();
}

class BlockPowerCut : public ::testing::TestWithParam<ShardParam> {};

TEST_P(BlockPowerCut, EveryCrashStateOfARealDiskEndsInstalledOrAsBefore) {
  const std::string skip = skipReason();
  if (!skip.empty()) GTEST_SKIP() << "block-level power-cut test skipped: " << skip;
  const Scenario& scenario = kScenarios[GetParam().scenario];
  plat::testing::ScopedTempFolder work("blockcut");
  Snapshots snap;
  takeSnapshots(work, &snap);
  if (HasFatalFailure()) return;

  const bool uninstall = scenario.step == Step::Uninstall;
  const bool overItself = scenario.step == Step::InstallOverItself;
  const std::vector<std::string>& command = uninstall ? snap.uninstall : snap.install;
  Recording recording;
  std::string why;
  const ImageFolder images(work);
  ASSERT_TRUE(recordRun(
      work, images, scenario.step == Step::FirstInstall ? snap.beforeFolder : snap.installedFolder,
      [&](const std::string& root) { return runInRoot(root, command); }, &recording, &why))
      << why;
  ASSERT_EQ(recording.run.exitCode, 0) << recording.run.output;

  const MachineState& installedState = overItself ? snap.over : snap.installed;
  const Exploration result = explore(
      work, images, recording, GetParam().shard, scenario.shards, snap.setup,
      [&](const std::string& root, const MachineState& cut) -> std::string {
        if (uninstall && stateDifference(snap.before, cut).empty()) return "";
        // Registered on disk: the whole installation is there before anything runs again.
        if (!uninstall && cut.at("registry HKLM") == installedState.at("registry HKLM")) {
          const std::string torn = stateDifference(withoutRuns(installedState), withoutRuns(cut));
          if (!torn.empty()) return "  registered, and not installed whole:\n" + torn;
        }
        const ProgramRun next = runInRoot(root, command);
        const MachineState after = takeMachineState(root, snap.setup);
        const std::string expected =
            stateDifference(uninstall ? snap.before : installedState, after);
        const bool overToo = !uninstall && stateDifference(snap.over, after).empty();
        if (next.exitCode == 0 && (expected.empty() || overToo)) return "";
        return "  after " + std::string(uninstall ? "the uninstallation" : "the installation") +
               " again (exit code " + std::to_string(next.exitCode) + "):\n" + expected +
               "  its last lines: " + lastLines(next.output);
      });
  std::printf("%s shard %d: %zu states mounted, %zu distinct machines, %zu failing\n",
              scenario.name, GetParam().shard, result.states, result.distinct,
              result.failures.size());
  ASSERT_GT(result.states, 0u);
  for (const std::string& failure : result.failures)
    ADD_FAILURE() << scenario.name << ", " << failure;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BlockPowerCut, ::testing::ValuesIn(allShards()),
                         [](const ::testing::TestParamInfo<ShardParam>& info) {
                           return std::string(kScenarios[info.param.scenario].name) + "_" +
                                  std::to_string(info.param.shard);
                         });

class BlockPowerCutControl : public ::testing::TestWithParam<Scenario> {};

TEST_P(BlockPowerCutControl, ALossIsFoundExactlyWhereTheBytesWereNotSynced) {
  const std::string skip = skipReason();
  if (!skip.empty()) GTEST_SKIP() << "block-level power-cut test skipped: " << skip;
  const Scenario& scenario = GetParam();
  const bool synced = scenario.step == Step::RenameAfterSync;
  plat::testing::ScopedTempFolder work("blockcut");
  const std::string machine = work.file("machine");
  fs::create_directories(machine + "/data");
  Recording recording;
  std::string why;
  const ImageFolder images(work);
  ASSERT_TRUE(recordRun(
      work, images, machine,
      [&](const std::string& root) {
        std::vector<std::string> argv = {WRITE_AND_RENAME_PATH, root + "/data", "saved.txt",
                                         std::to_string(kControlBytes)};
        if (synced) argv.push_back("--sync-file");
        return runInRoot(root, argv);
      },
      &recording, &why))
      << why;
  ASSERT_EQ(recording.run.exitCode, 0) << recording.run.output;
  // The saved file is missing or whole: never its name without its bytes.
  const std::string whole(kControlBytes, 'x');
  const Exploration result =
      explore(work, images, recording, 0, 1, "", [&](const std::string&, const MachineState& cut) {
        const auto saved = cut.find("data/saved.txt");
        if (saved == cut.end() || saved->second == whole) return std::string();
        return "  data/saved.txt holds " + std::to_string(saved->second.size()) + " bytes";
      });
  std::printf("%s: %zu states mounted, %zu distinct machines, %zu losing the file's bytes\n",
              scenario.name, result.states, result.distinct, result.failures.size());
  ASSERT_GT(result.distinct, 2u);
  if (synced) {
    for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
  } else {
    EXPECT_FALSE(result.failures.empty()) << "no state lost the bytes renamed without a sync";
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, BlockPowerCutControl, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
