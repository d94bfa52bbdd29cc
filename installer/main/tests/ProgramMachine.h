// The installer program run as a user runs it, for the program tests: a machine root of its own
// with an installer packed from a sample by the packing tool, runs of it (standard input given,
// output collected, optionally from a working folder of the test's), and the machine as the tests
// compare it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

std::string readHostFile(const std::string& path);
void writeHostFile(const std::string& path, const std::string& bytes);

// The last line of a program's output that shows something (without its line end; the blanks
// that clear the console's status line are no line); empty when there is none.
std::string lastLine(const std::string& out);

// The lines of a text, without their line ends (CR LF or LF).
std::vector<std::string> linesOf(const std::string& text);

// An action log (its bytes) as an installation wrote it before registrations kept its digest:
// format 2, no BACKUPDIGEST record, its end record's digest that of its lines without the
// variables block.
std::string asLogOfFormatTwo(const std::string& log);

// A machine with a sample packed into an installer at C:\Setup\installer.
struct ProgramMachine {
  plat::testing::ScopedMachineRoot root;
  std::string program;  // host path of the packed installer

  explicit ProgramMachine(const std::string& sampleScript);

  // Runs the packed installer with the arguments; workingFolder (a host path; empty: the test's)
  // is its current folder.
  plat::testing::HostToolRun run(std::vector<std::string> args, const std::string& input = "",
                                 const std::string& workingFolder = "");
  // An installation on the console: "-gui=0" and the arguments.
  plat::testing::HostToolRun install(const std::vector<std::string>& more,
                                     const std::string& input = "");
  // Runs the uninstall command a product registered, on the console ("-gui=0" and the arguments
  // added), as a package manager would: the program it names, as it names it. A run that did not
  // start when the product is not registered or its program cannot be started.
  plat::testing::HostToolRun uninstallAsRegistered(const std::string& product,
                                                   const std::vector<std::string>& more = {});
  // The bytes of a file of the machine.
  std::string file(const std::string& windowsPath) const;
  // Whether a file of the machine holds exactly the bytes of a host file.
  ::testing::AssertionResult holds(const std::string& windowsPath, const std::string& source) const;
  // The debug log of the last run (there is one per run), and its Windows path.
  std::string lastDebugLog() const;
  std::string lastDebugLogPath() const;
};

// The "UninstallString" of a product's uninstall registration; empty when there is none.
std::string registeredUninstallString(const std::string& product);
// Removes a product's uninstall registration; true when it was there.
bool removeRegistration(const std::string& product);
// Removes one value of a product's uninstall registration; true when it was there.
bool removeRegistrationValue(const std::string& product, const std::string& value);

// The files runs left in the folder of runs (C:\ProgramData\QuillGroup\installer-runs: journals,
// their temporary files, journals set aside), their names one a line; empty when none. (The
// machine's snapshot passes over the folder: it holds the clean-up log too.)
std::string runFilesLeft();

// The machine root as the tests compare it: every folder and file (with its bytes) but the
// registry's own files, the user's temporary folder (debug logs), the folder of the installs
// clean-up log (which every installation adds to, by design) and the record of environment
// broadcasts (each change of the environment adds a line), plus the four registry roots as
// exported text.
using MachineSnapshot = std::map<std::string, std::string>;
MachineSnapshot machineSnapshot();
// What differs, one line each ("gone: ", "changed: ", "new: " and the name); empty when nothing.
std::string snapshotDifference(const MachineSnapshot& before, const MachineSnapshot& after);

// SketchUp as the product sample finds it (its registry entry and its plugins folder), the plugins
// folder holding the user's own loader with these bytes at `loader`.
void prepareSketchUpWithUsersLoader(ProgramMachine& m, const char* loader, const char* bytes);
