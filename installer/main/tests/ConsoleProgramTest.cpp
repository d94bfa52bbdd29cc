// The installer program on the console, as a user runs it with standard input and output redirected
// (no terminal: no paging), each test in a machine root of its own with an installer of its own,
// packed by the packing tool (a console installation saves its answers beside the program). The
// product is the console sample (samples/console): a licence in RTF, notes in markup and every kind
// of field.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/FileOps.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const std::string kSample = CONSOLE_SAMPLE;

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A machine with the console sample packed into an installer at C:\Setup\installer.
struct ConsoleMachine {
  plat::testing::ScopedMachineRoot root;
  std::string program;

  ConsoleMachine() {
    plat::createDirectory("C:\\Setup");
    program = root.hostPath("C:\\Setup\\installer");
    const plat::testing::HostToolRun packed =
        plat::testing::runHostTool({PACK_TOOL_PATH, "--installer=" + std::string(INSTALLER_PATH),
                                    "--out=" + program, kSample + "/install.xml"});
    EXPECT_EQ(packed.exitCode, 0) << packed.out << packed.err;
  }

  plat::testing::HostToolRun run(std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), program);
    return plat::testing::runHostTool(args, input, 120000);
  }
  plat::testing::HostToolRun install(const std::vector<std::string>& more,
                                     const std::string& input) {
    std::vector<std::string> args{"-gui=0"};
    args.insert(args.end(), more.begin(), more.end());
    return run(args, input);
  }
  std::string file(const std::string& windowsPath) {
    return readHostFile(root.hostPath(windowsPath));
  }
  // The debug log of the last run (there is one per run).
  std::string lastDebugLog() {
    std::vector<plat::DirEntry> entries;
    plat::listDirectory(plat::tempFolder(), "installer_debug_*.log", entries);
    std::string newest;
    for (const auto& e : entries) newest = std::max(newest, e.name);
    return newest.empty() ? "" : file(plat::tempFolder() + "\\" + newest);
  }
};

// Enter at the licence, accept, Enter at the notes, the default folder, the second edition, no
// examples, a name and a key.
const std::string kAnswers = "\nyes\n\n\n2\nno\nAda\ns3cret-key\n";

TEST(ConsoleProgram, AnInteractiveInstallationShowsEveryPageAndSavesItsAnswers) {
  ConsoleMachine m;
  const plat::testing::HostToolRun run = m.install({}, kAnswers);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string& out = run.out;
  for (const char* expected : {
           "* Quill Group installer       *\n",
           "Welcome to the installation of Tarn for SketchUp 3.1.07.\n",
           "Press Enter to continue...Tarn for SketchUp \xE2\x80\x94 Licence Agreement\n",
           "5. Donn\xC3\xA9"
           "es personnelles / Datenschutz\n",
           "Do you accept the licence agreement? ([no] or yes): ",
           "Before you install\n\n\n",
           "1. copies the renderer and its extension into the folder you choose;\n",
           "Install into [C:\\Program Files\\Tarn]:",
           "Edition\n  1) Full (renderer and extension)\n  2) Viewer (viewing only)\n"
           "  3) Trial (30 days)\nEnter your choice [1-3, default is 1]: ",
           "Install the example scenes? (no or [yes]): ",
           "Your name:Licence key:\n",
           "Tarn for SketchUp is ready.\n",
       }) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n---\n" << out;
  }
  // Standard output is no terminal: the texts come whole, without page breaks.
  EXPECT_EQ(out.find("Press ENTER for the next page"), std::string::npos);
  // The key is never shown, nor saved.
  EXPECT_EQ(out.find("s3cret-key"), std::string::npos);
  const std::string config = m.file("C:\\Setup\\config.xml");
  for (const char* value :
       {"<Value Name=\"INSTALLDIR\" DataType=\"literal\">C:\\Program Files\\Tarn",
        "<Value Name=\"EDITION\" DataType=\"literal\">1</Value>",
        "<Value Name=\"EXAMPLES\" DataType=\"literal\">0</Value>",
        "<Value Name=\"USERNAME\" DataType=\"literal\">Ada</Value>"}) {
    EXPECT_NE(config.find(value), std::string::npos) << value << "\n---\n" << config;
  }
  EXPECT_EQ(config.find("s3cret-key"), std::string::npos) << config;
}

TEST(ConsoleProgram, SavedAnswersReplayUnattended) {
  ConsoleMachine m;
  ASSERT_EQ(m.install({}, kAnswers).exitCode, 0);
  ASSERT_TRUE(plat::copyFile("C:\\Setup\\config.xml", "C:\\answers.xml"));

  const plat::testing::HostToolRun replay =
      m.install({"-configFile=C:\\answers.xml", "-debug=2"}, "");
  EXPECT_EQ(replay.exitCode, 0) << replay.out;
  // Saved answers run quietly: after the debug log's name only the provider's last word.
  const std::string last = "\nAutomatic installation was successful!\n";
  ASSERT_GE(replay.out.size(), last.size());
  EXPECT_EQ(replay.out.substr(replay.out.size() - last.size()), last) << replay.out;
  EXPECT_EQ(replay.out.find("Quill Group"), std::string::npos) << replay.out;
  const std::string log = m.lastDebugLog();
  for (const char* variable :
       {"[EDITION] = \"1\"", "[EXAMPLES] = \"0\"", "[USERNAME] = \"Ada\"", "[ACCEPTED] = \"1\""}) {
    EXPECT_NE(log.find(variable), std::string::npos) << variable << "\n---\n" << log;
  }
}

TEST(ConsoleProgram, AnUnattendedRunNeverWaitsAndTheEndOfInputAbortsAnInteractiveOne) {
  ConsoleMachine m;
  // Unattended, with the defaults: the licence is not accepted on the user's behalf.
  const plat::testing::HostToolRun automatic = m.install({"-auto"}, "");
  EXPECT_EQ(automatic.exitCode, 0) << automatic.out;
  EXPECT_NE(automatic.out.find("The licence agreement was not accepted: nothing was installed.\n"),
            std::string::npos)
      << automatic.out;
  EXPECT_NE(automatic.out.find("Automatic installation was successful!\n"), std::string::npos);

  // Interactive with an input that ends at the licence question: the run is aborted.
  const plat::testing::HostToolRun ended = m.install({}, "\n");
  EXPECT_EQ(ended.exitCode, 255) << ended.out;  // an aborted run fails
  EXPECT_NE(ended.out.find("The input has ended. Aborting installation..."), std::string::npos)
      << ended.out;
  EXPECT_EQ(ended.out.find("Tarn for SketchUp is ready."), std::string::npos);
}

TEST(ConsoleProgram, AnOverLongChoiceIsAskedAgainAndItsRestAnswersNothing) {
  ConsoleMachine m;
  const plat::testing::HostToolRun run =
      m.install({}, "\nyes\n\n\n1111111111111112\n3\n\nAda\nkey\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("Enter your choice [1-3, default is 1]: Please, answer with a number (1 "
                         "to 3)\nEnter your choice [1-3, default is 1]: Install the example"),
            std::string::npos)
      << run.out;
  EXPECT_NE(m.file("C:\\Setup\\config.xml").find("<Value Name=\"EDITION\" DataType=\"literal\">2<"),
            std::string::npos);
}

}  // namespace
