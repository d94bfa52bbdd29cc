// Variable sources: DefValues of the script and of saved answers, -VARIABLE_ arguments, the
// exclusion list, the variables block of the action log, the logs of earlier installations and the
// overrides handed to another product's uninstallation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/RecordingUI.h"
#include "engine/testing/TestEngine.h"
#include "engine/InstallerError.h"
#include "engine/ReportList.h"
#include "plat/Env.h"
#include "plat/FileOps.h"
#include "plat/RegistryIo.h"
#include "tutils/FileOpen.h"
#include "tutils/PFileConsole.h"
#include "tutils/ParamList.h"
#include "tutils/PathText.h"

namespace {

// A test engine with a script, a command line and helpers to write and read machine files.
struct Sources : TestEngine {
  // arguments() gives the engine the address of this list, so the list has to stay in place for as
  // long as the engine may look up arguments.
  TUtils::ParamList parameters;

  // Only parses the text. Nothing is evaluated until a test calls one of the reading methods, so
  // variables, files and arguments can still be set up after this call.
  void load(const std::string& xml) { engine.script.parse(xml.c_str()); }
  // ASSERT_EQ returns from this helper alone: when parsing fails, setParameterList is not reached,
  // but the calling test carries on.
  void arguments(const std::vector<std::string>& args) {
    PArray<TUtils::CharString> list(100);
    for (const std::string& a : args) list.append(TUtils::CharString(a.c_str()));
    ASSERT_EQ(parameters.parseArgs(list), 0);
    engine.setParameterList(&parameters);
  }
  // The path is mapped into the fixture's own machine root. Binary mode keeps "\r\n" as the two
  // bytes the tests spell out. Parent directories are not created, so a test that needs one makes
  // it first.
  void writeFile(const std::string& windowsPath, const std::string& bytes) {
    std::ofstream out(root.hostPath(windowsPath), std::ios::binary);
    out << bytes;
  }
  // A file that cannot be opened gives an empty string rather than a failure, so a missing file
  // shows up only in the comparison made by the caller.
  std::string readFile(const std::string& windowsPath) {
    std::ifstream in(root.hostPath(windowsPath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The block of the variables as writeVariablesToLog writes it into an action log.
  std::string writeBlock() {
    PFileConsole sink;
    // With the flags at 0 the lines hold nothing but their own text, which lets tests compare the
    // block byte for byte and feed it back through readBlock.
    sink.prefixFlags = 0;
    EXPECT_EQ(sink.open("C:\\block.log", 0), 0);
    engine.writeVariablesToLog(&sink);
    // The file is closed before it is read back, so that no line is still waiting in a buffer.
    sink.close();
    return readFile("C:\\block.log");
  }
  // readVariablesFromLog on an action log of that content.
  int readBlock(const std::string& bytes) {
    writeFile("C:\\read.log", bytes);
    FILE* file = TUtils::fopenUtf8("C:\\read.log", "rb");
    // A start value that no test expects, so it cannot pass for a real result; the tests look for
    // 0 or the number of malformed lines.
    int result = -9;
    try {
      // Errors are part of what the tests check, so the handler around this call closes the file
      // and throws the same exception on. The expected GenericError reaches the test without
      // leaving a handle open.
      result = engine.readVariablesFromLog(file);
    } catch (...) {
      std::fclose(file);
      throw;
    }
    std::fclose(file);
    return result;
  }
  std::string defaultOf(const char* name) {
    // The buffer starts zeroed and the result of the call is not checked, so a lookup that writes
    // nothing reads as an empty default.
    char buffer[TUtils::kPathBufferSize] = {};
    engine.getVariableDefault(name, buffer, sizeof buffer);
    return buffer;
  }
};

// Puts the values into a DefValues section directly under the root element, which is where
// readDefValues is expected to find them.
std::string defValues(const std::string& children) {
  return "<QuillGroupInstallation><DefValues>" + children + "</DefValues></QuillGroupInstallation>";
}

// --- DefValues ---

TEST(EngineVariableSources, DataTypesAreKnownByTheirBeginning) {
  Sources s;
  // "VALUE" and "valueX" both work as value, and "registryX" still goes to the registry, where the
  // absent key leads to its Default. C expands to "plain-more" because A has been resolved before
  // it. In the last element the later Condition has to win too: with 1==0 in force, H would not be
  // defined.
  s.load(defValues(R"(
    <Value Name="A" DataType="Value">plain</Value>
    <Value Name="B" DataType="VALUE">upper</Value>
    <Value Name="C" DataType="valueX">$A-more</Value>
    <Value Name="D" DataType="registryX" RegPlace="HKEY_LOCAL_MACHINE" RegKey="SOFTWARE\None" Default="dflt">v</Value>
    <value name="E" datatype="envvarSomething" default="fallback">TARN_TEST_UNSET_VARIABLE</value>
    <Value Name="F" DataType="unknown">kept empty</Value>
    <Value Name="G" NAME="H" DataType="unknown" datatype="value" Condition="1==0" CONDITION="1==1">later pairs</Value>)"));
  ASSERT_EQ(s.engine.readDefValues(s.engine.script), 0);
  EXPECT_EQ(s.value("A"), "plain");
  EXPECT_EQ(s.value("B"), "upper");
  EXPECT_EQ(s.value("C"), "plain-more");
  EXPECT_EQ(s.value("D"), "dflt");
  EXPECT_EQ(s.value("E"), "fallback");
  // An unknown type is declared (its default is the text) but never resolved.
  EXPECT_EQ(s.value("F"), "");
  EXPECT_EQ(s.defaultOf("F"), "kept empty");
  // Of two pairs with one name (case ignored) the later one counts.
  EXPECT_EQ(s.value("H"), "later pairs");
  EXPECT_EQ(s.value("G"), "<undefined>");
  // The field has to be back at 0 after the call, and the test of a script without a section
  // expects the same after the -1 result.
  EXPECT_EQ(s.engine.readingDefaults, 0);
}

TEST(EngineVariableSources, ConditionsTagsAndMissingAttributes) {
  Sources s;
  // None of the faulty entries ends the reading: the call still returns 0, and the three
  // incomplete values each get their own warning, with indexes 3, 4 and 5. A value whose condition
  // fails is not even declared, so NO reads as undefined and not as empty.
  s.load(defValues(R"(
    <Value Name="NO" DataType="value" Condition="1==0">x</Value>
    <Value Name="YES" DataType="value" Condition="1==1">y</Value>
    <Other Name="Z">z</Other>
    <Value Name="UNTYPED">t</Value>
    <Value DataType="value">n</Value>
    <Value>n</Value>)"));
  ASSERT_EQ(s.engine.readDefValues(s.engine.script), 0);
  EXPECT_EQ(s.value("NO"), "<undefined>");
  EXPECT_EQ(s.value("YES"), "y");
  EXPECT_TRUE(
      s.log.hasLineContaining("WARNING: Unrecognized tag type \"Other\" in <DefValues> tag!"));
  EXPECT_TRUE(s.log.hasLineContaining(
      "WARNING: A variable in <DefValues> is missing \"Type\" attribute! (Value index: 3 with "
      "name: UNTYPED)"));
  EXPECT_TRUE(s.log.hasLineContaining(
      "WARNING: A variable in <DefValues> is missing \"Name\" attribute! (Value index: 4)"));
  EXPECT_TRUE(s.log.hasLineContaining(
      "WARNING: A variable in <DefValues> is missing \"Type\" and \"Name\" attribute! (Value "
      "index: 5)"));

  // A script without the section is told apart from one whose entries are merely faulty: the
  // result is -1 here and 0 above.
  Sources none;
  none.load("<QuillGroupInstallation/>");
  EXPECT_EQ(none.engine.readDefValues(none.engine.script), -1);
  EXPECT_EQ(none.engine.readingDefaults, 0);
}

TEST(EngineVariableSources, ALargeSectionAddsEachNameOnceAndTheTableStaysSearchable) {
  Sources s;
  s.engine.setVariable("EARLY", "before");
  // EARLY is already in this count, so declaring it again as "early" must change its value without
  // adding to the table.
  const int before = s.engine.variables.count();
  // Enough values to grow the table and its index several times over; a name repeated in other
  // cases, one set before the section, and a value naming a variable declared after it.
  std::string children = R"(<Value Name="USES" DataType="value">[$LATE]</Value>)";
  for (int i = 0; i < 600; ++i) {
    const std::string n = std::to_string(i);
    children +=
        "<Value Name=\"Answer" + n + "\" DataType=\"literal\">C:\\Answers\\" + n + "</Value>";
  }
  // Differs from Answer7 only in case, so it must overwrite that record. If it were added as a new
  // one, the count and the position of LATE would be off by one.
  children += R"(<Value Name="ANSWER7" DataType="literal">again</Value>)";
  children += R"(<Value Name="early" DataType="literal">after</Value>)";
  children += R"(<Value Name="LATE" DataType="literal">late</Value>)";
  s.load(defValues(children));
  ASSERT_EQ(s.engine.readDefValues(s.engine.script), 0);

  EXPECT_EQ(s.engine.variables.count(), before + 602);  // USES, 600 answers, LATE
  EXPECT_EQ(s.value("answer0"), "C:\\Answers\\0");
  EXPECT_EQ(s.value("Answer599"), "C:\\Answers\\599");
  EXPECT_EQ(s.value("answer7"), "again");
  EXPECT_EQ(s.value("EARLY"), "after");
  EXPECT_EQ(s.value("USES"), "[]") << "declared empty before any value is resolved";
  // getVariable returns the position in the table; with a null buffer and size 0 it serves as a
  // pure lookup. USES stands at before, so Answer37 must be at before + 1 + 37. The step of 37
  // samples positions across the whole table, and the upper-case names check that the index
  // ignores case.
  for (int i = 0; i < 600; i += 37) {
    const std::string name = "ANSWER" + std::to_string(i);
    EXPECT_EQ(s.engine.getVariable(name.c_str(), nullptr, 0), before + 1 + i) << name;
  }
  // Names added afterwards are found as well.
  ASSERT_EQ(s.engine.setVariable("AFTERWARDS", "x"), 0);
  // The table held before + 602 entries, so the new variable gets exactly that position. The
  // lookup of Answer600, one past the last answer, shows that a missing name gives -1 and not a
  // neighbour.
  EXPECT_EQ(s.engine.getVariable("afterwards", nullptr, 0), before + 602);
  EXPECT_EQ(s.engine.getVariable("Answer600", nullptr, 0), -1);
}

TEST(EngineVariableSources, UseOldKeepsAnEarlierValueAndDecidesTheRecalculateFlag) {
  Sources s;
  s.engine.setVariable("DIR", "D:\\Old");
  s.engine.setVariable("OTHER", "D:\\Old");
  // Written with forward slashes on purpose: cleaning turns it into C:\Base\App, the same text
  // that the template below expands to.
  s.engine.setVariable("SAME", "C:/Base/App");
  // BASE comes first because values are resolved in document order. DIR and OTHER start with the
  // same old value and differ in UseOld: DIR keeps D:\Old, OTHER is overwritten with C:\Base\App.
  // DIR and SAME both ask for Recalculate, but only SAME gets it, since its kept value equals the
  // expansion.
  s.load(defValues(R"(
    <Value Name="BASE" DataType="value">C:\Base</Value>
    <Value Name="DIR" DataType="value" UseOld="1" Recalculate="1">$BASE\App</Value>
    <Value Name="OTHER" DataType="value">$BASE\App</Value>
    <Value Name="SAME" DataType="value" UseOld="1" Recalculate="1">$BASE\App</Value>
    <Value Name="FRESH" DataType="value" Recalculate="1">$BASE\App</Value>
    <Value Name="ZERO" DataType="value" Recalculate="0">$BASE</Value>)"));
  ASSERT_EQ(s.engine.readDefValues(s.engine.script), 0);
  EXPECT_EQ(s.value("DIR"), "D:\\Old");
  EXPECT_EQ(s.record("DIR")->recalculate, 0) << "the kept value differs from the expansion";
  // Keeping the old value does not touch the default: that is still the script's expansion, so
  // value and default differ here.
  EXPECT_EQ(s.defaultOf("DIR"), "C:\\Base\\App");
  EXPECT_EQ(s.value("OTHER"), "C:\\Base\\App");
  EXPECT_EQ(s.record("SAME")->recalculate, 1) << "equal once both are cleaned";
  EXPECT_EQ(s.record("FRESH")->recalculate, 1);
  // The template is stored with its reference unexpanded, not as C:\Base\App.
  EXPECT_STREQ(s.record("FRESH")->templateText.c_str(), "$BASE\\App");
  // What counts is the attribute's value, not its presence.
  EXPECT_EQ(s.record("ZERO")->recalculate, 0);
}

TEST(EngineVariableSources, RegistryValuesWithWildcardsPreferredKeysAndDefaults) {
  Sources s;
  ASSERT_EQ(plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\AppA]\r\n"
                                     "\"Path\"=\"C:\\\\A\"\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\AppB]\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Preferred]\r\n"
                                     "\"Path\"=\"C:\\\\P\"\r\n"
                                     "\"Count\"=dword:000000ff\r\n"),
            0u);
  // Gives KEPT a value before the section is read, so that UseOld has something to keep when the
  // registry key is not found.
  s.engine.setVariable("KEPT", "already");
  // App* matches AppA and AppB, but only AppA holds a Path, so WILD is C:\A. The preferred key
  // lies outside the pattern and still wins over the match, giving C:\P. The place is accepted in
  // lower case and the key with forward slashes. A dword comes back as bare upper-case
  // hexadecimal: 0x000000ff, that is 255, reads "FF" without prefix or leading zeros.
  s.load(defValues(R"(
    <Value Name="WILD" DataType="registry" RegPlace="HKEY_LOCAL_MACHINE" RegKey="SOFTWARE\Maker\App*">Path</Value>
    <Value Name="PREF" DataType="registry" RegPlace="hkey_local_machine" RegKey="SOFTWARE\Maker\App*" PreferredKey="SOFTWARE\Maker\Preferred">Path</Value>
    <Value Name="NUM" DataType="registry" RegPlace="HKEY_LOCAL_MACHINE" RegKey="SOFTWARE/Maker/Preferred">Count</Value>
    <Value Name="MISSING" DataType="registry" RegPlace="HKEY_LOCAL_MACHINE" RegKey="SOFTWARE\None" Default="dflt">Path</Value>
    <Value Name="KEPT" DataType="registry" RegPlace="HKEY_LOCAL_MACHINE" RegKey="SOFTWARE\None" UseOld="1" Default="dflt">Path</Value>
    <Value Name="NOPLACE" DataType="registry" RegKey="SOFTWARE\Maker\AppA" Default="d">Path</Value>)"));
  ASSERT_EQ(s.engine.readDefValues(s.engine.script), 0);
  EXPECT_EQ(s.value("WILD"), "C:\\A");
  EXPECT_EQ(s.value("PREF"), "C:\\P");
  EXPECT_EQ(s.value("NUM"), "FF");
  EXPECT_EQ(s.value("MISSING"), "dflt");
  EXPECT_EQ(s.value("KEPT"), "already");
  // The Default stands in only for an empty value: a kept value keeps its default as well.
  EXPECT_EQ(s.defaultOf("KEPT"), "");
  // Without RegPlace nothing is read: the declaration's empty value stays.
  EXPECT_EQ(s.value("NOPLACE"), "");
}

TEST(EngineVariableSources, ProductsProgramsFilesEnvironmentAndOtherLogs) {
  Sources s;
  // Products, running programs and uninstall logs are planted straight in the engine's own lists,
  // so the results do not depend on what the computer running the test has installed or started.
  s.engine.installedProducts.push_back({"Other Product", "", 0});
  s.engine.runningApps.push_back({"app.exe", "C:\\Apps\\Tarn"});
  // HOME has to exist before the section is read: the Directory attribute uses it as [HOME] and
  // the file checks as $HOME.
  s.engine.setVariable("HOME", "C:\\Apps");
  s.engine.setVariable("KEPTFILE", "from before");
  s.writeFile("C:\\other.log",
              "C:\\other.xml\r\nC:\\b.bak\r\nNUMVARS\t2\r\nVAR\tDIR\tD:\\Other\r\n"
              "VAR\tEMPTY\t\r\nFILE\tx\r\n");
  s.engine.uninstallLogs["Other"] = "C:\\other.log";
  // The environment belongs to the whole process and not to the fixture, which is why the test
  // empties the variable again at its end.
  plat::setEnv("TARN_TEST_VALUE", "from env");
  s.load(defValues(R"(
    <Value Name="INST" DataType="install_app">Other Product</Value>
    <Value Name="NOTINST" DataType="install_app" Default="no">Missing Product</Value>
    <Value Name="RUN" DataType="checkproc" Directory="[HOME]\Tarn">APP.EXE</Value>
    <Value Name="RUNELSEWHERE" DataType="checkproc" Directory="C:\Elsewhere">app.exe</Value>
    <Value Name="FILE" DataType="checkfile">$HOME/../other.log</Value>
    <Value Name="NOFILE" DataType="checkfile" Default="none">$HOME\missing.txt</Value>
    <Value Name="KEPTFILE" DataType="checkfile" UseOld="1" Default="kept">$HOME/../other.log</Value>
    <Value Name="ENV" DataType="envvar" Default="d">TARN_TEST_VALUE</Value>
    <Value Name="NOENV" DataType="envvar">TARN_TEST_UNSET_VARIABLE</Value>
    <Value Name="OTHERDIR" DataType="installvar" AppName="Other" Default="d">DIR</Value>
    <Value Name="OTHEREMPTY" DataType="installvar" AppName="Other" Default="d">EMPTY</Value>
    <Value Name="OTHERNONE" DataType="installvar" AppName="Nobody" Default="d">DIR</Value>)"));
  ASSERT_EQ(s.engine.readDefValues(s.engine.script), 0);
  EXPECT_EQ(s.value("INST"), "1");
  EXPECT_EQ(s.value("NOTINST"), "no");
  EXPECT_EQ(s.value("RUN"), "1");
  // The program is running, but from C:\Apps\Tarn and not from the directory asked for. Without a
  // Default the answer is "0", not an empty text. RUN succeeds because the name is compared
  // without regard to case and [HOME]\Tarn is expanded first.
  EXPECT_EQ(s.value("RUNELSEWHERE"), "0");
  // A file that is found yields its path, not "1". The slashes are turned round while the ".."
  // step stays in the text. With no Default attribute the default becomes "0".
  EXPECT_EQ(s.value("FILE"), "C:\\Apps\\..\\other.log");
  EXPECT_EQ(s.defaultOf("FILE"), "0");
  EXPECT_EQ(s.value("NOFILE"), "none");
  // A file that exists replaces even a value that UseOld keeps, and its Default becomes the
  // default.
  EXPECT_EQ(s.value("KEPTFILE"), "C:\\Apps\\..\\other.log");
  EXPECT_EQ(s.defaultOf("KEPTFILE"), "kept");
  EXPECT_EQ(s.value("ENV"), "from env");
  EXPECT_EQ(s.value("NOENV"), "");
  EXPECT_EQ(s.value("OTHERDIR"), "D:\\Other");
  // The other log does hold EMPTY, so its empty value is taken as found and "d" is not used. Only
  // OTHERNONE, whose application has no log, falls back to the Default.
  EXPECT_EQ(s.value("OTHEREMPTY"), "");
  EXPECT_EQ(s.value("OTHERNONE"), "d");
  plat::setEnv("TARN_TEST_VALUE", "");
}

TEST(EngineVariableSources, CommandLineArgumentsAndVariableSwitches) {
  Sources s;
  // Repeats are treated in two ways: of two -MODE arguments the later one counts, giving "b",
  // while X keeps the 1 of its first switch. FLAG is given without a value, and that empty value
  // still replaces the script's "on". ABSENT is not given at all, so its text "given" is used.
  s.arguments({"-MODE=a", "-MODE=b", "-FLAG", "-VARIABLE_X=1", "-variable_X=2",
               "-VARIABLE_DIR=D:\\Cli", "-VARIABLE_=nothing", "-VARIABLE_$TARN_TEST_CLI=set"});
  s.load(defValues(R"(
    <Value Name="MODE" DataType="cmdlinearg">full</Value>
    <Value Name="FLAG" DataType="cmdlinearg">on</Value>
    <Value Name="ABSENT" DataType="cmdlinearg">given</Value>
    <Value Name="DIR" DataType="value">C:\Script</Value>)"));
  // Emptied before loading, so that the "set" read back under this name can only have come from
  // the switch.
  plat::setEnv("TARN_TEST_CLI", "");
  ASSERT_EQ(s.engine.loadDefaultValues(nullptr), 0);
  EXPECT_EQ(s.value("MODE"), "b");
  EXPECT_EQ(s.value("FLAG"), "");
  EXPECT_EQ(s.value("ABSENT"), "given");
  EXPECT_EQ(s.value("X"), "1");
  EXPECT_EQ(s.value("DIR"), "D:\\Cli");
  EXPECT_EQ(s.value("$TARN_TEST_CLI"), "set");
  // A variable that only the command line made is kept out of both files; a defined one is not.
  EXPECT_FALSE(s.engine.isVariableIncluded("X", 1));
  EXPECT_FALSE(s.engine.isVariableIncluded("X", 2));
  // The second argument names the targets as bits: 1 for the action log, 2 for the saved answers,
  // 3 for the two together. DIR was also given on the command line, but the script defines it, so
  // it stays included.
  EXPECT_TRUE(s.engine.isVariableIncluded("DIR", 3));
  plat::setEnv("TARN_TEST_CLI", "");
}

TEST(EngineVariableSources, SavedAnswersComeAfterTheScriptAndBeforeTheCommandLine) {
  Sources s;
  // The saved file has DefValues as its root, without the installation element that surrounds the
  // section in a script.
  s.writeFile("C:\\saved.xml", R"(<DefValues>
 <Value Name="DIR" DataType="literal">D:\Saved $HOME</Value>
 <Value Name="KIND" DataType="literal">lite</Value>
 <Value Name="MODE" DataType="value">$KIND-mode</Value>
</DefValues>
)");
  s.engine.configFilePath = "C:\\saved.xml";
  s.arguments({"-VARIABLE_KIND=cli"});
  // The script alone would give DIR = C:\Home\Tarn, KIND = full and MODE = full. The saved answers
  // then set DIR and KIND and resolve $KIND-mode with KIND = lite. The switch comes last and
  // changes KIND to cli, which no longer reaches MODE: it stays lite-mode.
  s.load(defValues(R"(
    <Value Name="HOME" DataType="value">C:\Home</Value>
    <Value Name="DIR" DataType="value" Recalculate="1">$HOME\Tarn</Value>
    <Value Name="KIND" DataType="value">full</Value>
    <Value Name="MODE" DataType="value">$KIND</Value>)"));
  ASSERT_EQ(s.engine.loadDefaultValues(nullptr), 0);
  // A literal answer is stored as it stands: its "$" is not read as a reference.
  EXPECT_EQ(s.value("DIR"), "D:\\Saved $HOME");
  EXPECT_EQ(s.defaultOf("DIR"), "D:\\Saved $HOME");
  // A hand-written value answer keeps its meaning: a template.
  EXPECT_EQ(s.value("MODE"), "lite-mode");
  EXPECT_EQ(s.value("KIND"), "cli");
}

TEST(EngineVariableSources, ASavedAnswersFileThatCannotBeLoadedStopsTheDefaults) {
  Sources s;
  s.engine.configFilePath = "C:\\missing.xml";
  s.arguments({"-VARIABLE_X=1"});
  s.load(defValues(R"(<Value Name="A" DataType="value">a</Value>)"));
  RecordingUI ui;
  EXPECT_EQ(s.engine.loadDefaultValues(&ui), -1);
  ASSERT_EQ(ui.calls.size(), 1u);
  // rfind with position 0 matches only at the start of the text. The part between the parentheses
  // is left out of the comparison, and the end of the message is checked separately.
  EXPECT_EQ(
      ui.calls[0].rfind("messageBox(\"Error loading configuration file \"C:\\missing.xml\" (", 0),
      0u);
  EXPECT_NE(ui.calls[0].find("). Installation can not continue.\", 1)"), std::string::npos)
      << ui.calls[0];
  // The command line is applied all the same.
  EXPECT_EQ(s.value("X"), "1");

  // Uninstalling from an action log reads no saved answers.
  Sources u;
  u.engine.configFilePath = "C:\\missing.xml";
  u.writeFile("C:\\a.log", "x\r\n");
  // An open action log is what makes this an uninstallation. The file holds no variables block and
  // the answers file is missing, yet loading the defaults must return 0.
  u.engine.actionLog.reset(TUtils::fopenUtf8("C:\\a.log", "rb"));
  u.load(defValues(R"(<Value Name="A" DataType="value">a</Value>)"));
  EXPECT_EQ(u.engine.loadDefaultValues(&ui), 0);
  u.engine.actionLog.reset();
}

TEST(EngineVariableSources, TheVariablesListingHidesPasswords) {
  Sources s;
  s.engine.setDebugLog(&s.log, 2);
  // The field is called PASSWORD and the variable password, so the value is hidden only if the
  // names are matched without regard to case.
  s.load(R"(<QuillGroupInstallation>
    <Dialogs><Account><Field Type="Password">PASSWORD</Field></Account></Dialogs>
    <DefValues>
      <Value Name="DIR" DataType="value">C:\Tarn</Value>
      <Value Name="password" DataType="value">secret</Value>
      <Value Name="MODE" DataType="cmdlinearg">full</Value>
    </DefValues></QuillGroupInstallation>)");
  // The dialogs have to be read before the defaults are loaded, because the Password field is what
  // marks the variable as one to hide and the listing is written during the load.
  ASSERT_EQ(s.engine.readDialogs(false), 0);
  s.arguments({"-MODE=lite"});
  ASSERT_EQ(s.engine.loadDefaultValues(nullptr), 0);
  std::vector<std::string> lines = s.log.lines();
  std::vector<std::string> listing;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A later header replaces an earlier match, so the last listing is the one compared. It is
    // taken up to the end of the log, which means that a line logged after the listing fails the
    // test as well.
    if (lines[i].rfind("Installation variables used", 0) == 0) {
      listing.assign(lines.begin() + static_cast<long>(i), lines.end());
    }
  }
  // The default follows in parentheses only where it differs from the value: MODE is "lite" with
  // the default "full", while DIR equals its default and stands alone.
  EXPECT_EQ(listing,
            (std::vector<std::string>{"Installation variables used (3):", "  [DIR] = \"C:\\Tarn\"",
                                      "  [password] = \"***\"", "  [MODE] = \"lite\" (full)"}));
}

// --- Exclusion list ---

TEST(EngineVariableSources, ExclusionListFromControlVariablesFieldsAndTheScript) {
  Sources s;
  // ExcludeFrom is a list separated by semicolons and read without regard to case: log gives 1,
  // config 2, all 3, and no attribute also 3. "CONFIG;x" gives 2 because x adds nothing, and
  // "other" makes an entry of 0 that excludes from neither file. The element without text makes no
  // entry.
  s.load(R"(<QuillGroupInstallation>
    <InstallerControlVariables>
      <PreviousInstallation>PREV</PreviousInstallation>
      <ShouldUninstall>SHOULD</ShouldUninstall>
      <CustomizeSettings>CUSTOM</CustomizeSettings>
      <DlgCondition>DLG</DlgCondition>
    </InstallerControlVariables>
    <Dialogs>
      <Main Special="HasSubDialogs">
        <Field ValidationVariable="DIR_OK">DIR</Field>
        <TaskList><Sub/></TaskList>
        <SubDialogs><Sub><Field Type="Password" ValidationVariable="PW_OK">Secret</Field></Sub></SubDialogs>
      </Main>
    </Dialogs>
    <InstallerExcludeVariables>
      <V ExcludeFrom="log">LOGVAR</V>
      <V ExcludeFrom="CONFIG;x">CONFIGVAR</V>
      <V ExcludeFrom="log;All">ALLVAR</V>
      <V>PLAIN</V>
      <V ExcludeFrom="other">NOTHING</V>
      <V ExcludeFrom="log"></V>
    </InstallerExcludeVariables></QuillGroupInstallation>)");
  // The three calls append to one list, so their order is the order of the entries expected below:
  // control variables, then dialog fields, then the script's own list. PW_OK and Secret sit in a
  // sub-dialog, so nested dialogs have to be read too.
  ASSERT_EQ(s.engine.readControlVariables(), 0);
  ASSERT_EQ(s.engine.readDialogs(false), 0);
  s.engine.readExcludedVariables();

  std::vector<std::string> entries;
  for (const StringIntPair& e : s.engine.excludedVariables) {
    entries.push_back(std::string(e.text.text()) + "=" + std::to_string(e.value));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"PREV=2", "CUSTOM=3", "DLG=3", "DIR_OK=3", "PW_OK=3",
                                               "Secret=3", "LOGVAR=1", "CONFIGVAR=2", "ALLVAR=3",
                                               "PLAIN=3", "NOTHING=0"}));
  // Validation variables are defined at once as "1".
  EXPECT_EQ(s.value("DIR_OK"), "1");
  EXPECT_STREQ(s.record("PW_OK")->templateText.c_str(), "1");

  // Entries of the list match by exact case, so "logvar" is included although LOGVAR is not.
  // Password fields are matched in either case: SECRET and secret are both kept out of both files.
  // A null name counts as not included.
  struct Case {
    const char* name;
    bool inLog, inConfig;
  } cases[] = {{"LOGVAR", false, true},  {"CONFIGVAR", true, false}, {"PREV", true, false},
               {"SHOULD", true, true},   {"NOTHING", true, true},    {"logvar", true, true},
               {"SECRET", false, false}, {"secret", false, false},   {nullptr, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null");
    EXPECT_EQ(s.engine.isVariableIncluded(c.name, 1), c.inLog);
    EXPECT_EQ(s.engine.isVariableIncluded(c.name, 2), c.inConfig);
  }
}

// --- The variables block ---

TEST(EngineVariableSources, ABlockWrittenAndReadBackGivesTheSameTable) {
  Sources s;
  s.engine.setVariable("DIR", "D:/App");
  s.engine.setVariable("MODE", "full");
  s.engine.setVariable("EMPTY", "");
  s.engine.setVariable("LONG", std::string(1500, 'v').c_str());
  // The blank in the name must survive the round trip: fields are separated by TABs, so a blank
  // does not end one.
  s.engine.setVariable("Mixed Name", "x y");
  const std::string block = s.writeBlock();
  EXPECT_EQ(block.rfind("NUMVARS\t5\r\nVAR\tDIR\tD:/App\r\nVAR\tMODE\tfull\r\nVAR\tEMPTY\t\r\n", 0),
            0u);
  // The long value is written whole, not cut at the log line's limit.
  EXPECT_NE(block.find("VAR\tLONG\t" + std::string(1500, 'v') + "\r\n"), std::string::npos);

  Sources r;
  // The lines before NUMVARS are skipped, and reading stops after the five counted lines. The FILE
  // line behind them is therefore not taken for a malformed variable, and the result, the number
  // of such lines, is 0.
  EXPECT_EQ(r.readBlock("C:\\install.xml\r\nC:\\backup.bak\r\n" + block + "FILE\tC:\\a\r\n"), 0);
  // An assertion that stops the test, because the loop below uses the positions of one table to
  // index the other.
  ASSERT_EQ(r.engine.variables.count(), s.engine.variables.count());
  for (int i = 0; i < s.engine.variables.count(); ++i) {
    EXPECT_STREQ(r.engine.variables.at(i).name.c_str(), s.engine.variables.at(i).name.c_str());
    EXPECT_STREQ(r.engine.variables.at(i).value.c_str(), s.engine.variables.at(i).value.c_str());
  }
}

TEST(EngineVariableSources, TabsAndLineBreaksInAValueBecomeBlanks) {
  Sources s;
  // Each of the three characters becomes one blank, so "\r\n" leaves two. Left as it is, the TAB
  // would end the value field at "one", and the line break would start a line that NUMVARS does
  // not count.
  s.engine.setVariable("NOTE", "one\ttwo\r\nthree");
  s.engine.setVariable("AFTER", "kept");
  const std::string block = s.writeBlock();
  EXPECT_EQ(block, "NUMVARS\t2\r\nVAR\tNOTE\tone two  three\r\nVAR\tAFTER\tkept\r\n");
  EXPECT_TRUE(s.log.hasLineContaining("WARNING: Variable [NOTE] holds a TAB or a line break"));

  Sources r;
  EXPECT_EQ(r.readBlock(block), 0);
  EXPECT_EQ(r.value("NOTE"), "one two  three");
  EXPECT_EQ(r.value("AFTER"), "kept");
}

TEST(EngineVariableSources, PasswordsAndExcludedVariablesStayOutOfTheBlock) {
  Sources s;
  s.load(R"(<QuillGroupInstallation><Dialogs><Account>
      <Field Type="Password">Secret</Field><Field Type="EditBox">USER</Field>
    </Account></Dialogs></QuillGroupInstallation>)");
  ASSERT_EQ(s.engine.readDialogs(false), 0);
  s.engine.readExcludedVariables();
  s.engine.setVariable("USER", "me");
  s.engine.setVariable("SECRET", "hunter2");
  // NUMVARS gives the number of lines written, 1, and not the size of the table, which also holds
  // SECRET. The two must agree because the reader goes by the count: one that is too high ends in
  // the end-of-file error.
  EXPECT_EQ(s.writeBlock(), "NUMVARS\t1\r\nVAR\tUSER\tme\r\n");
}

TEST(EngineVariableSources, ReadingBlocksThatAreMalformedOrShort) {
  Sources s;
  // Blanks around values are dropped; a malformed line is counted and logged.
  EXPECT_EQ(s.readBlock("NUMVARS\t4\r\nVAR\tA\t  padded  \r\nVAR\tB\r\n"
                        "VAR\tC\t padded \textra\r\nnonsense\r\n"),
            1);
  EXPECT_EQ(s.value("A"), "padded");
  EXPECT_EQ(s.value("B"), "");
  EXPECT_EQ(s.value("C"), "padded");  // also when another TAB field follows
  EXPECT_TRUE(s.log.hasLineContaining(
      "ERROR: Format error in variable format in log file (Read buff: nonsense)"));

  // In the second case NUMVARS is present but not at the start of its line, which counts as a
  // parsing error and not as a missing number. In the last, 0x3 is read as hexadecimal 3, so the
  // two variables that follow are one too few.
  struct Case {
    const char* bytes;
    const char* error;
  } cases[] = {
      {"FILE\tx\r\n", "ERROR: No variable number found in the provided log file!"},
      {"x NUMVARS 2\r\n", "ERROR: Error parsing the number of variables in log file!"},
      {"NUMVARS\tmany\r\n", "ERROR: Error parsing the number of variables in log file!"},
      {"NUMVARS\t0x3\r\nVAR\tA\t1\r\nVAR\tB\t2\r\n",
       "ERROR: Encountered EOF before expected number of variables (3)!"},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so that the B checked below can only come from the block just
    // read.
    Sources t;
    try {
      t.readBlock(c.bytes);
      ADD_FAILURE() << "no error for " << c.bytes;
    } catch (const GenericError& error) {
      EXPECT_STREQ(error.getMessage(), c.error);
    }
    if (std::string(c.bytes).find("0x3") != std::string::npos) {
      EXPECT_EQ(t.value("B"), "2") << "lines before the end stay stored";
    }
  }
  // A null file is reported by an exception, not by a count of malformed lines.
  EXPECT_THROW(s.engine.readVariablesFromLog(nullptr), InstallerError);
}

TEST(EngineVariableSources, OneVariableOfAnotherLogAndThePreviousInstallation) {
  Sources s;
  // The header counts two variables but three follow, so LATE lies outside the block. EMPTY has no
  // value field at all and must still be found, with an empty value.
  s.writeFile("C:\\other.log",
              "C:\\x.xml\r\nNUMVARS\t2\r\nVAR\tDIR\tD:\\Other\r\nVAR\tEMPTY\r\nVAR\tLATE\t1\r\n");
  // The start text makes it visible if a successful lookup leaves the buffer as it was.
  char value[16] = "untouched";
  EXPECT_TRUE(s.engine.readVariableFromLogFile("C:\\other.log", "DIR", value, sizeof value));
  EXPECT_STREQ(value, "D:\\Other");
  EXPECT_TRUE(s.engine.readVariableFromLogFile("C:\\other.log", "EMPTY", value, sizeof value));
  EXPECT_STREQ(value, "");
  s.writeFile("C:\\fields.log", "NUMVARS\t1\r\nVAR\tDIR\t D:\\Other \textra\r\n");
  EXPECT_TRUE(s.engine.readVariableFromLogFile("C:\\fields.log", "DIR", value, sizeof value));
  EXPECT_STREQ(value, "D:\\Other");
  // Names compare exactly, and only the counted lines are looked at.
  EXPECT_FALSE(s.engine.readVariableFromLogFile("C:\\other.log", "dir", value, sizeof value));
  EXPECT_FALSE(s.engine.readVariableFromLogFile("C:\\other.log", "LATE", value, sizeof value));
  EXPECT_FALSE(s.engine.readVariableFromLogFile("C:\\missing.log", "DIR", value, sizeof value));
  EXPECT_FALSE(s.engine.readVariableFromLogFile(nullptr, "DIR", value, sizeof value));

  s.engine.readPreviousInstallVariables("C:\\other.log");
  EXPECT_EQ(s.value("DIR"), "D:\\Other");
  // Here a missing log is an error, whereas readVariableFromLogFile above answers false for the
  // same path.
  EXPECT_THROW(s.engine.readPreviousInstallVariables("C:\\missing.log"), InstallerError);

  // The product's own log, found through its uninstall entry.
  s.load(
      R"(<QuillGroupInstallation><ProductDesc><Fullname>Tarn</Fullname></ProductDesc></QuillGroupInstallation>)");
  try {
    // With a null path the log is looked up under the product's Fullname. No entry for "Tarn"
    // exists yet, so the call must fail with that name in its message.
    s.engine.readPreviousInstallVariables(nullptr);
    ADD_FAILURE();
  } catch (const GenericError& error) {
    EXPECT_STREQ(error.getMessage(), "ERROR: Obtaining actionlog filename (Tarn)");
  }
  s.engine.uninstallLogs["Tarn"] = "C:\\other.log";
  // Changed first, so that the value checked afterwards proves the log was read again and replaces
  // what is in the table.
  s.engine.setVariable("DIR", "changed");
  s.engine.readPreviousInstallVariables(nullptr);
  EXPECT_EQ(s.value("DIR"), "D:\\Other");
}

// --- Earlier installations' logs and overrides ---

TEST(EngineVariableSources, LogsOfEarlierAndLegacyInstallations) {
  Sources s;
  s.engine.setVariable("DIR", "C:\\Product");
  // The directory must exist before writeFile can put the log into it.
  plat::createDirectory("C:\\Product");
  s.writeFile("C:\\Product\\install.log", "x\r\n");
  s.writeFile("C:\\legacy.log", "x\r\n");
  // [DIR]//install.log has to be expanded and cleaned to C:\Product\install.log. Of the three
  // legacy entries only "Old" counts: the file of "Gone" does not exist, and the last one has no
  // AppName, so it brings a warning although its file is there.
  s.load(R"(<QuillGroupInstallation><ProductDesc><Fullname>Tarn</Fullname></ProductDesc>
    <Installation><Uninstall>
      <InstallLogFile>[DIR]//install.log</InstallLogFile>
      <LegacyInstallLogFile AppName="Old">C:\legacy.log</LegacyInstallLogFile>
      <LegacyInstallLogFile AppName="Gone">C:\gone.log</LegacyInstallLogFile>
      <LegacyInstallLogFile>C:\legacy.log</LegacyInstallLogFile>
    </Uninstall></Installation></QuillGroupInstallation>)");
  EXPECT_TRUE(s.engine.detectPreviousInstallLogs(false));
  EXPECT_EQ(s.engine.previousInstallState, 2);
  // Counts the legacy logs alone, while the list also holds the product's own log, which comes
  // first.
  EXPECT_EQ(s.engine.legacyLogCount, 1);
  std::vector<std::string> pairs;
  for (const StringPair& p : s.engine.previousInstallLogs) {
    pairs.push_back(std::string(p.first.text()) + "|" + p.second.text());
  }
  EXPECT_EQ(pairs,
            (std::vector<std::string>{"Tarn|C:\\Product\\install.log", "Old|C:\\legacy.log"}));
  EXPECT_TRUE(
      s.log.hasLineContaining("WARNING: Previous installation log detected with no "
                              "previous installation in registry"));
  EXPECT_TRUE(
      s.log.hasLineContaining("WARNING: No Application name specified to a legacy application!"));
  EXPECT_TRUE(s.log.hasLineContaining("(1 > 0)"));

  // A registered product looks only for legacy logs; an uninstallation for nothing.
  Sources r;
  r.load(
      R"(<QuillGroupInstallation><Installation><Uninstall><InstallLogFile>C:\x.log</InstallLogFile></Uninstall></Installation></QuillGroupInstallation>)");
  // The log does exist, so the false results below come from the state or the argument and not
  // from a missing file.
  r.writeFile("C:\\x.log", "x");
  r.engine.previousInstallState = 1;
  EXPECT_FALSE(r.engine.detectPreviousInstallLogs(false));
  EXPECT_EQ(r.engine.previousInstallLogs.count(), 0);
  r.engine.previousInstallState = 0;
  EXPECT_FALSE(r.engine.detectPreviousInstallLogs(true));
  EXPECT_EQ(r.engine.previousInstallState, 0);
}

TEST(EngineVariableSources, OverridesForAnotherProductsUninstallation) {
  Sources s;
  s.engine.setVariable("KEEP", "yes");
  s.engine.setVariable("DIR", "C:\\Tarn");
  // For product "b" the list "A;B" matches without regard to case, so KEEP is handed over; DIR is
  // meant for C only. A Variable without an AppList applies to every product. From names the
  // source, so TARGET receives the value of DIR. The second block is skipped because its condition
  // fails.
  s.load(R"(<QuillGroupInstallation><Installation>
    <UninstallOverrides>
      <Variable AppList="A;B">KEEP</Variable>
      <Variable AppList="C">DIR</Variable>
      <Variable From="DIR">TARGET</Variable>
      <Variable From="NOPE">X</Variable>
      <Variable From="TEMP_DIR">Y</Variable>
      <Other>KEEP</Other>
    </UninstallOverrides>
    <UninstallOverrides Condition="1==0"><Variable>DIR</Variable></UninstallOverrides>
  </Installation></QuillGroupInstallation>)");
  FakeOsInstaller other;
  s.engine.applyUninstallOverrides(&other, "b");
  char value[64] = {};
  EXPECT_EQ(other.getVariable("KEEP", value, sizeof value), 0);
  EXPECT_STREQ(value, "yes");
  EXPECT_EQ(other.getVariable("DIR", value, sizeof value), -1);
  EXPECT_GE(other.getVariable("TARGET", value, sizeof value), 0);
  EXPECT_STREQ(value, "C:\\Tarn");
  // KEEP and TARGET only: the two refused sources bring warnings and must not leave X or Y behind,
  // not even as empty variables.
  EXPECT_EQ(other.variables.count(), 2);
  EXPECT_TRUE(s.log.hasLineContaining(
      "WARNING: Trying to override uninstall variable with nonexisting variable name NOPE"));
  EXPECT_TRUE(s.log.hasLineContaining(
      "WARNING: Trying to override uninstall variable with a predefined one TEMP_DIR"));
}

TEST(EngineVariableSources, ASecondEngineReportsIntoTheFirstOnesList) {
  Sources s;
  // Declared after s and therefore destroyed before it, so the shared list is still there while
  // this engine goes away.
  FakeOsInstaller other;
  other.setReportList(s.engine.reportList);
  // The second engine only borrows the list, so it must not be marked as the owner.
  EXPECT_EQ(other.ownsReportList, 0);
  other.reportList->addLine("shared");
  EXPECT_EQ(s.engine.reportList->count(), 1);
}

}  // namespace
