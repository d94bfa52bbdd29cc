// Saved answers and PostInstall: the configuration file of a console installation (its bytes, when
// it is written, and values read back as they were saved), and the action log's variables block
// rewritten with everything around it kept.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/testing/ScriptedEngine.h"
#include "engine/GenericError.h"
#include "plat/FileOps.h"

namespace {

using Calls = std::vector<std::string>;

const char kNext[] = "<Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button>";
// Must stay the same path as InstallLogFile in savedAnswersScript, since rewriteLogVariables
// learns the log's place from the script.
const char kLog[] = "C:\\Tarn\\install.log";

// Takes a path of the machine running the tests, unlike the fixture's readFile, which takes a
// Windows path. Binary mode keeps CR LF as it is for a byte comparison. A file that cannot be
// opened yields an empty text.
std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The uninstall paths, an exclusion for each file, a password field and the PostInstall dialog.
std::string savedAnswersScript(const std::string& values) {
  // PostInstall comes first and After second, so going to dialog 0 has to end at 1. MACHINE is
  // kept out of the configuration file only and SESSION out of the log only. SECRET is excluded by
  // being the variable of a password field.
  return ScriptedEngine::script(
      "<PostInstall>" + std::string(kNext) +
          "<Field Type=\"Password\" x=\"1\" y=\"1\">SECRET</Field></PostInstall><After/>",
      values,
      "<Installation><Uninstall><InstallLogFile>C:\\Tarn\\install.log</InstallLogFile>"
      "</Uninstall></Installation>"
      "<InstallerExcludeVariables><Variable ExcludeFrom=\"config\">MACHINE</Variable>"
      "<Variable ExcludeFrom=\"log\">SESSION</Variable></InstallerExcludeVariables>");
}

// Makes the folders the files go into, but no install.log. A test that needs the log writes it
// itself, and one that does not gets the case of a log that cannot be opened.
struct SavedAnswers : ScriptedEngine {
  SavedAnswers() {
    plat::createDirectory("C:\\Installer");
    plat::createDirectory("C:\\Tarn");
    engine.setInstallerDir("C:\\Installer\\");
  }
};

TEST(EngineSavedAnswers, ConsoleInstallationSavesItsAnswersOnce) {
  SavedAnswers s;
  s.load(savedAnswersScript(""));
  // Values in table order; markup characters and "$" stay as they are.
  s.engine.setVariable("INSTALLDIR", "C:\\Program Files\\Tarn");
  s.engine.setVariable("TEXT", "a & b < c > d 'e' \"f\"");
  // Neither the known nor the unknown "$" name may be expanded on saving, or the file would carry
  // this machine's folders to another one.
  s.engine.setVariable("PATHS", "$PROGRAMS\\Tarn;$UNDEFINED");
  s.engine.setVariable("MACHINE", "excluded from config.xml");
  s.engine.setVariable("SESSION", "only kept out of the log");
  s.engine.setVariable("SECRET", "hunter2");
  s.engine.setVariable("EMPTY", "");

  EXPECT_EQ(s.engine.goToDialog(0, &s.ui), 1);  // passed over
  // The whole file is compared with the stored one, so a change in order, escaping or line ends
  // shows up here, as would a leaked MACHINE or SECRET.
  EXPECT_EQ(s.readFile("C:\\Installer\\config.xml"),
            readHostFile(std::string(ENGINE_GOLDEN_DIR) + "/config.xml"));
  EXPECT_EQ(
      s.ui.callsStartingWith("addLogLine("),
      (Calls{"addLogLine(\"Successfully created configuration "
             "file:\n\t\"C:\\Installer\\config.xml\"\", 0)",
             "addLogLine(\"You can use the file to automatically install the same product on "
             "different machine with the same settings, by running the installer with the "
             "following arguments:\", 0)",
             "addLogLine(\" -configFile=\"C:\\Installer\\config.xml\" {-ignoreErrors=1}\", 1)"}));
  EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"PostInstall"});
  // There is no install.log in this test, yet the console run ends without an error being flagged.
  EXPECT_EQ(s.engine.hasErrors(), 0);

  // A second activation does nothing.
  ASSERT_TRUE(plat::removeFile("C:\\Installer\\config.xml"));
  // The file is removed and the recorded calls dropped first, so a second write or a second
  // message would be seen. The action tags are not cleared, so they must still hold the single
  // PostInstall from before.
  s.forgetCalls();
  EXPECT_EQ(s.engine.goToDialog(0, &s.ui), 1);
  EXPECT_FALSE(plat::exists("C:\\Installer\\config.xml"));
  EXPECT_TRUE(s.ui.callsStartingWith("addLogLine(").empty());
  EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"PostInstall"});
}

TEST(EngineSavedAnswers, NoConfigurationFileAfterAGraphicalOrConfigurationDrivenRun) {
  // Either condition is enough by itself to suppress the file: a graphical run, or a run that was
  // given a configuration file. The last row has both.
  struct Case {
    int gui;
    const char* configFile;
  } cases[] = {{1, ""}, {0, "C:\\saved.xml"}, {1, "C:\\saved.xml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gui) + " " + c.configFile);
    SavedAnswers s;
    s.load(savedAnswersScript(""));
    s.engine.guiFlag = c.gui;
    s.engine.configFilePath = c.configFile;
    s.engine.goToDialog(0, &s.ui);
    EXPECT_FALSE(plat::exists("C:\\Installer\\config.xml"));
    EXPECT_TRUE(s.ui.callsStartingWith("addLogLine(").empty());
    // Only the file and its messages are left out. The PostInstall actions still run.
    EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"PostInstall"});
  }
}

TEST(EngineSavedAnswers, AFileThatCannotBeWrittenIsToldAndChangesNothingElse) {
  SavedAnswers s;
  s.load(savedAnswersScript(""));
  s.engine.setInstallerDir("C:\\No\\Such\\Folder");  // without the separator: one is added
  // The failure to write is reported through the UI only. The result stays 0, so the installation
  // goes on.
  EXPECT_EQ(s.engine.runPostInstall(&s.ui), 0);
  EXPECT_EQ(s.ui.callsStartingWith("addLogLine("),
            Calls{"addLogLine(\"The installer could not create configuration file!\", 1)"});
  // Called directly, the writer does report failure, with -1 for a null path as well as for a
  // folder that does not exist.
  EXPECT_EQ(s.engine.writeConfigFile(nullptr), -1);
  EXPECT_EQ(s.engine.writeConfigFile("C:\\No\\Such\\Folder\\config.xml"), -1);
  EXPECT_EQ(s.engine.runPostInstall(nullptr), 0);  // once per engine
}

TEST(EngineSavedAnswers, SavedValuesReadBackAsTheyWere) {
  SavedAnswers s;
  s.load(savedAnswersScript(""));
  s.engine.setVariable("PATHS", "$PROGRAMS\\Tarn");
  s.engine.setVariable("MISSING", "$UNDEFINED");
  s.engine.setVariable("TEXT", "<a href='x'>&amp;</a>");
  // Line breaks inside a value: the file is text, where each one is written as CR LF.
  s.engine.setVariable("LINES", "first\nsecond\r\nthird\rfourth");
  // Writes the file directly, so the conditions that runPostInstall puts on writing do not come
  // into play.
  ASSERT_EQ(s.engine.writeConfigFile("C:\\Installer\\config.xml"), 0);
  const std::string saved = s.readFile("C:\\Installer\\config.xml");

  // Another machine, the file handed over.
  SavedAnswers r;
  r.writeFile("C:\\Installer\\config.xml", saved);
  // The path has to be set before load, because the saved values are already in the variables when
  // load returns.
  r.engine.configFilePath = "C:\\Installer\\config.xml";
  r.load(savedAnswersScript("<Value Name=\"PATHS\" DataType=\"value\">default</Value>"));
  // The saved answer wins over the script's own "default", and its "$PROGRAMS" comes back
  // unexpanded.
  EXPECT_EQ(r.value("PATHS"), "$PROGRAMS\\Tarn");
  EXPECT_EQ(r.value("MISSING"), "$UNDEFINED");
  EXPECT_EQ(r.value("TEXT"), "<a href='x'>&amp;</a>");
  // LF, CR LF and a lone CR must come back as three different breaks, although the text file
  // writes each of them as CR LF.
  EXPECT_EQ(r.value("LINES"), "first\nsecond\r\nthird\rfourth");
}

// --- The action log's variables block ---

const char kLogBefore[] =
    "C:\\Tarn\\install.xml\r\n"
    "C:\\Tarn\\backup.bak\r\n"
    "NUMVARS\t2\r\n"
    "VAR\tOLD\tgone\r\n"
    "VAR\tINSTALLDIR\tC:\\Old\r\n"
    "VAR\tnot of the block: the count said two\r\n"
    "FILE\tCREATE\tC:\\Tarn\\VARIANTS\\a.txt\r\n"
    "DIR\tC:\\Tarn\\\t1";  // the last record without a line end

TEST(EngineSavedAnswers, TheLogsBlockIsRewrittenWithTheRecordsAroundItKept) {
  SavedAnswers s;
  s.load(savedAnswersScript(""));
  // Drops what loading the script has set, so the block's new count depends only on the five
  // variables below.
  s.engine.variables.clear();
  s.engine.setVariable("INSTALLDIR", "C:\\Program Files\\Tarn");
  s.engine.setVariable("SESSION", "kept out of the log");
  s.engine.setVariable("MACHINE", "in the log");
  s.engine.setVariable("SECRET", "hunter2");
  s.engine.setVariable("NOTE", "two\tparts\r\nand lines");
  s.writeFile(kLog, kLogBefore);
  ASSERT_NO_THROW(s.engine.rewriteLogVariables());
  // Five variables are set; SESSION and the password SECRET stay out, hence NUMVARS 3. OLD goes
  // because the block is replaced, not merged. The old count of 2 marks where the block ends, so
  // the third VAR line is kept as an ordinary record. In NOTE the TAB becomes one blank and CR LF
  // becomes two, since either would break the record's layout.
  EXPECT_EQ(s.readFile(kLog),
            "C:\\Tarn\\install.xml\r\n"
            "C:\\Tarn\\backup.bak\r\n"
            "NUMVARS\t3\r\n"
            "VAR\tINSTALLDIR\tC:\\Program Files\\Tarn\r\n"
            "VAR\tMACHINE\tin the log\r\n"
            "VAR\tNOTE\ttwo parts  and lines\r\n"
            "VAR\tnot of the block: the count said two\r\n"
            "FILE\tCREATE\tC:\\Tarn\\VARIANTS\\a.txt\r\n"
            "DIR\tC:\\Tarn\\\t1");
  EXPECT_TRUE(s.log.hasLineContaining("WARNING: Variable [NOTE] holds a TAB or a line break"));
  std::vector<plat::DirEntry> entries;
  plat::listDirectory("C:\\Tarn", "*", entries);
  EXPECT_EQ(entries.size(), 1u);  // no temporary file left
}

TEST(EngineSavedAnswers, ALogThatCannotBeRewrittenStaysAsItWas) {
  // The first log has no NUMVARS line. The second has a fitting count but only one line before it,
  // where kLogBefore has two. The third promises three variables and holds two.
  struct Case {
    const char* log;
    const char* error;
  } cases[] = {
      {"C:\\Tarn\\install.xml\r\nFILE\tCREATE\tC:\\x\r\n", "ERROR: No variables in action file"},
      {"x\r\nNUMVARS\t2\r\nVAR\tA\t1\r\nVAR\tB\t2\r\n", "ERROR: No variables in action file"},
      {"x\r\nNUMVARS\t3\r\nVAR\tA\t1\r\nVAR\tB\t2\r\n", "ERROR: No variables in action file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    SavedAnswers s;
    s.load(savedAnswersScript(""));
    s.writeFile(kLog, c.log);
    // A graphical run writes no configuration file, which leaves the log's rewriting as the thing
    // under test.
    s.engine.guiFlag = 1;
    // runPostInstall logs the error and returns 0, whereas rewriteLogVariables called directly
    // throws.
    EXPECT_EQ(s.engine.runPostInstall(&s.ui), 0);
    EXPECT_TRUE(s.log.hasLineContaining(c.error));
    EXPECT_EQ(s.readFile(kLog), c.log);
  }

  // A log that cannot be opened, and a script that names none.
  SavedAnswers missing;
  missing.load(savedAnswersScript(""));
  EXPECT_THROW(missing.engine.rewriteLogVariables(), GenericError);
  ScriptedEngine unnamed;
  unnamed.load(ScriptedEngine::script("<A/>"));
  try {
    unnamed.engine.rewriteLogVariables();
    ADD_FAILURE() << "no error";
  } catch (const GenericError& error) {
    // The message tells a script that names no log apart from a log that is named but cannot be
    // opened. Both throw GenericError.
    EXPECT_STREQ(error.getMessage(), "ERROR: Obtaining install actionlog filename");
  }
}

TEST(EngineSavedAnswers, ALogThatCannotBeReplacedIsKeptWhole) {
  SavedAnswers s;
  s.load(savedAnswersScript(""));
  s.writeFile(kLog, kLogBefore);
  // The log may not be replaced: its owner may not write it.
  ASSERT_EQ(::chmod(s.root.hostPath(kLog).c_str(), 0444), 0);
  // Under POSIX, renaming over a read-only file needs rights on the folder only. The expected
  // error therefore means that the log's own permissions are respected, whichever way the new text
  // is put in place.
  EXPECT_THROW(s.engine.rewriteLogVariables(), GenericError);
  EXPECT_EQ(s.readFile(kLog), kLogBefore);
  std::vector<plat::DirEntry> entries;
  plat::listDirectory("C:\\Tarn", "*", entries);
  // The log is the only entry, so the failed attempt has left no temporary file behind.
  EXPECT_EQ(entries.size(), 1u);
  ::chmod(s.root.hostPath(kLog).c_str(), 0644);
}

}  // namespace
