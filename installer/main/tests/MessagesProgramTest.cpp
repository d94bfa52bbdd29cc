// What the installer program tells on the console says what happened, once: a file named deleted
// is gone, "Left" names only what the run leaves, a step's line is no outcome (the outcome line
// comes last and is the real one), a committed run's leftovers are warnings, a product already
// removed is said to be so, and a file the program cannot open is named with the system's reason.
// One table of program runs as a user makes them, each case in a machine root of its own and the
// machine looked at afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ProductSampleRun.h"
#include "ProgramMachine.h"
#include "SampleTable.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"

namespace {

using namespace ProductSampleRun;
using plat::testing::HostToolRun;

const std::string kProduct = std::string(PRODUCT_SAMPLE) + "/install.xml";
const std::string kConsole = std::string(CONSOLE_SAMPLE) + "/install.xml";
const std::string kDesktop = std::string(DESKTOP_SAMPLE) + "/install.xml";
const char kWebLink[] = "C:\\Users\\Public\\Desktop\\Tarn on the web.url";
const char kLoader[] = "C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins\\tarn_loader.rb";
const char kUsersLoader[] = "# the user's own loader\n";
const char kUninstallKey[] = "write HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::vector<std::string> outputLines(const std::string& out) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The product sample with SketchUp's plugins folder holding the user's own loader, installed.
void installProductOverUsersLoader(ProgramMachine& m) {
  prepareSketchUpWithUsersLoader(m, kLoader, kUsersLoader);
  const HostToolRun installed = m.install({"-auto"});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
}

struct Case {
  const char* name;
  std::string script;
  // Prepares the machine with the runs before the one looked at, and makes that run.
  std::function<HostToolRun(ProgramMachine&)> run;
  int exitCode;
  std::string last;                  // the run's last line
  std::vector<std::string> lines;    // whole lines the output holds, in this order
  std::vector<std::string> nowhere;  // texts the output holds nowhere
  bool deletedStayGone;              // every "Delete <path>" names a path gone afterwards
  std::function<void(ProgramMachine&)> machine;  // the machine afterwards
};

// Saved answers at C:\answers.xml (content null: no file) that are no saved answers: nothing is
// installed, and the last line says what is wrong with the file.
Case savedAnswersCase(const char* name, const char* content, const std::string& fault) {
  return {name,
          kProduct,
          [content](ProgramMachine& m) {
            if (content) writeHostFile(m.root.hostPath("C:\\answers.xml"), content);
            return m.install({"-configFile=C:\\answers.xml"});
          },
          255,
          "ERROR: The configuration file \"C:\\answers.xml\" " + fault +
              "; Parsing XML Default values (This may indicate wrong configuration file format)",
          {},
          {"not complete", "successful"},
          true,
          [](ProgramMachine&) { EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")); }};
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"AnUninstallationNamesEachFileItDeletedOnceAndOnlyThose",
       kProduct,
       [](ProgramMachine& m) {
         EXPECT_EQ(m.install({"-auto"}).exitCode, 0);
         return m.uninstallAsRegistered(kName);
       },
       0,
       kUninstalled,
       {"Delete C:\\Program Files\\Tarn\\uninstall\\install.log", "Remove C:\\Program Files\\Tarn"},
       {"Delete:", "uninstall/", "Left ", "FAILED", "summary"},
       true,
       [](ProgramMachine&) { EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")); }},

      {"ARefusedRegistrationIsRevertedAndItsOutcomeComesLast",
       kProduct,
       [](ProgramMachine& m) {
         EXPECT_TRUE(plat::setRegistryDeniedKeys({kUninstallKey}));
         const HostToolRun run = m.install({"-auto"});
         EXPECT_TRUE(plat::setRegistryDeniedKeys({}));
         return run;
       },
       255,
       kInstallFailed,
       {"Reverting the installation", "The installation was reverted.",
        "ERROR: The product could not be registered for its uninstallation: the registry refused "
        "the key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
        "Tarn for SketchUp: Access is denied (error 5)"},
       {"successful", "Delete:"},
       true,
       [](ProgramMachine&) {
         EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn"));
         EXPECT_EQ(registeredUninstallString(kName), "");
       }},

      {"TheRegisteredUninstallationRunAgainSaysTheProductIsNotInstalled",
       kProduct,
       [](ProgramMachine& m) {
         EXPECT_EQ(m.install({"-auto"}).exitCode, 0);
         const std::string command = registeredUninstallString(kName);
         EXPECT_EQ(m.uninstallAsRegistered(kName).exitCode, 0);
         // The command the control panel showed, run once more.
         std::vector<std::string> args = plat::splitCommandLine(command);
         args.erase(args.begin());
         args.push_back("-gui=0");
         return m.run(args);
       },
       0,
       "Tarn for SketchUp is not installed: there is nothing to uninstall",
       {},
       {"successful", "ERROR", "Uninstalling", "Could not open"},
       true,
       [](ProgramMachine&) {
         EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn"));
         EXPECT_EQ(registeredUninstallString(kName), "");
       }},

      {"AUsersFileGivenBackByAnEarlierRunIsNotLeft",
       kProduct,
       [](ProgramMachine& m) {
         installProductOverUsersLoader(m);
         // The first uninstallation gives the user's loader back and fails on a folder of the
         // user's where the product's readme was; the second finishes it.
         const char kReadme[] = "C:\\Program Files\\Tarn\\docs\\readme.txt";
         EXPECT_TRUE(plat::removeFile(kReadme));
         EXPECT_TRUE(plat::createDirectory(kReadme));
         writeHostFile(m.root.hostPath(std::string(kReadme) + "\\mine.txt"), "the user's\n");
         const HostToolRun first = m.uninstallAsRegistered(kName);
         EXPECT_EQ(first.exitCode, 255) << first.out;
         EXPECT_NE(first.out.find(std::string("\nRestore ") + kLoader + "\n"), std::string::npos)
             << first.out;
         EXPECT_EQ(m.file(kLoader), kUsersLoader);
         EXPECT_TRUE(plat::removeFile(std::string(kReadme) + "\\mine.txt"));
         EXPECT_TRUE(plat::removeDirectory(kReadme));
         return m.uninstallAsRegistered(kName);
       },
       0,
       kUninstalled,
       {},
       {"Left ", "tarn_loader.rb", "FAILED"},
       true,
       [](ProgramMachine& m) {
         EXPECT_EQ(m.file(kLoader), kUsersLoader);
         EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn"));
       }},

      {"ACommittedRunTellsTheFailedRemovalOfTheOldVersionAsWarnings",
       kConsole,
       [](ProgramMachine& m) {
         EXPECT_EQ(plat::importRegistryText(
                       "Windows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                       "Uninstall\\Tarn for SketchUp]\r\n"
                       "\"UninstallString\"=\"\\\"C:\\\\Old\\\\setup.exe\\\"\"\r\n"),
                   0u);
         return m.install({"-auto", "-VARIABLE_ACCEPTED=1"});
       },
       0,
       kInstalled,
       {"WARNING: The earlier installation could not be removed completely: The registration of "
        "\"Tarn for SketchUp\" names no action log to uninstall it from"},
       {"summary", "ERROR"},
       false,
       [](ProgramMachine&) {
         EXPECT_TRUE(plat::exists("C:\\Program Files\\Tarn\\docs\\licence.rtf"));
         EXPECT_NE(registeredUninstallString(kName).find("-uninstall"), std::string::npos);
       }},

      // The user deleted the product's folder, its action log with it: the warning says the log is
      // gone, not that it was changed.
      {"AnEarlierVersionWhoseLogIsGoneIsToldSo",
       kProduct,
       [](ProgramMachine& m) {
         EXPECT_EQ(m.install({"-auto"}).exitCode, 0);
         std::filesystem::remove_all(m.root.hostPath("C:\\Program Files\\Tarn"));
         return m.install({"-auto"});
       },
       0,
       kInstalled,
       {"WARNING: The earlier installation could not be removed completely: The action log "
        "C:\\Program Files\\Tarn\\uninstall\\install.log of Tarn for SketchUp is not there any "
        "more; nothing was uninstalled and the product stays registered"},
       {"changed or replaced"},
       false,
       [](ProgramMachine&) {
         EXPECT_TRUE(plat::exists("C:\\Program Files\\Tarn\\docs\\readme.txt"));
         EXPECT_NE(registeredUninstallString(kName).find("-uninstall"), std::string::npos);
       }},

      {"AnInstallationOverItselfSaysItReplacesTheEarlierVersion",
       kProduct,
       [](ProgramMachine& m) {
         EXPECT_EQ(m.install({"-auto"}).exitCode, 0);
         return m.install({"-auto"});
       },
       0,
       kInstalled,
       {"Replacing the earlier version of Tarn for SketchUp",
        "The earlier installation was removed.", "Keep C:\\Program Files\\Tarn\\docs\\readme.txt",
        "The files were installed."},
       // A file the new version writes with the bytes it holds is kept: neither deleted nor
       // created; and the removal is no uninstallation of its own.
       {"The recorded changes were undone.", "Create C:\\Program Files\\Tarn\\docs\\readme.txt",
        "Delete C:\\Program Files\\Tarn\\docs\\readme.txt"},
       false,
       [](ProgramMachine&) {
         EXPECT_NE(registeredUninstallString(kName).find("-uninstall"), std::string::npos);
       }},

      // The desktop sample installed over itself (its earlier installation carried forward), its
      // host program's folder gone meanwhile: the run is reverted.
      {"ARevertedInstallationOverItselfListsNoFileOfTheRunsOwn",
       kDesktop,
       [](ProgramMachine& m) {
         prepareDesktop(m);
         EXPECT_EQ(m.install({"-auto"}).exitCode, 0);
         EXPECT_TRUE(plat::removeFile("C:\\Host App\\host.ini"));
         EXPECT_TRUE(plat::removeDirectory("C:\\Host App"));
         return m.install({"-auto"});
       },
       255,
       kInstallFailed,
       {"Reverting the installation", "The installation was reverted."},
       // The run's own temporary log and backup file are no files of the product.
       {"installer-runs", "tninstall-run-"},
       true,
       [](ProgramMachine&) {
         EXPECT_NE(registeredUninstallString("Tarn Desktop Tools").find("-uninstall"),
                   std::string::npos);
       }},

      {"AShortcutThatFailsIsToldWithWhyAndItsReasonStandsUnderWhatFailed",
       kDesktop,
       [](ProgramMachine& m) {
         prepareDesktop(m);
         // A folder of the user's stands where the Internet shortcut goes.
         EXPECT_TRUE(plat::createDirectory(kWebLink));
         return m.install({"-auto"});
       },
       255,
       kInstallFailed,
       {std::string("FAILED to back up ") + kWebLink + ": a folder stands there",
        "Tarn Desktop Tools could not be installed: its changes were taken back. What failed:",
        std::string("Could not back up the shortcut ") + kWebLink + ": a folder stands there",
        std::string("ERROR: Could not back up the shortcut ") + kWebLink +
            ": a folder stands there"},
       {"successful"},
       true,
       [](ProgramMachine&) {
         EXPECT_TRUE(plat::isDirectory(kWebLink));
         EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn Desktop"));
       }},

      // The desktop sample on a fresh machine: its host program is not there, and it installs
      // without the host's INI keys.
      {"TheDesktopSampleInstallsOnAFreshMachine",
       kDesktop,
       [](ProgramMachine& m) { return m.install({"-auto"}); },
       0,
       kInstalled,
       {"Firewall: Added port 5000"},
       {"host.ini", "FAILED"},
       true,
       [](ProgramMachine&) { EXPECT_FALSE(plat::exists("C:\\Host App")); }},

      // Its host program registered, its INI file gone: the line names the file it needs.
      {"TheDesktopSampleNamesTheIniFileItNeeds",
       kDesktop,
       [](ProgramMachine& m) {
         prepareDesktop(m);
         EXPECT_TRUE(plat::removeFile("C:\\Host App\\host.ini"));
         EXPECT_TRUE(plat::removeDirectory("C:\\Host App"));
         return m.install({"-auto"});
       },
       255,
       kInstallFailed,
       {"FAILED to create [General]/TarnViewer in C:\\Host App\\host.ini: The system cannot find "
        "the path specified (error 3)",
        "Could not create the key [General]/TarnViewer in C:\\Host App\\host.ini: The system "
        "cannot find the path specified (error 3)"},
       {"successful"},
       true,
       [](ProgramMachine&) { EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn Desktop")); }},

      {"AFailedCopyTellsEachFailureOnceAndItsOutcomeLast",
       kProduct,
       [](ProgramMachine& m) {
         // A file of the user's stands where the product's folder goes.
         writeHostFile(m.root.hostPath("C:\\Program Files\\Tarn"), "the user's\n");
         return m.install({"-auto"});
       },
       255,
       kInstallFailed,
       {"FAILED to create C:\\Program Files\\Tarn\\bin\\: The system cannot find the path "
        "specified (error 3)",
        "There were errors during the installation.", "The installation was reverted.",
        "Tarn for SketchUp could not be installed: its changes were taken back. What failed:"},
       {"Encountered errors", "summary", "successful"},
       true,
       [](ProgramMachine& m) {
         EXPECT_EQ(m.file("C:\\Program Files\\Tarn"), "the user's\n");
         EXPECT_EQ(registeredUninstallString(kName), "");
       }},

      {"IgnoredErrorsAreToldBeforeTheFinishPageAndTheOutcomeIsAFailure",
       kProduct,
       [](ProgramMachine& m) {
         EXPECT_TRUE(plat::createDirectory("C:\\Program Files\\Tarn"));
         writeHostFile(m.root.hostPath("C:\\Program Files\\Tarn\\docs"), "the user's\n");
         return m.install({"-auto", "-ignoreErrors=1"});
       },
       255,
       kInstallFailed,
       {"FAILED to create C:\\Program Files\\Tarn\\docs\\readme.txt: The system cannot find "
        "the path specified (error 3)",
        "There were errors during the installation.",
        "ERROR: Could not create the file C:\\Program Files\\Tarn\\docs\\licence.txt: The "
        "system cannot find the path specified (error 3); Could not create the file C:\\Program "
        "Files\\Tarn\\docs\\readme.txt: The system cannot find the path specified (error 3). "
        "Tarn for SketchUp stays installed and registered without what failed",
        "Tarn for SketchUp is ready."},
       {"Encountered errors", "summary", "successful", "Reverting"},
       true,
       [](ProgramMachine& m) {
         // What could be installed is, and registered; the user's file stays.
         EXPECT_EQ(m.file("C:\\Program Files\\Tarn\\docs"), "the user's\n");
         EXPECT_TRUE(plat::exists("C:\\Program Files\\Tarn\\bin\\TarnRender.dll"));
         EXPECT_NE(registeredUninstallString(kName).find("-uninstall"), std::string::npos);
       }},

      savedAnswersCase("SavedAnswersThatAreNotThereAreNamedWithTheSystemsReason", nullptr,
                       "cannot be read: The system cannot find the file specified (error 2)"),
      savedAnswersCase("SavedAnswersThatAreNotXmlAreSaidToBeNone", "answers: yes\n",
                       "holds no saved answers: it is not XML"),
      savedAnswersCase("AnXmlFileWithoutDefValuesIsSaidToHoldNoSavedAnswers",
                       "<?xml version=\"1.0\"?>\n<Other><Value/></Other>\n",
                       "holds no saved answers: it has no DefValues element"),

      {"APayloadFileThatIsNotThereIsNamedWithTheSystemsReason",
       kProduct,
       [](ProgramMachine& m) {
         return m.install({"-auto", "-bin=C:\\Setup\\payload.bin"});
       },
       255,
       "ERROR: The payload file C:\\Setup\\payload.bin cannot be opened: The system cannot find "
       "the file specified (error 2)",
       {},
       {"failed to initialize", "successful"},
       true,
       [](ProgramMachine&) { EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")); }},

      {"AnActionLogThatIsNotThereIsNamedWithTheSystemsReason",
       kProduct,
       [](ProgramMachine& m) {
         return m.run({"-gui=0", "-uninstallFile=C:\\Program Files\\Tarn\\uninstall\\install.log"});
       },
       255,
       "ERROR: Could not open the action log (C:\\Program Files\\Tarn\\uninstall\\install.log): "
       "The system cannot find the path specified (error 3)",
       {},
       {"successful"},
       true,
       [](ProgramMachine&) {}},

      {"ALastFileThatStaysIsToldAsAFailureBeforeTheOutcome",
       kProduct,
       [](ProgramMachine& m) {
         EXPECT_EQ(m.install({"-auto"}).exitCode, 0);
         // The uninstallation cannot delete the action log it kept for its end (read-only).
         EXPECT_EQ(::chmod(m.root.hostPath(kLog).c_str(), 0444), 0);
         return m.uninstallAsRegistered(kName);
       },
       255,
       kUninstallFailed,
       {std::string("FAILED to delete ") + kLog + ": Access is denied (error 5)",
        "Left C:\\Program Files\\Tarn\\uninstall",
        std::string("ERROR: Could not delete the file ") + kLog +
            ": Access is denied (error 5); The uninstallation could not remove all of its last "
            "files; the next run of the installer removes them"},
       {"successful"},
       true,
       [](ProgramMachine& m) {
         EXPECT_EQ(registeredUninstallString(kName), "");
         EXPECT_TRUE(plat::exists(kLog));
         // Once it may be deleted, the next run of the installer removes it and its folders.
         EXPECT_EQ(::chmod(m.root.hostPath(kLog).c_str(), 0644), 0);
         const HostToolRun next = m.uninstallAsRegistered(kName);
         EXPECT_FALSE(next.started);
         const HostToolRun again = m.run({"-gui=0", std::string("-uninstallFile=") + kLog,
                                          std::string("-uninstallApp=") + kName});
         EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
         EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")) << again.out;
       }},
  };
  return table;
}

class InstallerMessages : public ::testing::TestWithParam<size_t> {};

TEST_P(InstallerMessages, SayWhatHappenedOnce) {
  const Case& c = cases()[GetParam()];
  ProgramMachine m(c.script);
  const HostToolRun run = c.run(m);
  ASSERT_TRUE(run.started);
  const std::string shown = run.out + run.err;
  EXPECT_EQ(run.exitCode, c.exitCode) << shown;
  EXPECT_EQ(lastLine(run.out), c.last) << shown;
  const std::vector<std::string> lines = outputLines(run.out);
  auto from = lines.begin();
  for (const std::string& line : c.lines) {
    const auto at = std::find(from, lines.end(), line);
    EXPECT_NE(at, lines.end()) << "missing or out of order: " << line << "\n---\n" << shown;
    if (at != lines.end()) from = at + 1;
  }
  // A failure, an error or a warning is told once.
  std::set<std::string> told;
  for (const std::string& line : lines) {
    if (line.compare(0, 6, "FAILED") != 0 && line.compare(0, 5, "ERROR") != 0 &&
        line.compare(0, 7, "WARNING") != 0) {
      continue;
    }
    EXPECT_TRUE(told.insert(line).second) << "told twice: " << line << "\n---\n" << shown;
  }
  for (const std::string& text : c.nowhere) {
    EXPECT_EQ(shown.find(text), std::string::npos) << text << "\n---\n" << shown;
  }
  // A path is named deleted once, and only when it is gone.
  std::set<std::string> deleted;
  for (const std::string& line : lines) {
    if (line.compare(0, 7, "Delete ") != 0) continue;
    const std::string path = line.substr(7);
    EXPECT_TRUE(deleted.insert(path).second) << "named twice: " << path << "\n---\n" << shown;
    if (c.deletedStayGone) {
      EXPECT_FALSE(plat::exists(path)) << path << "\n---\n" << shown;
    }
  }
  c.machine(m);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallerMessages, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(cases()[info.param].name);
                         });

}  // namespace
