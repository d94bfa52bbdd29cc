// The installer program killed (SIGKILL) at every change it makes to the machine, and the machine
// checked after what a user does next. The platform layer counts the program's changes (each file
// or folder created, written, truncated, renamed or deleted, each registry file rewritten, the
// firewall's store, shortcuts, the broadcast log: plat/ChangePoints.h); a run without a kill tells
// how many there are, and each point runs the program again from the same start, killed right after
// that change. Then the user's recovery runs, and the machine root must equal the state before the
// installation or the complete installed state, file by file (the user's replaced file above all),
// with the registry (environment, uninstall entry), INI files, shortcuts and firewall rules, and
// nothing left in the temporary folder:
//
//   a killed first installation:  the same installation again (the installed state), then the
//                                 uninstallation (the state before); and, from the same killed
//                                 state, the uninstallation of the action log the killed run left
//                                 (its temporary log once its first line is whole, or the
//                                 product's log once it was placed), and from then on (the
//                                 product sample) the uninstallation of the product's log named
//                                 alone, also before the log got there (the stopped run's journal
//                                 names its place)
//   a killed installation over the installed product: the same installation again, then the
//                                 uninstallation; and, from the same killed state, the
//                                 uninstallation of the product's log named alone (without
//                                 -uninstallApp), which finds the stopped run by that log
//
// Where the kill came after the registration (the installation was complete), the installation
// again goes over the installed product and leaves that state instead. Once the installation again
// has left either state byte for byte, its uninstallation is the one checked once per case before
// the points; it runs at the points where the state differs. An uninstallation killed after its
// last change has left nothing to run again.
//   a killed uninstallation (from the action log, or the registered UninstallString): the same
//                                 command again (the state before the installation)
//
// The points of a scenario are shared out among several test cases (shards), so that ctest runs
// them in parallel. A failing point names its scenario, its number, the change it was killed after
// (what the program was doing) and the first differences.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KillPointRig.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;
using namespace killpoints;

namespace {

enum class Road { Install, Uninstall, UninstallString };

struct Scenario {
  const char* name;
  Sample sample;
  bool installedBefore;  // the run killed starts on the installed product
  Road road;             // the run killed
  int shards;
};

// The product sample removes the installed product before its copy step; the desktop sample
// installs over it (its log carries the earlier one's records forward), and so does the second
// version of the upgrade product over its first, replacing every file by one of other bytes (each
// saved into the backup file first).
const Scenario kScenarios[] = {
    {"ProductFirstInstall", Sample::Product, false, Road::Install, 8},
    {"ProductInstallOverItself", Sample::Product, true, Road::Install, 8},
    {"ProductUninstall", Sample::Product, true, Road::Uninstall, 2},
    {"ProductUninstallString", Sample::Product, true, Road::UninstallString, 4},
    {"DesktopFirstInstall", Sample::Desktop, false, Road::Install, 8},
    {"DesktopInstallOverItself", Sample::Desktop, true, Road::Install, 8},
    {"DesktopUninstall", Sample::Desktop, true, Road::Uninstall, 3},
    {"UpgradeOverEarlierVersion", Sample::Upgrade, true, Road::Install, 6},
};

// The registered uninstall command of the installed product, as a host command line.
std::vector<std::string> registeredUninstall(const std::string& root, const std::string& app) {
  std::string text;
  withMachineRoot(root, [&] {
    plat::exportRegistryText(
        "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + app, text);
  });
  const std::string key = "\"UninstallString\"=\"";
  const size_t at = text.find(key);
  if (at == std::string::npos) return {};
  std::string command;
  for (size_t i = at + key.size(); i < text.size() && text[i] != '\r' && text[i] != '\n'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      command += text[++i];
    } else if (text[i] == '"') {
      break;
    } else {
      command += text[i];
    }
  }
  std::vector<std::string> argv = plat::splitCommandLine(command);
  if (!argv.empty()) argv[0] = plat::toHostPath(argv[0]);
  argv.push_back("-gui=0");
  return argv;
}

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

class KillPoints : public ::testing::TestWithParam<ShardParam> {};

TEST_P(KillPoints, TheMachineComesBackAfterAKillAtEveryChange) {
  const Scenario& scenario = kScenarios[GetParam().scenario];
  const int shard = GetParam().shard;
  const SampleFacts facts = factsOf(scenario.sample);
  plat::testing::ScopedTempFolder work("killpoints");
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

  // The machine before the installation, and installed.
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
  // The installed product uninstalls back to the machine before.
  auto uninstallsBack = [&](const std::string& from) {
    const std::string uninstalled = work.file("uninstalled");
    copyFolder(from, uninstalled);
    const ProgramRun removal = runInRoot(uninstalled, uninstall);
    EXPECT_EQ(removal.exitCode, 0) << removal.output;
    return stateDifference(stateBefore, takeMachineState(uninstalled, setup));
  };
  ASSERT_EQ(uninstallsBack(installed), "");

  const std::string start = scenario.installedBefore ? installed : before;
  std::vector<std::string> killed = install;
  if (scenario.road == Road::Uninstall) killed = uninstall;
  if (scenario.road == Road::UninstallString) killed = registeredUninstall(installed, facts.app);
  ASSERT_FALSE(killed.empty());

  // The run without a kill: how many changes it makes, and the state it leaves.
  const std::string root = work.file("root");
  const std::string changes = work.file("changes.log");
  copyFolder(start, root);
  const ProgramRun counted = runInRoot(root, killed, changes);
  ASSERT_EQ(counted.exitCode, 0) << counted.output;
  const long long points = static_cast<long long>(readLines(changes).size());
  ASSERT_GT(points, 0);
  // A first installation leaves the installed state; an installation over the product leaves a
  // state of its own (its log also names the installation it replaced), which uninstalls back;
  // an uninstallation leaves the machine as it was before the installation.
  const MachineState stateDone = takeMachineState(root, setup);
  if (scenario.road != Road::Install) {
    ASSERT_EQ(stateDifference(stateBefore, stateDone), "") << "the run without a kill";
  } else if (!scenario.installedBefore) {
    ASSERT_EQ(stateDifference(stateInstalled, stateDone), "") << "the run without a kill";
  } else {
    EXPECT_EQ(uninstallsBack(root), "") << "the installation over the product, uninstalled";
  }
  // Killed after its registration, an installation is complete: the installation again goes over
  // it and leaves the state of an installation over the product.
  MachineState stateOver = stateDone;
  if (scenario.road == Road::Install && !scenario.installedBefore) {
    const std::string over = work.file("over");
    copyFolder(installed, over);
    const ProgramRun again = runInRoot(over, install);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    stateOver = takeMachineState(over, setup);
    EXPECT_EQ(uninstallsBack(over), "") << "the installation over the product, uninstalled";
  }

  struct Check {
    const char* what;
    std::vector<long long> failed;
  };
  Check again{"the same command again", {}};
  Check thenUninstall{"the uninstallation after it", {}};
  Check tempLog{"the uninstallation of the action log the killed run left", {}};
  Check bareLog{"the uninstallation of the product's log named alone", {}};
  long long tried = 0;
  long long notReached = 0;

  // Runs a step of the recovery and compares the machine: false (with the point's account) when
  // the step fails or leaves the machine other than expected.
  auto recover = [&](long long point, const std::string& change, const std::string& machine,
                     const std::vector<std::string>& argv, const MachineState& expected,
                     Check& check, const MachineState* alsoRight = nullptr) {
    const ProgramRun run = runInRoot(machine, argv);
    const MachineState state = takeMachineState(machine, setup);
    const std::string difference = stateDifference(expected, state);
    if (run.exitCode == 0 &&
        (difference.empty() || (alsoRight && stateDifference(*alsoRight, state).empty()))) {
      return true;
    }
    check.failed.push_back(point);
    ADD_FAILURE() << scenario.name << ", point " << point << " of " << points
                  << ", killed after: " << change << "\n  after " << check.what << " (exit code "
                  << run.exitCode << "):\n"
                  << difference << "  its last lines: " << lastLines(run.output);
    return false;
  };

  for (long long point = 1 + shard; point <= points; point += scenario.shards) {
    ++tried;
    const std::string pointLog = work.file("point.log");
    fs::remove(pointLog);
    copyFolder(start, root);
    const ProgramRun run = runInRoot(root, killed, pointLog, point);
    const std::vector<std::string> lines = readLines(pointLog);
    if (static_cast<long long>(lines.size()) < point) {
      // The run made fewer changes this time (its threads ordered them otherwise): nothing to try.
      ++notReached;
      std::printf("%s, point %lld: not reached (%zu changes, exit code %d)\n", scenario.name, point,
                  lines.size(), run.exitCode);
      continue;
    }
    // "<n> <pid> <kind> <path>", the path within the machine root.
    std::string change = lines[size_t(point - 1)];
    const size_t rootAt = change.find(root);
    if (rootAt != std::string::npos) change.erase(rootAt, root.size() + 1);
    for (char& c : change) c = c == '\t' ? ' ' : c;

    if (scenario.road == Road::Install && !scenario.installedBefore) {
      const std::string other = work.file("other");
      copyFolder(root, other);
      // Before the log's first line is whole there is no log to name: the next run of the
      // installer is the only recovery there.
      const std::string log = leftActionLog(other, logFirstLine, facts.log);
      if (!log.empty()) {
        recover(point, change, other, {setup, "-uninstallFile=" + log, "-gui=0"}, stateBefore,
                tempLog);
      }
      // (The product sample only: the desktop tools take the same road, at twice the points.)
      if (!log.empty() && log != facts.log && scenario.sample == Sample::Product) {
        copyFolder(root, other);
        recover(point, change, other, {setup, "-uninstallFile=" + facts.log, "-gui=0"}, stateBefore,
                bareLog);
      }
    }
    if (scenario.road == Road::Install && scenario.installedBefore) {
      const std::string other = work.file("other");
      copyFolder(root, other);
      recover(point, change, other, {setup, "-uninstallFile=" + facts.log, "-gui=0"}, stateBefore,
              bareLog);
    }
    // After an installation again the machine is the installed one byte for byte, whose
    // uninstallation the run before the points checked; where it is not, the uninstallation shows
    // what the user is left with.
    if (scenario.road != Road::Install) {
      // Killed after its last change the uninstallation was done: nothing is left to run again.
      if (stateDifference(stateBefore, takeMachineState(root, setup)).empty()) continue;
    }
    const MachineState& afterAgain = scenario.road == Road::Install ? stateDone : stateBefore;
    if (!recover(point, change, root, killed, afterAgain, again, &stateOver) &&
        scenario.road == Road::Install) {
      recover(point, change, root, uninstall, stateBefore, thenUninstall);
    }
  }

  std::string summary;
  for (const Check* check : {&again, &thenUninstall, &tempLog, &bareLog}) {
    if (check->failed.empty()) continue;
    summary += std::string("  failing after ") + check->what + ":";
    for (long long point : check->failed) summary += " " + std::to_string(point);
    summary += "\n";
  }
  std::printf("%s shard %d: %lld of %lld points tried (%lld not reached)\n%s", scenario.name, shard,
              tried, points, notReached, summary.c_str());
}

// An installation that fails (a file of the user's where the product's docs folder goes) and is
// reverted, killed at every change it makes, its revert's included: the same installation again
// fails the same way and leaves the machine as it was before, and so does, from the same killed
// state, the uninstallation of the action log the killed run left (where there is one to name).
struct RevertShard {
  Sample sample;
  int shard;
};
constexpr int kRevertShards = 4;

class RevertKillPoints : public ::testing::TestWithParam<RevertShard> {};

TEST_P(RevertKillPoints, TheMachineComesBackAfterAKillAtEveryChangeOfARevertedInstallation) {
  const Sample sample = GetParam().sample;
  const SampleFacts facts = factsOf(sample);
  plat::testing::ScopedTempFolder work("revert-killpoints");
  const std::string setup = work.file("setup");
  packSample(sample, setup);
  if (HasFatalFailure()) return;
  const std::vector<std::string> install = {setup, "-gui=0", "-auto"};
  const std::string before = work.file("before");
  fs::create_directories(before);
  prepareMachine(before, sample);
  const std::string productFolder = facts.log.substr(0, facts.log.find("\\uninstall\\"));
  fs::create_directories(inRoot(before, productFolder));
  std::FILE* blocker = std::fopen(inRoot(before, productFolder + "\\docs").c_str(), "wb");
  ASSERT_NE(blocker, nullptr);
  std::fputs("the user's\n", blocker);
  std::fclose(blocker);
  const MachineState stateBefore = takeMachineState(before, setup);

  // The run without a kill fails and reverts.
  const std::string root = work.file("root");
  const std::string changes = work.file("changes.log");
  copyFolder(before, root);
  const ProgramRun counted = runInRoot(root, install, changes);
  ASSERT_EQ(counted.exitCode, 255) << counted.output;
  ASSERT_EQ(stateDifference(stateBefore, takeMachineState(root, setup)), "") << counted.output;
  const long long points = static_cast<long long>(readLines(changes).size());
  ASSERT_GT(points, 0);
  // The first line of the product's action log: the uninstall copy of its script.
  const std::string logFirstLine = productFolder + "\\uninstall\\install.xml";

  std::vector<long long> failed;
  for (long long point = 1 + GetParam().shard; point <= points; point += kRevertShards) {
    const std::string pointLog = work.file("point.log");
    fs::remove(pointLog);
    copyFolder(before, root);
    runInRoot(root, install, pointLog, point);
    const std::vector<std::string> lines = readLines(pointLog);
    if (static_cast<long long>(lines.size()) < point) continue;  // not reached this time
    std::string change = lines[size_t(point - 1)];
    const size_t rootAt = change.find(root);
    if (rootAt != std::string::npos) change.erase(rootAt, root.size() + 1);

    const std::string other = work.file("other");
    copyFolder(root, other);
    const std::string log = leftActionLog(other, logFirstLine, facts.log);
    if (!log.empty()) {
      const ProgramRun removal = runInRoot(other, {setup, "-uninstallFile=" + log, "-gui=0"});
      const std::string difference = stateDifference(stateBefore, takeMachineState(other, setup));
      if (removal.exitCode != 0 || !difference.empty()) {
        failed.push_back(point);
        ADD_FAILURE() << "point " << point << " of " << points << ", killed after: " << change
                      << "\n  after the uninstallation of " << log << " (exit code "
                      << removal.exitCode << "):\n"
                      << difference << "  its last lines: " << lastLines(removal.output);
      }
    }
    const ProgramRun again = runInRoot(root, install);
    const std::string difference = stateDifference(stateBefore, takeMachineState(root, setup));
    if (again.exitCode != 255 || !difference.empty()) {
      failed.push_back(point);
      ADD_FAILURE() << "point " << point << " of " << points << ", killed after: " << change
                    << "\n  after the same installation again (exit code " << again.exitCode
                    << "):\n"
                    << difference << "  its last lines: " << lastLines(again.output);
    }
  }
  std::printf("revert of %s shard %d: %lld points, %zu failing\n", facts.app.c_str(),
              GetParam().shard, points, failed.size());
}

std::vector<RevertShard> revertShards() {
  std::vector<RevertShard> shards;
  for (Sample sample : {Sample::Product, Sample::Desktop}) {
    for (int k = 0; k < kRevertShards; ++k) shards.push_back({sample, k});
  }
  return shards;
}

INSTANTIATE_TEST_SUITE_P(Samples, RevertKillPoints, ::testing::ValuesIn(revertShards()),
                         [](const ::testing::TestParamInfo<RevertShard>& info) {
                           return std::string(info.param.sample == Sample::Product ? "Product"
                                                                                   : "Desktop") +
                                  "_" + std::to_string(info.param.shard);
                         });

INSTANTIATE_TEST_SUITE_P(Scenarios, KillPoints, ::testing::ValuesIn(allShards()),
                         [](const ::testing::TestParamInfo<ShardParam>& info) {
                           return std::string(kScenarios[info.param.scenario].name) + "_" +
                                  std::to_string(info.param.shard);
                         });

}  // namespace
