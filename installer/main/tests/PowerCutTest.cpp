// The installer's run cut by a power cut at every point, and the machine checked after what a user
// does next. A run without a cut writes a trace of its changes and syncs (plat/ChangePoints.h with
// PLAT_SYNC_TRACE); from it and the machine before the run, PowerCutReplay.h rebuilds each machine
// a power cut could leave (bytes only as last synced; names in folders as a prefix of the program's
// order, or each name not yet synced lost alone). On each the user's recovery runs (the same
// command again, as after a kill) and the machine must be the one before the installation or the
// complete installed one, file by file, with the registry (environment, uninstall entry), INI
// files, shortcuts and firewall rules: no user's file lost or left replaced, nothing of the product
// left after an uninstallation. A state in which an installation's registration is on disk must
// hold every file of the installation whole as it is, before anything runs again.
//
// The states of a scenario are shared out among several test cases (shards) that ctest runs in
// parallel. A failing state names its scenario, its model and the change it was cut after (or the
// change it lost) and the first differences.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "KillPointRig.h"
#include "PowerCutReplay.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;
using namespace killpoints;

namespace {

struct Scenario {
  const char* name;
  Sample sample;
  bool installedBefore;
  bool uninstall;
  int shards;
};

const Scenario kScenarios[] = {
    {"ProductFirstInstall", Sample::Product, false, false, 4},
    {"ProductInstallOverItself", Sample::Product, true, false, 4},
    {"ProductUninstall", Sample::Product, true, true, 3},
    {"DesktopFirstInstall", Sample::Desktop, false, false, 4},
    // Every file replaced by one of other bytes, each saved into the backup file first.
    {"UpgradeOverEarlierVersion", Sample::Upgrade, true, false, 4},
};

struct ShardParam {
  int scenario;
  int shard;
};

std::vector<ShardParam> allShards() {
  std::vector<ShardParam> shards;
  for (int s = 0; s < int(sizeof kScenarios / sizeof kScenarios[0]); ++s) {
    for (int k = 0; k < kScenarios[s].shards; ++k) shards.push_back({s, k});
  }
  return shards;
}

std::string lastLines(const std::string& text, size_t count = 5) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
    if (line.find_first_not_of(" \r") != std::string::npos) lines.push_back(line);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  std::string last;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
    last += "\n    " + lines[i];
  }
  return last;
}

// The machine without the installer's folder of runs (the journal and the run's temporary files a
// cut leaves there go with the next run).
MachineState withoutRuns(MachineState state) {
  const std::string runs = "drive_c/ProgramData/QuillGroup/installer-runs/";
  for (auto it = state.begin(); it != state.end();) {
    it = it->first.rfind(runs, 0) == 0 ? state.erase(it) : std::next(it);
  }
  return state;
}

class PowerCut : public ::testing::TestWithParam<ShardParam> {};

TEST_P(PowerCut, TheMachineComesBackAfterAPowerCutAtEveryPoint) {
  const Scenario& scenario = kScenarios[GetParam().scenario];
  const int shard = GetParam().shard;
  const SampleFacts facts = factsOf(scenario.sample);
  plat::testing::ScopedTempFolder work("powercut");
  const std::string setup = work.file("setup");
  packSample(scenario.sample, setup);
  if (HasFatalFailure()) return;
  const std::vector<std::string> install = {setup, "-gui=0", "-auto"};
  const std::vector<std::string> uninstall = {setup, "-uninstallFile=" + facts.log,
                                              "-uninstallApp=" + facts.app, "-gui=0"};
  // The product installed first: its earlier version where it has one.
  std::vector<std::string> installFirst = install;
  if (!facts.earlier.empty()) {
    installFirst[0] = work.file("setup-earlier");
    packSample(scenario.sample, installFirst[0], true);
    if (HasFatalFailure()) return;
  }

  const std::string before = work.file("before");
  const std::string installed = work.file("installed");
  fs::create_directories(before);
  prepareMachine(before, scenario.sample);
  const MachineState stateBefore = takeMachineState(before, setup);
  copyFolder(before, installed);
  const ProgramRun first = runInRoot(installed, installFirst);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const MachineState stateInstalled = takeMachineState(installed, setup);
  // An installation over the product leaves a state of its own (its log names the one it
  // replaced).
  const std::string over = work.file("over");
  copyFolder(installed, over);
  const ProgramRun again = runInRoot(over, install);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  const MachineState stateOver = takeMachineState(over, setup);

  // The run traced, without a cut.
  const std::string start = scenario.installedBefore ? installed : before;
  const std::vector<std::string>& command = scenario.uninstall ? uninstall : install;
  const std::string traced = work.file("traced");
  const std::string trace = work.file("trace.log");
  const std::string saved = work.file("saved");
  fs::create_directories(saved);
  copyFolder(start, traced);
  const ProgramRun run = runInRoot(traced, command, trace, 0, saved);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const powercut::CrashReplay replay(readLines(trace), saved, traced, start);
  const std::vector<powercut::CrashState> states = replay.states();
  ASSERT_GT(states.size(), 1u);
  const std::string root = work.file("root");
  size_t tried = 0;
  std::vector<std::string> failed;
  for (size_t i = size_t(shard); i < states.size(); i += size_t(scenario.shards)) {
    const powercut::CrashState& state = states[i];
    ++tried;
    auto fail = [&](const std::string& what) {
      failed.push_back(state.model + " " + std::to_string(i));
      ADD_FAILURE() << scenario.name << ", state " << i << " of " << states.size() << " ("
                    << state.model << ", " << (state.model == "POSIX" ? "lost: " : "cut after: ")
                    << state.description << ")\n  " << what;
    };
    replay.build(state, root);
    const MachineState cut = takeMachineState(root, setup);
    // An uninstallation cut after it was done on disk has nothing left to do.
    if (scenario.uninstall && stateDifference(stateBefore, cut).empty()) continue;
    const MachineState& expected = scenario.uninstall         ? stateBefore
                                   : scenario.installedBefore ? stateOver
                                                              : stateInstalled;
    // An installation cut once its registration is on disk is installed: every file it wrote is
    // whole there, before anything runs again (the same command would write them again).
    if (!scenario.uninstall && cut.at("registry HKLM") == expected.at("registry HKLM")) {
      const std::string torn = stateDifference(withoutRuns(expected), withoutRuns(cut));
      if (!torn.empty()) {
        fail("registered, and not installed whole:\n" + torn);
        continue;
      }
    }
    const ProgramRun recovery = runInRoot(root, command);
    const MachineState after = takeMachineState(root, setup);
    const std::string difference = stateDifference(expected, after);
    if (recovery.exitCode == 0 &&
        (difference.empty() ||
         (!scenario.uninstall && stateDifference(stateOver, after).empty()))) {
      continue;
    }
    fail("after the same command again (exit code " + std::to_string(recovery.exitCode) + "):\n" +
         difference + "  its last lines: " + lastLines(recovery.output));
  }
  std::string summary;
  for (const std::string& name : failed) summary += " " + name;
  std::printf("%s shard %d: %zu of %zu states tried, %zu failing%s\n", scenario.name, shard, tried,
              states.size(), failed.size(), summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PowerCut, ::testing::ValuesIn(allShards()),
                         [](const ::testing::TestParamInfo<ShardParam>& info) {
                           return std::string(kScenarios[info.param.scenario].name) + "_" +
                                  std::to_string(info.param.shard);
                         });

}  // namespace
