// The installer's run cut by a power cut at every point, and the machine checked after what a user
// does next. A run without a cut writes a trace of its changes and syncs (plat/ChangePoints.h with
// PLAT_SYNC_TRACE); from it and the machine before the run, PowerCutReplay.h rebuilds each machine
// a power cut could leave (bytes only as last synced; names in folders as a prefix of the program's
// order, or each name not yet synced lost alone at the crash points until it is synced: each one
// that ends a phase of what the run made lasting, or every one with POWERCUT_EVERY_CHANGE=1). On
// each, every road a user has is taken from that same machine, and the machine must then be the one
// before the installation or the complete installed one, file by file, with the registry
// (environment, uninstall entry), INI files, shortcuts and firewall rules: no user's file lost or
// left replaced, nothing of the product left after an uninstallation. The roads:
//
//   the same command again       the installed state (or, over the product, the state of an
//                                installation over it), or the state before for an uninstallation
//   the bare -uninstallFile      the uninstallation of the action log the user can name (the
//                                temporary log or the product's log a stopped first installation
//                                left, the product's log otherwise) without -uninstallApp: the
//                                state before
//   install again, uninstall     the state before. The uninstallation of the installed states is
//                                checked once before the states: after the installation again it
//                                runs only where that left a state of its own.
//
// Before any road, a state in which an installation's registration is on disk (its registry as
// the run leaves it) must hold every file of the installation whole as it is: the same command
// again would write over a torn file, and a user who runs nothing has the product registered.
//
// The states of a scenario are shared out among several test cases (shards) that ctest runs in
// parallel. A failing state names its scenario, its model and the change it was cut after (or the
// change it lost), the road, and the first differences. The first installation is also taken with
// each unsynced name lost at every later crash point (its scenario "...EveryChange"; every scenario
// so with POWERCUT_EVERY_CHANGE=1 in the environment).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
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
  bool everyChange;  // names lost at every crash point, not at the ends of phases only
};

// About 20 states a shard (each taken by two roads, an uninstallation's by three).
const Scenario kScenarios[] = {
    {"ProductFirstInstall", Sample::Product, false, false, 5, false},
    {"ProductInstallOverItself", Sample::Product, true, false, 8, false},
    {"ProductUninstall", Sample::Product, true, true, 4, false},
    {"DesktopFirstInstall", Sample::Desktop, false, false, 9, false},
    // Every file replaced by one of other bytes, each saved into the backup file first.
    {"UpgradeOverEarlierVersion", Sample::Upgrade, true, false, 5, false},
    {"ProductFirstInstallEveryChange", Sample::Product, false, false, 20, true},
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

// The machine without the installer's folder of runs (the journal and the run's temporary files a
// cut leaves there go with the next run).
MachineState withoutRuns(MachineState state) {
  const std::string runs = "drive_c/ProgramData/QuillGroup/installer-runs/";
  for (auto it = state.begin(); it != state.end();) {
    it = it->first.rfind(runs, 0) == 0 ? state.erase(it) : std::next(it);
  }
  return state;
}

// The machine without the records of the product's action log: its lines and the digest the
// registration keeps of them. An installation over a product that a stopped uninstallation had
// partly removed records the files it found gone as made, where one over the whole product records
// them as there before; the files, folders and values are the same. Whether the records are right
// is proved by the uninstallation that follows.
MachineState withoutLogRecords(MachineState state, const std::string& logKey) {
  state.erase(logKey);
  std::string& registry = state["registry HKLM"];
  static const std::regex digest("(\"InstallLogDigest(Pending)?\"=)\"[0-9a-f]*\"");
  registry = std::regex_replace(registry, digest, "$1\"\"");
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
  const std::vector<std::string> logLines = readLines(inRoot(installed, facts.log));
  ASSERT_FALSE(logLines.empty());
  const std::string logFirstLine = logLines[0].substr(0, logLines[0].find('\r'));
  // The log's key in a machine state: its path below the machine root.
  const std::string logKey = inRoot(installed, facts.log).substr(installed.size() + 1);
  // An installation over the product leaves a state of its own (its log names the one it
  // replaced).
  const std::string over = work.file("over");
  copyFolder(installed, over);
  const ProgramRun again = runInRoot(over, install);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  const MachineState stateOver = takeMachineState(over, setup);
  // Both uninstall back to the machine before.
  for (const std::string& from : {installed, over}) {
    const std::string uninstalled = work.file("uninstalled");
    copyFolder(from, uninstalled);
    const ProgramRun removal = runInRoot(uninstalled, uninstall);
    ASSERT_EQ(removal.exitCode, 0) << removal.output;
    ASSERT_EQ(stateDifference(stateBefore, takeMachineState(uninstalled, setup)), "");
  }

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
  // The crash points of the POSIX model: those that end a phase of what the run made lasting, or,
  // for an ...EveryChange scenario or with POWERCUT_EVERY_CHANGE=1 in the environment, every one
  // (some five times as many states).
  const char* every = std::getenv("POWERCUT_EVERY_CHANGE");
  const std::vector<powercut::CrashState> states =
      replay.states(scenario.everyChange || (every && std::string(every) == "1")
                        ? powercut::CrashReplay::LossPoints::Every
                        : powercut::CrashReplay::LossPoints::PhaseEnds);
  ASSERT_GT(states.size(), 1u);
  const std::string root = work.file("root");
  const std::string other = work.file("other");
  size_t tried = 0;
  std::vector<std::string> failed;
  // Runs a road's step on a machine and compares it: false (with the state's account) when the
  // step fails or leaves a machine other than expected (or than alsoRight).
  auto recover = [&](size_t index, const powercut::CrashState& state, const std::string& machine,
                     const std::vector<std::string>& argv, const char* road,
                     const MachineState& expected, const MachineState* alsoRight = nullptr) {
    const ProgramRun recovery = runInRoot(machine, argv);
    const MachineState after = takeMachineState(machine, setup);
    const std::string difference = stateDifference(expected, after);
    if (recovery.exitCode == 0 &&
        (difference.empty() || (alsoRight && stateDifference(*alsoRight, after).empty()))) {
      return true;
    }
    failed.push_back(state.model + " " + std::to_string(index) + " (" + road + ")");
    ADD_FAILURE() << scenario.name << ", state " << index << " of " << states.size() << " ("
                  << state.model << ", " << (state.model == "POSIX" ? "lost: " : "cut after: ")
                  << state.description << ")\n  after " << road << " (exit code "
                  << recovery.exitCode << "):\n"
                  << difference << "  its last lines: " << lastLines(recovery.output);
    return false;
  };
  for (size_t i = size_t(shard); i < states.size(); i += size_t(scenario.shards)) {
    const powercut::CrashState& state = states[i];
    ++tried;
    replay.build(state, root);
    const MachineState cut = takeMachineState(root, setup);
    // An uninstallation cut after it was done on disk has nothing left to do.
    if (scenario.uninstall && stateDifference(stateBefore, cut).empty()) continue;
    // An installation cut once its registration is on disk is installed: every file it wrote is
    // whole there, before anything runs again.
    const MachineState& installedState = scenario.installedBefore ? stateOver : stateInstalled;
    if (!scenario.uninstall && cut.at("registry HKLM") == installedState.at("registry HKLM")) {
      const std::string torn = stateDifference(withoutRuns(installedState), withoutRuns(cut));
      if (!torn.empty()) {
        failed.push_back(state.model + " " + std::to_string(i) + " (registered)");
        ADD_FAILURE() << scenario.name << ", state " << i << " of " << states.size() << " ("
                      << state.model << ", " << (state.model == "POSIX" ? "lost: " : "cut after: ")
                      << state.description << ")\n  registered, and not installed whole:\n"
                      << torn;
        continue;
      }
    }
    // The bare -uninstallFile, from the same machine: before the log's first line is whole a
    // stopped first installation left no log to name.
    const std::string log =
        scenario.installedBefore ? facts.log : leftActionLog(root, logFirstLine, facts.log);
    // Each road's machine is built anew: a copy would not keep the order of names made within one
    // tick of the file system's clock, by which a roll-back tells what the stopped run made.
    if (!log.empty()) {
      replay.build(state, other);
      recover(i, state, other, {setup, "-uninstallFile=" + log, "-gui=0"},
              "the bare -uninstallFile", stateBefore);
    }
    // Installed again (after an uninstallation, from the same machine), then uninstalled: over
    // what the stopped uninstallation left, the product is whole again; its log's records may
    // differ from both installed states (see withoutLogRecords), and the uninstallation after it
    // must bring the machine back.
    if (scenario.uninstall) {
      replay.build(state, other);
      const ProgramRun reinstall = runInRoot(other, install);
      const MachineState after = takeMachineState(other, setup);
      const std::string difference = stateDifference(stateInstalled, after);
      const bool whole =
          reinstall.exitCode == 0 &&
          (difference.empty() || stateDifference(stateOver, after).empty() ||
           stateDifference(withoutLogRecords(stateOver, logKey), withoutLogRecords(after, logKey))
               .empty());
      if (!whole) {
        failed.push_back(state.model + " " + std::to_string(i) + " (the installation again)");
        ADD_FAILURE() << scenario.name << ", state " << i << " of " << states.size() << " ("
                      << state.model << ", " << (state.model == "POSIX" ? "lost: " : "cut after: ")
                      << state.description << ")\n  after the installation again (exit code "
                      << reinstall.exitCode << "):\n"
                      << difference << "  its last lines: " << lastLines(reinstall.output);
      }
      recover(i, state, other, uninstall, "the uninstallation after it", stateBefore);
    }
    // The same command again.
    const MachineState& expected = scenario.uninstall         ? stateBefore
                                   : scenario.installedBefore ? stateOver
                                                              : stateInstalled;
    if (!recover(i, state, root, command, "the same command again", expected,
                 scenario.uninstall ? nullptr : &stateOver) &&
        !scenario.uninstall) {
      recover(i, state, root, uninstall, "the uninstallation after it", stateBefore);
    }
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
