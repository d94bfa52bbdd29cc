// Every sample product failed and cancelled on every front end but the window (on the console
// with the user's answers typed, unattended, from saved answers), and its uninstallation through
// the command it registered failed, each run as a user makes it and the machine compared with its
// snapshot afterwards (and the folder of runs, which the snapshot passes over, empty):
//
// - a failed installation (a file of the user's stands where the install folder must be made)
//   exits 255, tells the failure once with the system's reason and the outcome last, and leaves
//   nothing of it;
// - a failed uninstallation (a folder of the user's stands where one of the product's files is)
//   exits 255, keeps the user's files and the product registered, and once the cause is gone the
//   registered command gives the machine back as it was before the installation;
// - a cancelled installation: on the console at a page before the copy step (CTRL-C, or the input
//   ending there), and unattended and from saved answers by the end of the session (SIGTERM) while
//   the copy step runs (a copy of the sample whose copy step runs hold_until_file, so that the
//   signal meets it), exits non-zero without a question and leaves nothing of it.
//
// The installation and uninstallation that succeed, saved answers among them, are
// SampleRoundTripTest.cpp. Cells other tests prove already are not repeated here:
// - the product sample's failed unattended installation: ConsoleProgramTest
//   (AnUnattendedInstallationWhoseCopyFailsIsRevertedAndFails) and MessagesProgramTest
//   (AFailedCopyTellsEachFailureOnceAndItsOutcomeLast);
// - the product sample's failed uninstallation: OutcomeProgramTest
//   (AnUninstallationWhoseReplayFailedEndsInTheErrorWordAndFails);
// - the console sample's input ending at a page: ConsoleProgramTest
//   (AnUnattendedRunNeverWaitsAndTheEndOfInputAbortsAnInteractiveOne).
// The desktop sample shows no page that waits before its copy step on the console: there it is
// cancelled by the end of the session during the copy step, as unattended.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "ProductSampleRun.h"
#include "ProgramMachine.h"
#include "ProgramUnderWay.h"
#include "SampleTable.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;

namespace {

using plat::testing::HostToolRun;
using ProductSampleRun::kInstallFailed;
using ProductSampleRun::kUninstalled;
using ProductSampleRun::kUninstallFailed;

const char kCancelled[] = "The installation was cancelled.";
const char kReverted[] = "The installation was cancelled and its changes were reverted.";
const char kCtrlC[] = "\n[CTRL-C] Aborting installation...\n";
const char kInputEnded[] = "\nThe input has ended. Aborting installation...\n";
const char kSessionEnd[] = "\nThe session is ending. Aborting installation...\n";

// A machine with the sample (or a changed copy of its script) packed at C:\Setup\installer, as the
// sample needs it, with the user's saved answers at kSavedAnswersFile when the front end takes
// them.
struct SampleMachine : ProgramMachine {
  SampleMachine(const Sample& sample, FrontEnd frontEnd, const std::string& script = "")
      : ProgramMachine(script.empty() ? sample.folder + "/install.xml" : script) {
    if (sample.prepare) sample.prepare(*this);
    if (frontEnd == FrontEnd::SavedAnswers) {
      writeHostFile(root.hostPath(kSavedAnswersFile), savedAnswers(sample));
    }
  }
};

// A copy of a sample whose copy step then runs hold_until_file, which holds the step until the test
// lets it go: the script's path to pack, and the step's marks. Going, it lets a held step go.
struct HeldSample {
  plat::testing::ScopedTempFolder temp{"held-sample"};
  std::string script;
  std::string hold;

  explicit HeldSample(const Sample& sample) {
    const fs::path copy = fs::path(temp.path()) / "sample";
    fs::copy(sample.folder, copy, fs::copy_options::recursive);
    hold = (fs::path(temp.path()) / "hold").string();
    script = (copy / "install.xml").string();
    std::string text = readHostFile(script);
    const std::string end = "</QuillGroupInstallation>";
    const size_t at = text.rfind(end);
    EXPECT_NE(at, std::string::npos) << script;
    if (at == std::string::npos) return;
    text.insert(at, "  <AdditionalInstall>\n    <RunProgram Arguments=\"&quot;" + hold +
                        "&quot;\" Wait=\"1\" Asynchronous=\"1\" ProgressUpdate=\"2\">" +
                        plat::toWindowsPath(HOLD_PROGRAM_PATH) +
                        "</RunProgram>\n  </AdditionalInstall>\n");
    writeHostFile(script, text);
  }
  ~HeldSample() { release(); }

  bool holding() const { return fs::exists(hold + ".started"); }
  void release() const { writeHostFile(hold + ".go", ""); }
};

// The packed installer run through the front end, watched.
std::vector<std::string> commandLine(const ProgramMachine& m, const Sample& sample,
                                     FrontEnd frontEnd) {
  std::vector<std::string> argv{m.program, "-gui=0"};
  const std::vector<std::string> args = installArguments(sample, frontEnd);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// How many times a text stands in another.
size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The lines of an output that show something (the blanks that clear the console's status line
// are no line), without their line ends.
std::vector<std::string> shownLines(const std::string& out) {
  std::vector<std::string> shown;
  for (const std::string& line : linesOf(out)) {
    if (line.find_first_not_of(' ') != std::string::npos) shown.push_back(line);
  }
  return shown;
}

// The machine as it was, and no file of a run left in the folder of runs.
void expectMachineAsBefore(const MachineSnapshot& before, const HostToolRun& run) {
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out << run.err;
  EXPECT_EQ(runFilesLeft(), "") << run.out << run.err;
}

// A cell of the table: a sample (its index in everySample()) and a front end.
using Cell = std::tuple<int, FrontEnd>;

class SampleCell : public ::testing::TestWithParam<Cell> {
 protected:
  const Sample& sample() const { return everySample()[std::get<0>(GetParam())]; }
  FrontEnd frontEnd() const { return std::get<1>(GetParam()); }
};

// Every sample on each of the front ends, but the cells `except` names (other tests prove them);
// with `atAPage`, only the samples with a page that waits before the copy step.
std::vector<Cell> cells(const std::vector<FrontEnd>& frontEnds,
                        const std::vector<std::string>& except = {}, bool atAPage = false) {
  std::vector<Cell> table;
  for (int i = 0; i < static_cast<int>(everySample().size()); ++i) {
    const Sample& sample = everySample()[i];
    if (atAPage && !*sample.firstPrompt) continue;
    for (FrontEnd frontEnd : frontEnds) {
      const std::string name = sample.name + frontEndName(frontEnd);
      if (std::find(except.begin(), except.end(), name) == except.end()) {
        table.emplace_back(i, frontEnd);
      }
    }
  }
  return table;
}

std::string cellName(const ::testing::TestParamInfo<Cell>& info) {
  return everySample()[std::get<0>(info.param)].name + frontEndName(std::get<1>(info.param));
}

const std::vector<FrontEnd> kEveryFrontEnd{FrontEnd::Console, FrontEnd::Unattended,
                                           FrontEnd::SavedAnswers};

class InstallerSampleFailedInstallation : public SampleCell {};

TEST_P(InstallerSampleFailedInstallation, SaysWhyOnceAndLeavesNothingOfIt) {
  SampleMachine m(sample(), frontEnd());
  // A file of the user's stands where the install folder must be made.
  ASSERT_TRUE(plat::createDirectory("C:\\Andere Programme"));
  writeHostFile(m.root.hostPath(kChosenFolder), "the user's\n");
  const MachineSnapshot before = machineSnapshot();

  const HostToolRun run =
      m.install(installArguments(sample(), frontEnd()), installInput(sample(), frontEnd()));
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  // Each failure is told once where it happens; the reasons, the first with the system's words,
  // come in one line at the end, before the outcome word (with answers typed, that line is the
  // outcome).
  std::vector<std::string> failures;
  std::vector<std::string> reasons;
  const std::vector<std::string> lines = shownLines(run.out);
  for (const std::string& line : lines) {
    if (line.rfind("FAILED to ", 0) == 0) failures.push_back(line);
    if (line.rfind("ERROR: ", 0) == 0) reasons.push_back(line);
  }
  // (Saved answers run quietly: no file lines, the failed ones among them.)
  EXPECT_EQ(failures.empty(), frontEnd() == FrontEnd::SavedAnswers) << run.out;
  for (const std::string& failure : failures) {
    EXPECT_EQ(std::count(failures.begin(), failures.end(), failure), 1) << failure;
  }
  ASSERT_EQ(reasons.size(), 1u) << run.out;
  EXPECT_EQ(reasons[0].rfind(
                "ERROR: Could not create the folder " + std::string(kChosenFolder) + "\\", 0),
            0u)
      << reasons[0];
  EXPECT_NE(reasons[0].find("\\: The system cannot find the path specified (error 3)"),
            std::string::npos)
      << reasons[0];
  const std::vector<std::string> last(std::find(lines.begin(), lines.end(), reasons[0]),
                                      lines.end());
  std::vector<std::string> outcome{reasons[0]};
  if (frontEnd() != FrontEnd::Console) outcome.push_back(kInstallFailed);
  EXPECT_EQ(last, outcome) << run.out;
  EXPECT_EQ(run.out.find("successful"), std::string::npos) << run.out;
  expectMachineAsBefore(before, run);
}

INSTANTIATE_TEST_SUITE_P(EverySample, InstallerSampleFailedInstallation,
                         ::testing::ValuesIn(cells(kEveryFrontEnd, {"ProductUnattended"})),
                         cellName);

// The sample installed unattended; its registered command run with a folder of the user's where
// one of its files is.
class InstallerSampleFailedUninstallation : public SampleCell {};

TEST_P(InstallerSampleFailedUninstallation, KeepsTheProductUntilTheCauseIsGone) {
  SampleMachine m(sample(), frontEnd());
  const MachineSnapshot before = machineSnapshot();
  const HostToolRun installed =
      m.install(installArguments(sample(), frontEnd()), installInput(sample(), frontEnd()));
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  // The answers a console installation saves beside the installer are the user's: the
  // uninstallation leaves them.
  plat::removeFile("C:\\Setup\\config.xml");
  const std::string file = std::string(kChosenFolder) + "\\" + sample().installedFile;
  const std::string mine = file + "\\mine.txt";
  ASSERT_TRUE(plat::removeFile(file));
  ASSERT_TRUE(plat::createDirectory(file));
  writeHostFile(m.root.hostPath(mine), "the user's\n");

  const HostToolRun failed = m.uninstallAsRegistered(sample().product);
  EXPECT_EQ(failed.exitCode, 255) << failed.out << failed.err;
  EXPECT_EQ(countOf(failed.out, "FAILED to delete " + file + ": Access is denied (error 5)\n"), 1u)
      << failed.out;
  // Why, with the system's reason, before the outcome.
  EXPECT_NE(failed.out.find("\nERROR: Could not delete the file " + file +
                            ": Access is denied (error 5)\n"),
            std::string::npos)
      << failed.out;
  EXPECT_EQ(lastLine(failed.out), kUninstallFailed) << failed.out;
  EXPECT_EQ(failed.out.find("successful"), std::string::npos) << failed.out;
  EXPECT_EQ(m.file(mine), "the user's\n");
  EXPECT_NE(registeredUninstallString(sample().product).find("-uninstall"), std::string::npos)
      << failed.out;

  ASSERT_TRUE(plat::removeFile(mine));
  ASSERT_TRUE(plat::removeDirectory(file));
  const HostToolRun removed = m.uninstallAsRegistered(sample().product);
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  EXPECT_EQ(lastLine(removed.out), kUninstalled) << removed.out;
  expectMachineAsBefore(before, removed);
}

INSTANTIATE_TEST_SUITE_P(EverySample, InstallerSampleFailedUninstallation,
                         ::testing::ValuesIn(cells({FrontEnd::Unattended}, {"ProductUnattended"})),
                         cellName);

class InstallerSampleCancelledInstallation : public SampleCell {};

TEST_P(InstallerSampleCancelledInstallation, LeavesNothingOfIt) {
  if (frontEnd() == FrontEnd::Console && *sample().firstPrompt) {
    // CTRL-C at the first page that waits for the user, before the copy step.
    SampleMachine m(sample(), frontEnd());
    const MachineSnapshot before = machineSnapshot();
    ProgramUnderWay program(commandLine(m, sample(), frontEnd()));
    ASSERT_TRUE(program.waitForOutput(sample().firstPrompt)) << program.out() << program.err();
    ASSERT_TRUE(program.signal(SIGINT));
    // Taken up at the page (before the test's end of the input could end the run).
    EXPECT_TRUE(program.waitForOutput(kCtrlC)) << program.out();
    const HostToolRun run = program.finish();
    EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
    EXPECT_EQ(countOf(run.out, kCtrlC), 1u) << run.out;
    EXPECT_EQ(run.out.find("The input has ended"), std::string::npos) << run.out;
    EXPECT_EQ(lastLine(run.out), kCancelled) << run.out;
    expectMachineAsBefore(before, run);
    return;
  }
  // The end of the session while the copy step runs: the installation is reverted without a
  // question.
  HeldSample held(sample());
  SampleMachine m(sample(), frontEnd(), held.script);
  const MachineSnapshot before = machineSnapshot();
  ProgramUnderWay program(commandLine(m, sample(), frontEnd()));
  ASSERT_TRUE(program.waitUntil([&] { return held.holding(); })) << program.out() << program.err();
  ASSERT_TRUE(plat::exists(std::string(kChosenFolder) + "\\" + sample().installedFile))
      << "the copy step is under way: the files are in place";
  ASSERT_TRUE(program.signal(SIGTERM));
  // Taken up while the step still runs.
  EXPECT_TRUE(program.waitForOutput(kSessionEnd)) << program.out();
  held.release();
  const HostToolRun run = program.finish();
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  EXPECT_EQ(countOf(run.out, kSessionEnd), 1u) << run.out;
  EXPECT_EQ(run.out.find("[CTRL-C]"), std::string::npos) << run.out;
  EXPECT_EQ(lastLine(run.out), kReverted) << run.out;
  EXPECT_EQ(run.out.find("successful"), std::string::npos) << run.out;
  expectMachineAsBefore(before, run);
}

INSTANTIATE_TEST_SUITE_P(EverySample, InstallerSampleCancelledInstallation,
                         ::testing::ValuesIn(cells(kEveryFrontEnd)), cellName);

// The input ends at the first page that waits for the user, before the copy step.
class InstallerSampleInputEnded : public SampleCell {};

TEST_P(InstallerSampleInputEnded, CancelsTheInstallationAndLeavesNothingOfIt) {
  SampleMachine m(sample(), frontEnd());
  const MachineSnapshot before = machineSnapshot();
  const HostToolRun run = m.install(installArguments(sample(), frontEnd()), "");
  EXPECT_NE(run.out.find(sample().firstPrompt), std::string::npos) << run.out;
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  EXPECT_EQ(countOf(run.out, kInputEnded), 1u) << run.out;
  EXPECT_EQ(lastLine(run.out), kCancelled) << run.out;
  expectMachineAsBefore(before, run);
}

INSTANTIATE_TEST_SUITE_P(EverySample, InstallerSampleInputEnded,
                         ::testing::ValuesIn(cells({FrontEnd::Console}, {"ConsoleOnTheConsole"},
                                                   true)),
                         cellName);

}  // namespace
