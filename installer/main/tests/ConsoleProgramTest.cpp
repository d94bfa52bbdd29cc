// The installer program on the console, as a user runs it with standard input and output redirected
// (no terminal: no paging), each test in a machine root of its own with an installer of its own,
// packed by the packing tool (a console installation saves its answers beside the program). The
// product is the console sample (samples/console): a licence in RTF, notes in markup and every kind
// of field, whose licence and notes are installed when the licence is accepted; an unattended
// installation installs the demo's product (samples/product), whose licence is accepted by a
// button.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramMachine.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"

namespace {

const std::string kSample = CONSOLE_SAMPLE;
const std::string kProduct = PRODUCT_SAMPLE;

// A machine with a sample (the console sample unless told) packed into an installer at
// C:\Setup\installer.
struct ConsoleMachine : ProgramMachine {
  explicit ConsoleMachine(const std::string& sample = kSample)
      : ProgramMachine(sample + "/install.xml") {}
};

// Enter at the licence, accept, Enter at the notes, the default folder, the second edition, no
// examples, a name and a key.
const std::string kAnswers = "\nyes\n\n\n2\nno\nAda\ns3cret-key\n";

TEST(InstallerConsoleProgram, AnInteractiveInstallationShowsEveryPageAndSavesItsAnswers) {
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
  // The licence was accepted: the product's documents are in place, byte for byte.
  for (const char* name : {"licence.rtf", "notes.md"}) {
    EXPECT_TRUE(
        m.holds(std::string("C:\\Program Files\\Tarn\\docs\\") + name, kSample + "/" + name));
  }
  EXPECT_TRUE(plat::exists("C:\\Program Files\\Tarn\\uninstall\\install.log"));
}

// The answers a console run saved, replayed on a fresh machine, install the same product into
// the folder the user chose there.
TEST(InstallerConsoleProgram, SavedAnswersReplayUnattendedOnAFreshMachine) {
  const char kFolder[] = "C:\\Tarn 3";
  const std::string kLicence = std::string(kFolder) + "\\docs\\licence.rtf";
  std::string saved;
  {
    ConsoleMachine m;
    const plat::testing::HostToolRun run =
        m.install({}, "\nyes\n\n" + std::string(kFolder) + "\n2\nno\nAda\nkey\n");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(m.holds(kLicence, kSample + "/licence.rtf")) << run.out;
    saved = m.file("C:\\Setup\\config.xml");
  }
  ASSERT_NE(saved.find("<Value Name=\"INSTALLDIR\" DataType=\"literal\">C:\\Tarn 3<"),
            std::string::npos)
      << saved;

  ConsoleMachine fresh;
  {
    std::ofstream out(fresh.root.hostPath("C:\\answers.xml"), std::ios::binary);
    out << saved;
  }
  const plat::testing::HostToolRun replay =
      fresh.install({"-configFile=C:\\answers.xml", "-debug=2"}, "");
  EXPECT_EQ(replay.exitCode, 0) << replay.out;
  // Saved answers run quietly: after the debug log's name only the provider's last word.
  const std::string last = "\nAutomatic installation was successful!\n";
  ASSERT_GE(replay.out.size(), last.size());
  EXPECT_EQ(replay.out.substr(replay.out.size() - last.size()), last) << replay.out;
  EXPECT_EQ(replay.out.find("Quill Group"), std::string::npos) << replay.out;
  const std::string log = fresh.lastDebugLog();
  for (const char* variable :
       {"[EDITION] = \"1\"", "[EXAMPLES] = \"0\"", "[USERNAME] = \"Ada\"", "[ACCEPTED] = \"1\""}) {
    EXPECT_NE(log.find(variable), std::string::npos) << variable << "\n---\n" << log;
  }
  EXPECT_TRUE(fresh.holds(kLicence, kSample + "/licence.rtf"));
  EXPECT_TRUE(fresh.holds(std::string(kFolder) + "\\docs\\notes.md", kSample + "/notes.md"));
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn"));
}

// Saved answers whose writing stopped half way are refused, not replayed with the defaults of the
// values they lost (the licence then counted as declined, nothing was installed, and the run said
// it succeeded), nor with the values they kept when the run asks instead: without an answer on its
// input and with every answer given, the run fails, says why, and installs nothing.
TEST(InstallerConsoleProgram, SavedAnswersCutShortAreRefused) {
  for (const std::string& input : {std::string(), kAnswers}) {
    SCOPED_TRACE(input.empty() ? "no input" : "every answer on the input");
    ConsoleMachine m;
    {
      std::ofstream out(m.root.hostPath("C:\\answers.xml"), std::ios::binary);
      out << "<DefValues>\r\n <Value Name=\"INSTALLDIR\" DataType=\"literal\">C:\\Tarn</Value>\r\n"
             " <Value Name=\"ACCEPTED\" DataType=\"lit";
    }
    const MachineSnapshot before = machineSnapshot();
    const plat::testing::HostToolRun run = m.install({"-configFile=C:\\answers.xml"}, input);
    EXPECT_EQ(run.exitCode, 255) << run.out;
    EXPECT_NE(run.out.find("The file \"C:\\answers.xml\" is not a propper XML installation config "
                           "file. The installation can not continue!"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("successful"), std::string::npos) << run.out;
    EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
  }
}

// Saved answers that declare their document type are whole: they are replayed. Saved answers that
// hold only the installation folder move the folders built from it (the binaries' folder) with
// it, as when the user types the folder.
TEST(InstallerConsoleProgram, SavedAnswersWithADoctypeOrOnlyTheFolderInstallWhereTheyAsk) {
  struct Case {
    const char* name;
    const char* head;
  } cases[] = {{"plain", ""}, {"doctype", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE DefValues>\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleMachine m(kProduct);
    {
      std::ofstream out(m.root.hostPath("C:\\answers.xml"), std::ios::binary);
      out << c.head
          << "<DefValues>\r\n <Value Name=\"INSTALLDIR\" DataType=\"literal\">C:\\Tarn "
             "Here</Value>\r\n</DefValues>\r\n";
    }
    const plat::testing::HostToolRun run = m.install({"-configFile=C:\\answers.xml"}, "");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(lastLine(run.out), "Automatic installation was successful!") << run.out;
    EXPECT_TRUE(
        m.holds("C:\\Tarn Here\\bin\\TarnRender.dll", kProduct + "/files/bin/TarnRender.dll"));
    EXPECT_TRUE(m.holds("C:\\Tarn Here\\docs\\readme.txt", kProduct + "/files/docs/readme.txt"));
    EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")) << run.out;
  }
}

// Saved answers as other programs write them (the XML reader's fixtures): Python's ElementTree
// writes every character beyond ASCII as a character reference, or the bytes of Shift_JIS, EUC-JP,
// ISO-8859-5 or ISO-8859-15 under a declaration naming it; xmllint writes Latin-1 or KOI8-R bytes;
// a Windows editor saves "Unicode" as UTF-16; minidom writes CDATA sections; a hand-written file
// names the folder by entities. Each installs into the folder the answers name, with its accented
// and Cyrillic letters and its backslashes.
TEST(InstallerConsoleProgram, SavedAnswersOfOtherWritersInstallIntoTheFolderTheyName) {
  const std::string folder =
      "C:\\Program Files\\Tarn "
      "Caf\xC3\xA9\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC"
      "\xD0\xBC\xD1\x8B";
  for (const char* file : {"elementtree-ascii.xml", "xmllint-latin1.xml", "utf16le-crlf.xml",
                           "elementtree-shift-jis.xml", "elementtree-euc-jp.xml",
                           "xmllint-koi8-r.xml", "elementtree-iso-8859-5.xml",
                           "elementtree-iso-8859-15.xml", "minidom-cdata.xml", "entities.xml"}) {
    SCOPED_TRACE(file);
    ConsoleMachine m(kProduct);
    writeHostFile(m.root.hostPath("C:\\answers.xml"),
                  readHostFile(std::string(ANSWERS_FIXTURES) + "/" + file));
    const plat::testing::HostToolRun run = m.install({"-configFile=C:\\answers.xml"}, "");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(lastLine(run.out), "Automatic installation was successful!") << run.out;
    EXPECT_TRUE(m.holds(folder + "\\bin\\TarnRender.dll", kProduct + "/files/bin/TarnRender.dll"))
        << run.out;
    EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")) << run.out;
  }
}

// "installer -gui=0 -auto < /dev/null" installs a packed product into a fresh machine and exits 0;
// the same product from a damaged payload installs nothing and exits non-zero.
// Saved answers that cannot be read as their writer meant them install nothing: the run fails
// with one error line that says why (the encoding it does not know by its name), after the line
// of every saved answers it cannot use, and the machine stays as it was.
TEST(InstallerConsoleProgram, SavedAnswersThatCannotBeReadAsWrittenInstallNothing) {
  const std::string answers =
      "<DefValues>\n <Value Name=\"INSTALLDIR\" DataType=\"literal\">C:\\Tarn &co;</Value>\n"
      "</DefValues>\n";
  std::string laughs = "<!DOCTYPE DefValues [<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "<!ENTITY co \"&l9;\">]>";
  // UTF-16 little-endian with a low surrogate (0xDC00) alone in the folder.
  std::string utf16 = "\xFF\xFE";
  for (char c :
       std::string("<DefValues><Value Name=\"INSTALLDIR\">C:\\T\x01</Value></DefValues>")) {
    utf16 += c == '\x01' ? '\0' : c;
    utf16 += c == '\x01' ? '\xDC' : '\0';
  }
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"an encoding the machine does not know",
       "<?xml version=\"1.0\" encoding=\"x-made-up\"?>\n" + answers,
       "is in the encoding \"x-made-up\", which the installer does not know"},
      {"a billion laughs", laughs + answers,
       "declares entities that would expand it by more than 8 MB"},
      {"a reference to a surrogate",
       "<DefValues>\n <Value Name=\"INSTALLDIR\" DataType=\"literal\">C:\\T&#xD800;</Value>\n"
       "</DefValues>\n",
       "holds a reference to a character XML does not allow (&#xD800;)"},
      {"UTF-16 with half a surrogate pair", utf16,
       "is not valid UTF-16: it holds half of a surrogate pair without the other half"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleMachine m(kProduct);
    writeHostFile(m.root.hostPath("C:\\answers.xml"), c.bytes);
    const MachineSnapshot before = machineSnapshot();
    const plat::testing::HostToolRun run = m.install({"-configFile=C:\\answers.xml"}, "");
    EXPECT_EQ(run.exitCode, 255) << run.out;
    const std::string line =
        std::string("\nERROR: The configuration file \"C:\\answers.xml\" ") + c.why + ";";
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("ERROR", run.out.find("ERROR") + 1), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("successful"), std::string::npos) << run.out;
    EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
  }
}

TEST(InstallerConsoleProgram, AnUnattendedInstallationOfAPackedProductPutsItsFilesInPlace) {
  ConsoleMachine m(kProduct);
  const plat::testing::HostToolRun run = m.install({"-auto"}, "");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Automatic installation was successful!\n"), std::string::npos) << run.out;
  for (const auto& [installed, source] : std::vector<std::pair<std::string, std::string>>{
           {"bin\\TarnRender.dll", "files/bin/TarnRender.dll"},
           {"bin\\tarncmd.exe", "files/bin/tarncmd.exe"},
           {"docs\\readme.txt", "files/docs/readme.txt"},
           {"shaders\\glsl\\basic.frag", "files/shaders/glsl/basic.frag"},
           {"uninstall\\install.xml", "install.xml"}}) {
    EXPECT_TRUE(m.holds("C:\\Program Files\\Tarn\\" + installed, kProduct + "/" + source))
        << run.out;
  }
  EXPECT_TRUE(plat::exists("C:\\Program Files\\Tarn\\uninstall\\install.log"));

  // The payload alone, one byte of its compressed stream changed.
  plat::testing::ScopedMachineRoot fresh;
  const std::string payload = fresh.hostPath("C:\\payload.bin");
  const plat::testing::HostToolRun packed = plat::testing::runHostTool(
      {PACK_TOOL_PATH, "--payload-only", "--out=" + payload, kProduct + "/install.xml"});
  ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
  std::string bytes = readHostFile(payload);
  ASSERT_GT(bytes.size(), 1000u);
  bytes[bytes.size() / 2] ^= 0x55;
  {
    std::ofstream out(payload, std::ios::binary);
    out << bytes;
  }
  const plat::testing::HostToolRun broken = plat::testing::runHostTool(
      {m.program, "-gui=0", "-auto", "-bin=C:\\payload.bin"}, "", 120000);
  EXPECT_NE(broken.exitCode, 0) << broken.out;
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")) << broken.out;
}

// An unattended installation whose copy fails (a plain file where the product's docs folder goes)
// is reverted by the script and ends as a failure: the summary names the failed files, the last
// word is the error, the exit code is not 0, and the machine is back as it was, with SketchUp's
// loader of the user's own restored or, without one, the product's loader gone.
TEST(InstallerConsoleProgram, AnUnattendedInstallationWhoseCopyFailsIsRevertedAndFails) {
  const char kLoader[] = "C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins\\tarn_loader.rb";
  for (const bool usersLoader : {true, false}) {
    SCOPED_TRACE(usersLoader ? "the user's loader in place" : "no loader in place");
    ConsoleMachine m(kProduct);
    ASSERT_EQ(plat::importRegistryText(readHostFile(kProduct + "/machine.reg")), 0u);
    plat::createDirectory("C:\\Program Files\\SketchUp");
    plat::createDirectory("C:\\Program Files\\SketchUp\\SketchUp 2017");
    plat::createDirectory("C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins");
    if (usersLoader) {
      std::ofstream(m.root.hostPath(kLoader), std::ios::binary) << "# the user's own loader\n";
    }
    plat::createDirectory("C:\\Program Files\\Tarn");
    std::ofstream(m.root.hostPath("C:\\Program Files\\Tarn\\docs"), std::ios::binary)
        << "in the way";
    const MachineSnapshot before = machineSnapshot();

    const plat::testing::HostToolRun run = m.install({"-auto"}, "");
    ASSERT_TRUE(run.started);
    EXPECT_NE(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("FAILED to create C:\\Program Files\\Tarn\\docs\\readme.txt: The "
                           "system cannot find the path specified (error 3)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Reverting the installation\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Uninstalling\n"), std::string::npos) << run.out;
    const std::string last = "\nThe automatic installer has encountered an ERROR!\n";
    ASSERT_GE(run.out.size(), last.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << run.out;
    EXPECT_EQ(run.out.find("was successful!"), std::string::npos) << run.out;
    EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
    EXPECT_EQ(runFilesLeft(), "") << run.out;
  }
}

// An unattended installation whose uninstall entry cannot be written has installed a product that
// cannot be removed: the run ends in the error word and fails, it does not call itself successful,
// and what it installed is taken back: the machine is as it was.
TEST(InstallerConsoleProgram, AnUnattendedInstallationWhoseUninstallEntryIsRefusedFails) {
  ConsoleMachine m(kProduct);
  ASSERT_EQ(plat::importRegistryText(readHostFile(kProduct + "/machine.reg")), 0u);
  const MachineSnapshot before = machineSnapshot();
  ASSERT_TRUE(plat::setRegistryDeniedKeys(
      {"write HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"}));
  const plat::testing::HostToolRun run = m.install({"-auto", "-debug=1"}, "");
  ASSERT_TRUE(run.started);
  EXPECT_NE(run.exitCode, 0) << run.out << run.err;
  // Why, with the system's reason, and where the debug log is, in the line before the last word.
  const std::string last =
      "\nERROR: The product could not be registered for its uninstallation: the registry refused "
      "the key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarn "
      "for SketchUp: Access is denied (error 5). The debug log is " +
      m.lastDebugLogPath() + "\nThe automatic installer has encountered an ERROR!\n";
  ASSERT_GE(run.out.size(), last.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << run.out;
  EXPECT_EQ(run.out.find("was successful!"), std::string::npos) << run.out;
  ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
}

// Saved answers run quietly. Those of README's example (a folder alone) leave the licence
// unanswered: nothing is installed, the run says so in the words of the page it ended on and names
// the answer the file lacks, and it fails. Answers that decline the licence themselves are the
// user's saved choice: the run says that nothing was installed, and succeeds. The machine stays as
// it was either way.
TEST(InstallerConsoleProgram, SavedAnswersThatInstallNothingSaySoAndFailWhenAnAnswerIsMissing) {
  ConsoleMachine m;
  const MachineSnapshot before = machineSnapshot();
  const std::string refused = "The licence agreement was not accepted: nothing was installed.";
  struct Case {
    const char* name;
    const char* values;
    bool fails;
  };
  for (const Case& c : {
           Case{"the licence left out", "", true},
           Case{"the licence declined", "<Value Name=\"ACCEPTED\" DataType=\"literal\">0</Value>",
                false},
       }) {
    SCOPED_TRACE(c.name);
    writeHostFile(m.root.hostPath("C:\\answers.xml"),
                  std::string("<DefValues>\n <Value Name=\"INSTALLDIR\" DataType=\"literal\">"
                              "C:\\Tarn</Value>\n ") +
                      c.values + "\n</DefValues>\n");
    const plat::testing::HostToolRun run = m.install({"-configFile=C:\\answers.xml"}, "");
    ASSERT_TRUE(run.started);
    EXPECT_NE(run.out.find(refused + "\n"), std::string::npos) << run.out;
    if (c.fails) {
      EXPECT_NE(run.exitCode, 0) << run.out;
      EXPECT_NE(run.out.find("\nERROR: Nothing was installed: the saved answers in C:\\answers.xml "
                             "give no value for ACCEPTED, which the installation needs to go on"),
                std::string::npos)
          << run.out;
      EXPECT_EQ(lastLine(run.out), "The automatic installer has encountered an ERROR!") << run.out;
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.out;
      EXPECT_EQ(lastLine(run.out), refused) << run.out;
      EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
    }
    ASSERT_TRUE(plat::removeFile("C:\\answers.xml"));
    EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << run.out;
  }
}

TEST(InstallerConsoleProgram, AnUnattendedRunNeverWaitsAndTheEndOfInputAbortsAnInteractiveOne) {
  ConsoleMachine m;
  const MachineSnapshot before = machineSnapshot();
  // Unattended, with the defaults: the licence is not accepted on the user's behalf, and nothing
  // is installed or registered: the machine is as it was. The user's choice is no error (exit 0),
  // and the run says that nothing was installed, and only that.
  const plat::testing::HostToolRun automatic = m.install({"-auto"}, "");
  EXPECT_EQ(automatic.exitCode, 0) << automatic.out;
  EXPECT_EQ(lastLine(automatic.out),
            "The licence agreement was not accepted: nothing was installed.")
      << automatic.out;
  EXPECT_EQ(automatic.out.find("successful"), std::string::npos) << automatic.out;
  EXPECT_EQ(automatic.out.find("ERROR"), std::string::npos) << automatic.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << automatic.out;

  // Interactive, the licence declined: the same.
  const plat::testing::HostToolRun declined = m.install({}, "\nno\n\n");
  EXPECT_EQ(declined.exitCode, 0) << declined.out;
  // The page's text ends the output (after the question's prompt, whose answer is not echoed).
  const std::string refused = "The licence agreement was not accepted: nothing was installed.";
  const std::string last = lastLine(declined.out);
  EXPECT_EQ(last.substr(last.size() - std::min(last.size(), refused.size())), refused)
      << declined.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << declined.out;

  // Interactive with an input that ends at the licence question: the run is cancelled, and
  // nothing of it stays.
  const plat::testing::HostToolRun ended = m.install({}, "\n");
  EXPECT_EQ(ended.exitCode, 255) << ended.out;  // a cancelled run fails
  EXPECT_NE(ended.out.find("The input has ended. Aborting installation..."), std::string::npos)
      << ended.out;
  EXPECT_EQ(ended.out.find("Tarn for SketchUp is ready."), std::string::npos);
  EXPECT_EQ(lastLine(ended.out), "The installation was cancelled.") << ended.out;
  EXPECT_EQ(snapshotDifference(before, machineSnapshot()), "") << ended.out;
  EXPECT_EQ(runFilesLeft(), "") << ended.out;
}

TEST(InstallerConsoleProgram, AnOverLongChoiceIsAskedAgainAndItsRestAnswersNothing) {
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
