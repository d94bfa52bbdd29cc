// Where the installer program writes: an install folder must be a full path (a drive or a network
// name and a folder) whose names the file system and the run's journal can hold (no TAB, no line
// end, none of < > " | ? *), whatever gave it (the command line, saved answers, a question), or
// nothing is installed and the run says which folder and why; a destination of a network share
// keeps its two backslashes, and one rooted without a drive lands on the current drive, never on
// the host's own file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramMachine.h"
#include "plat/FileOps.h"
#include "plat/testing/ScopedTempFolder.h"

namespace {

const std::string kConsole = std::string(CONSOLE_SAMPLE) + "/install.xml";

// What a host folder holds, every name below it, one a line.
std::string treeOf(const std::string& folder) {
  namespace fs = std::filesystem;
  std::string names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names += fs::relative(entry.path(), folder).generic_string() + "\n";
  }
  return names;
}

TEST(InstallerInstallFolder, AnUnattendedFolderThatIsNotAFullPathFailsTheRunBeforeAnyChange) {
  ProgramMachine m(kConsole);
  // The program runs two folders down in a folder of the test's: a relative folder would land in
  // or beside it.
  plat::testing::ScopedTempFolder outside("install-folder");
  const std::string work = outside.path() + "/a/b/work";
  std::filesystem::create_directories(work);
  const MachineSnapshot before = machineSnapshot();

  const std::string notFull = "is not a full path (such as C:\\Folder)";
  const struct {
    std::string folder;
    std::string shown;  // the folder as the line names it
    std::string fault;
  } cases[] = {
      {"..\\..\\x", "..\\..\\x", notFull},
      {"\\x", "\\x", notFull},
      {"x", "x", notFull},
      {"C:x", "C:x", notFull},
      {"C:\\Program\tFiles\\Tarn", "C:\\Program<TAB>Files\\Tarn",
       "holds a TAB, which a folder name cannot hold"},
      {"C:\\Tarn\nHere\\x", "C:\\Tarn<LF>Here\\x",
       "holds a line feed, which a folder name cannot hold"},
      {"C:\\Tarn?", "C:\\Tarn?", "holds the character '?', which a folder name cannot hold"},
  };
  for (const auto& c : cases) {
    const char* folder = c.folder.c_str();
    for (const bool saved : {false, true}) {
      SCOPED_TRACE(c.shown + (saved ? " from saved answers" : " from the command line"));
      std::vector<std::string> args{"-gui=0", "-debug=1"};
      if (saved) {
        writeHostFile(m.root.hostPath("C:\\Setup\\answers.xml"),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DefValues>\r\n"
                      "<Value Name=\"ACCEPTED\" DataType=\"literal\">1</Value>\r\n"
                      "<Value Name=\"INSTALLDIR\" DataType=\"literal\">" +
                          std::string(folder) + "</Value>\r\n</DefValues>\r\n");
        args.push_back("-configFile=C:\\Setup\\answers.xml");
      } else {
        args.insert(args.end(), {"-auto", "-VARIABLE_ACCEPTED=1",
                                 "-VARIABLE_INSTALLDIR=" + std::string(folder)});
      }
      const plat::testing::HostToolRun run = m.run(args, "", work);
      EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
      EXPECT_EQ(lastLine(run.out), "The automatic installer has encountered an ERROR!") << run.out;
      EXPECT_NE(run.out.find("\nERROR: The folder \"" + c.shown + "\" " + c.fault +
                             " for \"Install into\". The debug log is "),
                std::string::npos)
          << run.out;
      if (saved) plat::removeFile("C:\\Setup\\answers.xml");
      EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
      EXPECT_EQ(treeOf(outside.path()), "a\na/b\na/b/work\n") << run.out;
    }
  }
}

// A folder so long that the product's destinations do not fit in a path: nothing is installed, and
// the user learns why (the debug log alone knew it).
TEST(InstallerInstallFolder, AFolderTooLongForItsDestinationsFailsAndSaysWhy) {
  ProgramMachine m(kConsole);
  const MachineSnapshot before = machineSnapshot();
  const std::string folder = "C:\\" + std::string(1556, 'a');  // a path buffer full
  const plat::testing::HostToolRun run =
      m.install({"-auto", "-VARIABLE_ACCEPTED=1", "-VARIABLE_INSTALLDIR=" + folder});
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  EXPECT_EQ(lastLine(run.out), "The automatic installer has encountered an ERROR!") << run.out;
  EXPECT_NE(run.out.find("\nERROR: The destination [INSTALLDIR]\\uninstall is longer than a path "
                         "may be (1559 bytes); The destination [INSTALLDIR]\\docs is longer than a "
                         "path may be (1559 bytes); "),
            std::string::npos)
      << run.out;
  // Nothing at all: not even the answers, which only an installation that succeeded saves.
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
}

// At the question, a folder that is not a full path, or one that holds a TAB, is refused with a
// line that names it and why, and asked again; the next answer is installed into.
TEST(InstallerInstallFolder, AnInteractiveFolderThatIsNotAFullPathIsAskedAgain) {
  ProgramMachine m(kConsole);
  const plat::testing::HostToolRun run =
      m.install({}, "\nyes\n\n..\\Tarn\nC:\\Tarn\tThere\nC:\\Tarn Here\n2\nno\nAda\nkey\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Install into [C:\\Program Files\\Tarn]:ERROR: The folder \"..\\Tarn\" is "
                         "not a full path (such as C:\\Folder): please enter another.\nInstall "
                         "into [C:\\Program Files\\Tarn]:ERROR: The folder \"C:\\Tarn<TAB>There\" "
                         "holds a TAB, which a folder name cannot hold: please enter another.\n"
                         "Install into [C:\\Program Files\\Tarn]:"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(m.holds("C:\\Tarn Here\\docs\\notes.md", std::string(CONSOLE_SAMPLE) + "/notes.md"));
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn"));
}

// A destination on a network share keeps its share (it is not made a folder of the current drive),
// one rooted without a drive is a folder of the current drive (never the host's root); the
// uninstallation takes both back.
TEST(InstallerInstallFolder, NetworkAndRootedDestinationsLandOnTheShareAndTheCurrentDrive) {
  ProgramMachine m(std::string(INSTALLER_FIXTURES) + "/network-dest/install.xml");
  // The share is there (no one makes a share by writing into it).
  std::filesystem::create_directories(m.root.path() + "/unc/server/share");
  const MachineSnapshot before = machineSnapshot();
  const plat::testing::HostToolRun run = m.install({"-auto"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(readHostFile(m.root.path() + "/unc/server/share/network product/app.txt"),
            "the product on the share\n");
  EXPECT_EQ(readHostFile(m.root.path() + "/drive_c/rooted/network product/rooted.txt"),
            "the product on the current drive\n");
  EXPECT_FALSE(plat::exists("C:\\server")) << run.out;
  EXPECT_FALSE(std::filesystem::exists("/rooted/network product/rooted.txt"));

  const plat::testing::HostToolRun removed = m.uninstallAsRegistered("Network Product");
  EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << removed.out;
}

}  // namespace
