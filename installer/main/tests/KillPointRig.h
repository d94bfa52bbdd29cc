// The rig of the kill-point and full-disk tests: the installer program run in a machine root named
// for that run (never the test's own), with the change counter of the platform layer
// (plat/ChangePoints.h) and a kill at a change; machine roots copied from a template; and the state
// of a machine root as a user would check it: every file's bytes, every folder, the registry's four
// roots (which hold the environment and the uninstall entries), the firewall's store.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace killpoints {

// The sample products the tests install; Upgrade is a test product of two versions (fixtures
// upgrade/v1 and v2) whose every file is marked BackupExisting, version 2 installed over version 1.
enum class Sample { Product, Desktop, Upgrade };

struct SampleFacts {
  std::string folder;   // host path of the sample
  std::string app;      // the product's full name
  std::string log;      // its action log's place
  std::string earlier;  // host path of the earlier version a test installs first, or ""
};

SampleFacts factsOf(Sample sample);

// Packs the sample into an installer program at `setup` (a host path); fails the test on error.
// With `earlier`, its earlier version (SampleFacts::earlier) instead.
void packSample(Sample sample, const std::string& setup, bool earlier = false);

// Prepares the machine root `root` (a host folder) as the machine before the installation: the
// known folders, the sample's registry, and what the user has that the product touches: SketchUp's
// loader of the user's own (replaced and saved by the product); existing environment values (in the
// sample's registry), an INI file of the user's and another program's firewall rule (the desktop
// tools change or add to them).
void prepareMachine(const std::string& root, Sample sample);

// Host path of a Windows path of drive C in a machine root.
std::string inRoot(const std::string& root, const std::string& windowsPath);

std::string readHostFile(const std::string& path);

struct ProgramRun {
  int exitCode = -1;  // 128 + signal when a signal ended it (137: killed)
  std::string output;
};

// Runs a host program with the machine root `root` and waits for it (and for every program it
// started that keeps its output open). With a change log the platform layer counts the program's
// changes there (and those of the programs it starts); with killAt > 0 the program that makes that
// change is killed right after it. Leak detection is off in these runs: the other tests look for
// leaks, and these run the same program hundreds of times.
// The sanitizer options of the program runs: this test's, with leak detection off.
std::string leanSanitizerOptions();

// With a trace folder as well, the change log is a trace of the run's writes and syncs, their
// synced bytes saved in that folder (plat/ChangePoints.h).
ProgramRun runInRoot(const std::string& root, const std::vector<std::string>& argv,
                     const std::string& changeLog = "", long long killAt = 0,
                     const std::string& syncTrace = "");

// The lines of a change log (without their line ends); none when it is missing.
std::vector<std::string> readLines(const std::string& hostPath);

// The installer's folder of runs, which holds the runs' journals and temporary files.
inline constexpr char kRunsFolder[] = "C:\\ProgramData\\QuillGroup\\installer-runs";

// The action log a stopped installation left in the machine root `root` for the user to
// uninstall: its temporary log (a "tninstall*.tmp" whose first line, whole, is `firstLine`, the
// product's action log's) or, once it was placed, the product's own log; "" when there is none the
// user could name.
std::string leftActionLog(const std::string& root, const std::string& firstLine,
                          const std::string& productLog);

// The last `count` lines of a program's output that hold anything, each on a line of its own.
std::string lastLines(const std::string& text, size_t count = 6);

// Replaces the host folder `to` by a copy of `from`, modes and times kept, its files and folders
// made in the order of their birth times.
void copyFolder(const std::string& from, const std::string& to);

// The state of a machine root: relative path ('/' separators) -> "folder", or the file's bytes
// (a digest for large files), and "registry <root>" -> that root exported as .reg text. Left out:
// the registry's own files (read through the export instead), the machine-wide clean-up log and
// the broadcast log, which keep growing across installations by design, the installer's folder of
// runs itself (made at the first run and kept; what it holds is part of the state), and the
// private copy of a
// running uninstaller (a "tarnuninst-*" folder holding only a copy of `setupProgram`), which cannot
// remove itself while it runs.
using MachineState = std::map<std::string, std::string>;
MachineState takeMachineState(const std::string& root, const std::string& setupProgram);

// The first differences between an expected and an actual state, one line each (at most
// maxLines); "" when they are equal.
std::string stateDifference(const MachineState& expected, const MachineState& actual,
                            size_t maxLines = 4);

// Runs `work` with the machine root of this process set to `root` (for the platform layer's own
// calls of the test: registry imports, firewall rules, known folders), then forgets what the
// process read of that machine.
template <typename Work>
void withMachineRoot(const std::string& root, Work work);

void setProcessMachineRoot(const std::string& root);
void leaveProcessMachineRoot(const std::string& root);

template <typename Work>
void withMachineRoot(const std::string& root, Work work) {
  setProcessMachineRoot(root);
  work();
  leaveProcessMachineRoot(root);
}

}  // namespace killpoints
