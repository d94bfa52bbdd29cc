// Install script loading: the tables built from the script (install types, file sets and files,
// control-variable names, colour theme), the search for earlier installations, and Installer::run's
// start-up from the payload or from an action log up to the front end's run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/RecordingUI.h"
#include "engine/testing/TestCabinet.h"
#include "engine/testing/TestEngine.h"
#include "engine/ColourTheme.h"
#include "engine/LogTargets.h"
#include "plat/FileOps.h"
#include "tutils/FileOpen.h"

namespace {

// Gives two ways in. load only parses, and the test then calls the one reader it is about; run
// goes through the engine's whole start-up. Two logs are kept apart: runLog receives the lines of
// the run, while the inherited log receives the engine's warnings and details.
struct Loading : TestEngine {
  CapturingConsole runLog;
  RecordingUI ui;

  void load(const std::string& xml) { engine.script.parse(xml.c_str()); }
  // The payload entry is made even for an empty text. Tests that start from an action log pass "",
  // so a start that succeeds proves the script was taken from the path in the log.
  int run(const std::string& xml) {
    engine.payload["install.xml"] = xml;
    return engine.run(&ui, &runLog);
  }
  // Creates no folders, so a test has to create the parent folder first. Binary mode keeps the CR
  // LF that the log reader is given.
  void writeFile(const std::string& windowsPath, const std::string& bytes) {
    std::ofstream out(root.hostPath(windowsPath), std::ios::binary);
    out << bytes;
  }
  TestCabinet cabinet;

  // The cabinet keeps its entries between calls, so the same alias can be added twice to build a
  // payload with duplicates.
  void addPayloadEntry(const char* alias, uint32_t size) {
    cabinet.add(alias, size);
    cabinet.list(engine.payloadEntries);
  }
  // The file records the parser appended after the blank ones.
  std::vector<const InstallFileRecord*> parsedFiles() {
    // The pointers lead into the engine's own table. Collect them after readFileSets and do not
    // read another script while using them.
    std::vector<const InstallFileRecord*> out;
    for (int i = 256; i < engine.files.count(); ++i) out.push_back(&engine.files.at(i));
    return out;
  }
};

const char kProduct[] =
    "<ProductDesc><Fullname>Tarn</Fullname><MajorVersion>2</MajorVersion>"
    "<MinorVersion>10</MinorVersion><MinestVersion>03</MinestVersion></ProductDesc>";

// The text with the first occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Text without a match comes back unchanged and without complaint, so a misspelt `from` leaves a
  // test running on the plain script.
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The body lands next to ProductDesc, not inside it. Tests that need more elements inside replace
// "</ProductDesc>" with the elements followed by that same tag.
std::string script(const std::string& body) {
  return std::string("<QuillGroupInstallation>") + kProduct + body + "</QuillGroupInstallation>";
}

// --- Tables ---

TEST(EngineScriptLoading, InstallTypesFileSetsAndTheirFiles) {
  Loading l;
  l.addPayloadEntry("two", 10);
  l.addPayloadEntry("xone", 20);
  l.addPayloadEntry("two", 30);  // a later entry of an alias wins
  l.load(script(R"(
    <InstallType Name="Full" Default="1" EditFileSets="1"><Desc>Everything</Desc></InstallType>
    <InstallType Name="Lean" Default="1"/>
    <FileSet Desc="no name"><FN>skipped</FN></FileSet>
    <FileSet Name="Main" Desc="Main files" Condition="[MODE]=='full'">
      <FN Dest="[INSTALLDIR]\bin" Condition="1" Log="Cleanup" BackupExisting="" ExpandVarsInFile="0">x/one</FN>
      <FN Executable="1" StripExeExt="1==1" OkIfMissing="1">two</FN>
      <Other>not a file</Other>
      <FN/>
    </FileSet>
    <FileSet Name="Extra">
      <FN Alias="tool" StripExeExt="1">tools\sub/</FN>
      <FN Executable="" StripExeExt="1==0">bin\app.exe</FN>
    </FileSet>)"));
  // One call fills the install types, the file sets and the file records. The payload entries have
  // to be in place before it, as the sizes come from them.
  ASSERT_EQ(l.engine.readFileSets(), 0);

  ASSERT_EQ(l.engine.installTypes.count(), 2);
  EXPECT_STREQ(l.engine.installTypes.at(0).name.c_str(), "Full");
  EXPECT_STREQ(l.engine.installTypes.at(0).description.c_str(), "Everything");
  EXPECT_EQ(l.engine.installTypes.at(0).defaultFlag, 1);
  EXPECT_EQ(l.engine.installTypes.at(0).editFileSets, 1);
  EXPECT_EQ(l.engine.installTypes.at(1).defaultFlag, 0) << "Default without EditFileSets";

  // The table starts with 64 blank sets, so the first parsed one has index 64. The FileSet without
  // a name adds no entry, nor does the file inside it, so there are 66 and not 67.
  ASSERT_EQ(l.engine.fileSets.count(), 64 + 2);
  EXPECT_STREQ(l.engine.fileSets.at(64).name.c_str(), "Main");
  EXPECT_STREQ(l.engine.fileSets.at(64).description.c_str(), "Main files");
  EXPECT_STREQ(l.engine.fileSets.at(64).condition.c_str(), "[MODE]=='full'");

  // Each set's entries in reverse document order.
  std::vector<const InstallFileRecord*> f = l.parsedFiles();
  // Main gives two records and Extra two. The empty FN and the element that is not an FN give
  // none.
  ASSERT_EQ(f.size(), 4u);
  EXPECT_STREQ(f[0]->alias.c_str(), "two");
  EXPECT_STREQ(f[0]->fileName.c_str(), "two");
  // The payload lists "two" with sizes 10 and 30, and the record gets the later one.
  EXPECT_EQ(f[0]->size, 30);
  EXPECT_EQ(f[0]->fileSetIndex, 64);
  EXPECT_EQ(f[0]->executable, 1);
  // The attribute is evaluated as a condition: "1==1" turns it on here, and "1==0" turns it off
  // for app.exe below.
  EXPECT_EQ(f[0]->stripExeExt, 1);
  EXPECT_EQ(f[0]->okIfMissing, 1);
  // Without a Log attribute the target is 1, the same as for "Uninstall". Log="Cleanup" gives 2
  // for the next record.
  EXPECT_EQ(f[0]->logTargets, 1);
  // The alias is the FN text with its separators taken out, so "x/one" becomes "xone" and matches
  // the payload entry of size 20. The file name is the part after the separator.
  EXPECT_STREQ(f[1]->alias.c_str(), "xone");
  EXPECT_STREQ(f[1]->fileName.c_str(), "one");
  EXPECT_EQ(f[1]->size, 20);
  EXPECT_STREQ(f[1]->dest.c_str(), "[INSTALLDIR]\\bin");
  EXPECT_STREQ(f[1]->condition.c_str(), "1");
  EXPECT_EQ(f[1]->expandVarsInFile, 1) << "present with the value 0";
  // For this attribute being present is enough: it is written with an empty value and still counts
  // as set.
  EXPECT_EQ(f[1]->backupExisting, 1);
  EXPECT_EQ(f[1]->logTargets, 2);
  EXPECT_EQ(f[1]->executable, 0);
  // A backslash is taken out of the alias just like a slash.
  EXPECT_STREQ(f[2]->alias.c_str(), "binapp.exe");
  EXPECT_STREQ(f[2]->fileName.c_str(), "app.exe");
  EXPECT_EQ(f[2]->stripExeExt, 0) << "its condition is false";
  EXPECT_EQ(f[2]->fileSetIndex, 65);
  // An explicit Alias replaces the one made from the text, but the file name still comes from the
  // text.
  EXPECT_STREQ(f[3]->alias.c_str(), "tool");
  EXPECT_STREQ(f[3]->fileName.c_str(), "sub/") << "a separator at the end stays in the name";
  EXPECT_EQ(f[3]->stripExeExt, 0) << "StripExeExt without Executable";
  // No payload entry is called "tool". The record is still made, with size 0.
  EXPECT_EQ(f[3]->size, 0);
}

// The file records' texts are cut at their capacities on a character boundary (a name cut inside
// a two-byte character loses it whole), whether or not they share bytes (the name ends the alias
// made from the FN text; the files of a folder share their destination); and every record keeps
// its texts when there are more of them than one block of the pool holds.
TEST(EngineScriptLoading, FileTextsAreCutAtTheirCapacitiesAndKeptForEveryFile) {
  Loading l;
  // Names hold 258 bytes. The 257 letters leave room for one more byte, which is the first half of
  // the two-byte character, so the cut has to step back to 257.
  const std::string longName = std::string(257, 'n') + "\xc3\xa9.txt";  // the cut falls in the é
  const std::string longDest = "[INSTALLDIR]\\" + std::string(1600, 'd');
  // The first file exceeds the limits for name, alias, destination and condition at once. The
  // second exceeds only the alias, given explicitly, and has no destination or condition.
  std::string files = "<FN Dest=\"" + longDest + "\" Condition=\"" + std::string(600, 'c') +
                      "\">dir/" + longName + "</FN>" + "<FN Alias=\"" + std::string(300, 'a') +
                      "\">dir/plain.txt</FN>";
  const int kMany = 3000;
  // A hundred files share each folder. File 250, for example, has the destination [INSTALLDIR]\d2,
  // the name f250.txt and the alias filesd2f250.txt.
  for (int i = 0; i < kMany; ++i) {
    files += "<FN Dest=\"[INSTALLDIR]\\d" + std::to_string(i / 100) + "\">files/d" +
             std::to_string(i / 100) + "/f" + std::to_string(i) + ".txt</FN>";
  }
  l.load(script("<FileSet Name=\"Main\">" + files + "</FileSet>"));
  ASSERT_EQ(l.engine.readFileSets(), 0);
  std::vector<const InstallFileRecord*> f = l.parsedFiles();
  ASSERT_EQ(f.size(), static_cast<size_t>(kMany + 2));
  // Reverse document order: the two first files come last.
  const InstallFileRecord& cut = *f[kMany + 1];
  // The whole two-byte character is gone and with it the extension, which lay beyond the cut.
  EXPECT_EQ(cut.fileName.str(), std::string(257, 'n'));
  // The alias is cut on its own, not built from the cut name. "dir" takes 3 of its 258 bytes,
  // which leaves room for 255 letters.
  EXPECT_EQ(cut.alias.str(), "dir" + std::string(255, 'n'));
  EXPECT_EQ(cut.dest.str(), longDest.substr(0, InstallFileRecord::kDestMax));
  EXPECT_EQ(cut.condition.str(), std::string(510, 'c'));
  const InstallFileRecord& aliased = *f[kMany];
  EXPECT_EQ(aliased.alias.str(), std::string(258, 'a'));
  EXPECT_STREQ(aliased.fileName.c_str(), "plain.txt");
  // Absent attributes must read as empty, not as the texts of the neighbouring record.
  EXPECT_TRUE(aliased.dest.empty());
  EXPECT_TRUE(aliased.condition.empty());
  for (int i = 0; i < kMany; ++i) {
    // The order is reversed, so file i sits at 2999 - i: file 0 at index 2999 and file 2999 at
    // index 0. The two long files follow at 3000 and 3001.
    const InstallFileRecord& file = *f[static_cast<size_t>(kMany - 1 - i)];
    const std::string folder = "d" + std::to_string(i / 100);
    const std::string name = "f" + std::to_string(i) + ".txt";
    // ASSERT ends the test at the first wrong record; EXPECT could print thousands of failures for
    // one broken pool block.
    ASSERT_EQ(file.dest.str(), "[INSTALLDIR]\\" + folder) << i;
    ASSERT_EQ(file.alias.str(), "files" + folder + name) << i;
    ASSERT_EQ(file.fileName.str(), name) << i;
  }
}

// Uninstall counts 1 and Cleanup 2, added together when both are named. None gives 0 wherever it
// stands in the list. A missing or empty text means the default of 1, but an unknown word does
// not: it gives 0. Case and empty parts between semicolons do not matter.
TEST(EngineScriptLoading, LogTargets) {
  struct Case {
    const char* text;
    int targets;
  } cases[] = {{nullptr, 1},          {"", 1},
               {"Cleanup", 2},        {"Uninstall;Cleanup", 3},
               {"Uninstall;None", 0}, {"None;Uninstall", 0},
               {"UNINSTALL", 1},      {"other", 0},
               {";;cleanup;", 2}};
  for (const Case& c : cases) {
    // A null text must not be streamed as a C string, so the message names it instead.
    EXPECT_EQ(parseLogTargets(c.text), c.targets) << (c.text ? c.text : "null");
  }
}

TEST(EngineScriptLoading, ControlVariableNamesAndTheirWarnings) {
  Loading l;
  l.load(script(R"(<InstallerControlVariables>
      <PreviousInstallation>PREV</PreviousInstallation>
      <ShouldUninstall></ShouldUninstall>
      <InstallError>IERR</InstallError>
    </InstallerControlVariables>)"));
  ASSERT_EQ(l.engine.readControlVariables(), 0);
  EXPECT_STREQ(l.engine.controlVariableNames[kRolePreviousInstallation].c_str(), "PREV");
  // A tag that is present but empty leaves the role without a name and is warned about, as is
  // DlgCondition, which the script leaves out altogether.
  EXPECT_STREQ(l.engine.controlVariableNames[kRoleShouldUninstall].c_str(), "");
  EXPECT_STREQ(l.engine.controlVariableNames[kRoleInstallError].c_str(), "IERR");
  EXPECT_TRUE(
      l.log.hasLineContaining("WARNING: Missing tag data for variable specifier in the "
                              "installation template. (tag ShouldUninstall)"));
  EXPECT_TRUE(l.log.hasLineContaining("(tag DlgCondition)"));
  // The legacy, external legacy and count roles are warned about only where the script needs them.
  EXPECT_FALSE(l.log.hasLineContaining("(tag LegacyInstallation)"));
  EXPECT_FALSE(l.log.hasLineContaining("(tag ExternalLegacyInstallation)"));
  EXPECT_FALSE(l.log.hasLineContaining("(tag InstallationsCount)"));
  // A role without a variable name cannot be set, and the caller learns it from -1. The named role
  // is set and gives 0.
  EXPECT_EQ(l.engine.setControlVariable(kRoleShouldUninstall, "1"), -1);
  EXPECT_EQ(l.engine.setControlVariable(kRoleInstallError, "1"), 0);

  Loading w;
  // Here the product lists a legacy application and the script has a cleanup element, while no
  // variable is named for any role. Now the legacy and count roles are warned about too.
  w.load(
      "<QuillGroupInstallation><ProductDesc><LegacyApplication>Old</LegacyApplication>"
      "</ProductDesc><InstallationCleanup/><InstallerControlVariables/></QuillGroupInstallation>");
  ASSERT_EQ(w.engine.readControlVariables(), 0);
  EXPECT_TRUE(w.log.hasLineContaining("(tag LegacyInstallation)"));
  EXPECT_TRUE(w.log.hasLineContaining("(tag InstallationsCount)"));

  Loading none;
  none.load(script(""));
  // A script without the InstallerControlVariables element gives 1, which sets it apart from the 0
  // of a script where the element is merely empty.
  EXPECT_EQ(none.engine.readControlVariables(), 1);
}

TEST(EngineScriptLoading, ColourThemeElements) {
  Loading l;
  l.load(script(R"(<ColourTheme>
      <DialogBackground>FF8000</DialogBackground>
      <activetext>00FF00</activetext>
      <InactiveText Condition="1==0">123456</InactiveText>
      <ListBackground/>
      <Sparkle>FFFFFF</Sparkle>
      <CustomGroup Name="Links">0000FF</CustomGroup>
      <CustomGroup>0000FF</CustomGroup>
    </ColourTheme>)"));
  ASSERT_EQ(l.engine.readColourTheme(), 0);
  EXPECT_EQ(l.engine.hasColourTheme(), 1);
  // The script writes red, green, blue, while the slot holds blue, green, red from the high byte
  // down: FF8000 becomes 0x000080FF.
  EXPECT_EQ(l.engine.colourTheme.slot(kSlotDialogBackground), 0x000080FF);
  // The element is written in lower case, so the names are matched without regard to case.
  EXPECT_EQ(l.engine.colourTheme.slot(kSlotActiveText), 0x0000FF00);
  // -1 marks a slot that was not set, here because the condition is false and in the next line
  // because the element has no text.
  EXPECT_EQ(l.engine.colourTheme.slot(kSlotInactiveText), -1);
  EXPECT_EQ(l.engine.colourTheme.slot(kSlotListBackground), -1);
  // A custom group is reached by its name with "Group:" in front, and its colour gets the same
  // change of byte order: 0000FF becomes 0x00FF0000.
  EXPECT_EQ(l.engine.colourTheme.colourFromText("Group:Links"), 0x00FF0000);
  EXPECT_TRUE(l.log.hasLineContaining(
      "WARNING: Colour theme tag is not supported by installer: \"Sparkle\""));
  EXPECT_TRUE(
      l.log.hasLineContaining("WARNING: Theme custom group tag missing a 'Name' attribute!"));

  Loading empty;
  empty.load(script("<ColourTheme/>"));
  empty.engine.readColourTheme();
  // The element's presence decides, not its content: a theme without one colour still counts as a
  // theme.
  EXPECT_EQ(empty.engine.hasColourTheme(), 1);
}

// --- Earlier installations ---

TEST(EngineScriptLoading, RegisteredEarlierAndLegacyInstallations) {
  Loading l;
  // The third value tells the registry view. A product with 1 is found in the 32-bit view only,
  // which decides whether a search sees it.
  l.engine.installedProducts = {{"Tarn", "", 0}, {"Old One", "", 0}, {"Old Two", "", 1}};
  l.load(replaced(script(R"(<InstallerControlVariables>
      <PreviousInstallation>PREV</PreviousInstallation>
      <LegacyInstallation>LEGACY</LegacyInstallation>
    </InstallerControlVariables>)"),
                  "</ProductDesc>",
                  "<LegacyApplication>Old One</LegacyApplication>"
                  "<LegacyApplication>Old Two</LegacyApplication><LegacyApplication/>"
                  "</ProductDesc>"));
  // Has to come before the check, because PREV and LEGACY are the variable names it reads from the
  // script. Without them the check has nothing to set.
  l.engine.readControlVariables();
  EXPECT_EQ(l.engine.checkPreviousInstallations(&l.ui, false), 1);
  EXPECT_EQ(l.engine.previousInstallState, 1);
  EXPECT_EQ(l.engine.legacyInstallCount, 1) << "Old Two is registered in the 32-bit view only";
  EXPECT_EQ(l.value("PREV"), "1");
  EXPECT_EQ(l.value("LEGACY"), "1");
  EXPECT_TRUE(l.log.hasLineContaining("Found installed legacy app: \"Old One\""));

  // Uninstalling looks for nothing.
  Loading u;
  u.engine.installedProducts = {{"Tarn", "", 0}};
  u.load(script(""));
  // The product is registered, so the 0 comes from the uninstalling flag and not from a search
  // that found nothing. The empty call list shows the system was not even asked.
  EXPECT_EQ(u.engine.checkPreviousInstallations(&u.ui, true), 0);
  EXPECT_TRUE(u.engine.osCalls.empty());

  Loading nameless;
  nameless.load("<QuillGroupInstallation><ProductDesc/></QuillGroupInstallation>");
  // Without a product name there is nothing to search for, which is an error and not a count of 0.
  EXPECT_EQ(nameless.engine.checkPreviousInstallations(&nameless.ui, false), -1);
}

TEST(EngineScriptLoading, ExternalLegacyInstallations) {
  Loading l;
  l.engine.installedProducts = {{"Foreign 1.0", "Other Corp", 1},
                                {"Foreign 2.0", "Other Corp", 1},
                                {"Foreign Tools", "Other Corp", 0},
                                {"Exact", "", 0}};
  l.load(replaced(
      script(R"(<InstallerControlVariables>
      <ExternalLegacyInstallation>EXTERNAL</ExternalLegacyInstallation>
    </InstallerControlVariables>)"),
      "</ProductDesc>",
      "<ExternalLegacyApplication>Exact</ExternalLegacyApplication>"
      "<ExternalLegacyApplication Details=\"x86;Substring\" Publisher=\"Other Corp\">"
      "Foreign</ExternalLegacyApplication>"
      "<ExternalLegacyApplication Details=\"substring\">Foreign</ExternalLegacyApplication>"
      "<ExternalLegacyApplication Details=\"x86\">Exact</ExternalLegacyApplication>"
      "</ProductDesc>"));
  l.engine.readControlVariables();
  // Exact is found by its full name. Foreign 1.0 and 2.0 match by substring, publisher and 32-bit
  // view, which makes 3. The two last elements add nothing: one asks for a substring without
  // naming a publisher, the other looks for Exact in the 32-bit view, where it is not registered.
  EXPECT_EQ(l.engine.checkExternalLegacyApps(), 3);
  EXPECT_EQ(l.engine.externalLegacyCount, 3);
  EXPECT_EQ(l.value("EXTERNAL"), "1");
  EXPECT_TRUE(l.log.hasLineContaining("Found 3 external legacy installations."));

  Loading unnamed;
  unnamed.engine.installedProducts = {{"Exact", "", 0}};
  unnamed.load(replaced(script(""), "</ProductDesc>",
                        "<ExternalLegacyApplication>Exact</ExternalLegacyApplication>"
                        "</ProductDesc>"));
  // The installation is still counted when the script names no variable to hold the result; the
  // only consequence is the warning.
  EXPECT_EQ(unnamed.engine.checkExternalLegacyApps(), 1);
  EXPECT_TRUE(unnamed.log.hasLineContaining(
      "WARNING: External legacy installation variable is not specified and installations were "
      "found!"));
}

// --- Start-up ---

const char kControls[] = R"(<InstallerControlVariables>
    <PreviousInstallation>PREV</PreviousInstallation>
    <LegacyInstallation>LEGACY</LegacyInstallation>
    <ShouldUninstall>SHOULD</ShouldUninstall>
    <InstallationsCount>COUNT</InstallationsCount>
  </InstallerControlVariables>)";

// The two kinds of dialogs differ in number, two against one, so a test can tell from the dialog
// count which kind was loaded. DIR has a default and UseOld, so its value shows whether an earlier
// installation's value was taken over.
std::string startupScript(const std::string& extra = "") {
  return script(std::string(kControls) + R"(
    <Installation><Uninstall><InstallLogFile>C:\Tarn\install.log</InstallLogFile></Uninstall></Installation>
    <DefValues><Value Name="DIR" DataType="value" UseOld="1">C:\Tarn</Value></DefValues>
    <Dialogs><Welcome/><Finish/></Dialogs>
    <UninstallDialogs><Goodbye/></UninstallDialogs>)" +
                extra);
}

TEST(EngineScriptLoading, StartUpOfAFreshInstallation) {
  Loading l;
  // Both products are by the same publisher and neither is Tarn. They raise the count of
  // installations but must not be taken for an earlier installation of this product.
  l.engine.installedProducts = {{"Other", "Quill Software Ltd", 0},
                                {"More", "Quill Software Ltd", 0}};
  // A value no part of the start-up returns by itself, so a 7 from run must have come from the
  // front end.
  l.ui.onRun = [] { return 7; };
  EXPECT_EQ(l.run(startupScript()), 7);
  EXPECT_EQ(l.engine.getDialogCount(), 2);
  EXPECT_EQ(l.engine.getCurrentDialog(), 0);
  EXPECT_EQ(l.value("COUNT"), "2");
  // "<undefined>" is what the fixture gives for a variable that was not set, as opposed to one set
  // to 0 or to nothing.
  EXPECT_EQ(l.value("PREV"), "<undefined>");
  EXPECT_EQ(l.value("SHOULD"), "<undefined>");
  EXPECT_EQ(l.value("DIR"), "C:\\Tarn");
  EXPECT_EQ(l.ui.transcript(), "isGraphical()\nrun()\nend()");
  std::vector<std::string> lines = l.runLog.lines();
  EXPECT_EQ(lines.front(), "Decompressing installation file");
  // The front end returned 7, not 0, and the run log closes with the error line although the
  // start-up itself went through.
  EXPECT_EQ(lines.back(), "ERROR: There were errors during the installation");
  // Checks only that each line is present, not the order. The first and last lines are pinned
  // above.
  for (const char* line :
       {"Parsing installation file", "Getting product description", "Getting file sets",
        "Getting UI dialogs", "Getting control variables names",
        "QuillGroup installations found: 2",
        "Checking for previous and legacy installations for this product",
        "Initializing default values", "Starting installation UI", "Ending installation UI"}) {
    EXPECT_TRUE(l.runLog.hasLineContaining(line)) << line;
  }
  // A console front end: no colour theme.
  EXPECT_FALSE(l.runLog.hasLineContaining("colour theme"));
}

TEST(EngineScriptLoading, PreviousInstallationIsOneWithTheUninstallKeyAndTwoWithOnlyTheLog) {
  // Registered: the uninstall key exists; the recorded variables come from its action log.
  Loading reg;
  plat::createDirectory("C:\\Tarn");
  // The log's layout: two lines with paths, the number of variables, that many VAR records, and
  // then other records.
  reg.writeFile(
      "C:\\Tarn\\install.log",
      "C:\\Tarn\\install.xml\r\nC:\\Tarn\\b.bak\r\nNUMVARS\t1\r\nVAR\tDIR\tD:\\Kept\r\nX\r\n");
  reg.engine.installedProducts = {{"Tarn", "Quill Software Ltd", 0}};
  // The product's registration and the path of its log are separate settings. Leaving this one out
  // gives the case of a registered product whose log cannot be found.
  reg.engine.uninstallLogs["Tarn"] = "C:\\Tarn\\install.log";
  ASSERT_EQ(reg.run(startupScript()), 0);
  EXPECT_EQ(reg.engine.getPreviousInstallState(), 1);
  EXPECT_EQ(reg.value("PREV"), "1");
  // An earlier installation also sets the variable that proposes uninstalling it.
  EXPECT_EQ(reg.value("SHOULD"), "1");
  // The script's default is C:\Tarn. The log's D:\Kept replaces it because the value is marked
  // UseOld.
  EXPECT_EQ(reg.value("DIR"), "D:\\Kept") << "UseOld keeps the recorded value";
  EXPECT_TRUE(
      reg.runLog.hasLineContaining("Initializing previous install's variable values from log"));

  // Only the install log: state 2.
  Loading logOnly;
  plat::createDirectory("C:\\Tarn");
  // The log has no variables block, and the product is not registered. That the file exists is
  // enough for state 2, and the start-up still returns 0.
  logOnly.writeFile("C:\\Tarn\\install.log", "x\r\n");
  ASSERT_EQ(logOnly.run(startupScript()), 0);
  EXPECT_EQ(logOnly.engine.getPreviousInstallState(), 2);
  EXPECT_EQ(logOnly.value("PREV"), "2");
  EXPECT_EQ(logOnly.value("SHOULD"), "1");
  ASSERT_EQ(logOnly.engine.previousInstallLogs.count(), 1);

  // Neither: nothing is set.
  Loading none;
  ASSERT_EQ(none.run(startupScript()), 0);
  EXPECT_EQ(none.engine.getPreviousInstallState(), 0);
  EXPECT_EQ(none.value("PREV"), "<undefined>");
}

TEST(EngineScriptLoading, AnUnreadableEarlierLogDoesNotStopTheStartUp) {
  Loading l;
  l.engine.installedProducts = {{"Tarn", "", 0}};
  ASSERT_EQ(l.run(startupScript()), 0);
  // The product is registered, but no log is set for it. The failure is written to the run log and
  // the start goes on.
  EXPECT_TRUE(l.runLog.hasLineContaining("ERROR: Obtaining actionlog filename (Tarn)"));
  // Being registered is what makes PREV 1. The unreadable log costs only the recorded values.
  EXPECT_EQ(l.value("PREV"), "1");
}

TEST(EngineScriptLoading, LegacyLogsSetLegacyInstallation) {
  Loading l;
  l.writeFile("C:\\old.log", "x");
  // Puts the legacy log inside the Uninstall element, beside the product's own log, which does not
  // exist here. PREV therefore stays unset while LEGACY is set.
  ASSERT_EQ(l.run(replaced(startupScript(), "</Uninstall>",
                           "<LegacyInstallLogFile AppName=\"Old\">C:\\old.log"
                           "</LegacyInstallLogFile></Uninstall>")),
            0);
  EXPECT_EQ(l.value("LEGACY"), "1");
  EXPECT_EQ(l.value("PREV"), "<undefined>");
}

TEST(EngineScriptLoading, StartUpFromAnActionLog) {
  Loading l;
  plat::createDirectory("C:\\Tarn");
  l.writeFile("C:\\Tarn\\install.xml", startupScript());
  // The first line names the script and ends in two blanks, which have to be trimmed before the
  // path can be opened.
  l.writeFile("C:\\Tarn\\install.log",
              "C:\\Tarn\\install.xml  \r\nC:\\Tarn\\b.bak\r\nNUMVARS\t2\r\n"
              "VAR\tDIR\tD:\\Installed\r\nVAR\tPREV\t1\r\nFILE\tx\r\n");
  // Registered on purpose: were the engine to search during an uninstallation, it would find the
  // product and the checks below would show it.
  l.engine.installedProducts = {{"Tarn", "", 0}};
  // The engine takes over the open log and reads both the script's path and the variables from it,
  // so it must be set before run.
  l.engine.actionLog.reset(TUtils::fopenUtf8("C:\\Tarn\\install.log", "rb"));
  l.engine.modeFlags = kModeUninstall;
  EXPECT_EQ(l.run(""), 0);
  // The uninstall dialogs; nothing is looked for; the recorded values stay.
  ASSERT_EQ(l.engine.getDialogCount(), 1);
  EXPECT_STREQ(l.engine.getDialog(0, -1)->name.c_str(), "Goodbye");
  // The value comes from the log and not from the script's default of C:\Tarn. PREV, too, is the
  // recorded 1 and not the result of a search.
  EXPECT_EQ(l.value("DIR"), "D:\\Installed");
  EXPECT_EQ(l.value("PREV"), "1");
  EXPECT_EQ(l.value("SHOULD"), "<undefined>");
  for (const std::string& call : l.engine.osCalls) {
    // rfind with position 0 can only match at the start, so this means that no call begins with
    // isAppInstalled.
    EXPECT_NE(call.rfind("isAppInstalled", 0), 0u) << call;
  }
  l.engine.actionLog.reset();

  // A log whose variables block cannot be read: logged, and the script is read all the same.
  Loading b;
  plat::createDirectory("C:\\Tarn");
  b.writeFile("C:\\Tarn\\install.xml", startupScript());
  b.writeFile("C:\\Tarn\\install.log", "C:\\Tarn\\install.xml\r\n");
  b.engine.actionLog.reset(TUtils::fopenUtf8("C:\\Tarn\\install.log", "rb"));
  EXPECT_EQ(b.run(""), 0);
  // The run log gets the short statement, and the engine's own log gets the cause.
  EXPECT_TRUE(b.runLog.hasLineContaining("ERROR: Failed to read variables from log"));
  EXPECT_TRUE(b.log.hasLineContaining("ERROR: No variable number found in the provided log file!"));
  // No mode flag is set here, unlike above. The open action log alone leads to the one uninstall
  // dialog instead of the two dialogs of an installation.
  EXPECT_EQ(b.engine.getDialogCount(), 1);
  b.engine.actionLog.reset();
}

// Each failure is told twice with different texts: the line ends the run log, while the summary is
// what the user reads. "No product" shows why both are checked, since its log ends with the step
// that was under way and only the summary gives the reason.
TEST(EngineScriptLoading, StartUpFailures) {
  struct Case {
    const char* name;
    std::string xml;      // the payload's script; empty: none
    const char* line;     // the run log's last line
    const char* summary;  // what the user is told
  } cases[] = {
      {"no script", "", "ERROR: Cannot continue due to error(s). Exiting!",
       "ERROR: Decompressing installation file (install.xml of the payload)"},
      {"no product", "<QuillGroupInstallation><Dialogs><A/></Dialogs></QuillGroupInstallation>",
       "Getting product description",
       "ERROR: The installation file has no product description (<ProductDesc>)"},
      {"no dialogs", script("<DefValues/>"), "Getting UI dialogs",
       "ERROR: The installation file has no <Dialogs>"},
      {"no defaults", script("<Dialogs><A/></Dialogs>"),
       "ERROR: Parsing XML Default values (This may indicate wrong configuration file format)",
       "ERROR: Parsing XML Default values (This may indicate wrong configuration file format)"},
  };
  for (const Case& c : cases) {
    for (int graphical : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (graphical ? " in the window" : " on the console"));
      Loading l;
      l.ui.graphical = graphical;
      // The payload entry is left out altogether for an empty text. Loading::run would create an
      // empty one, which is a different case from a payload without a script, so the engine is
      // called directly here.
      if (!c.xml.empty()) l.engine.payload["install.xml"] = c.xml;
      ::testing::internal::CaptureStdout();
      EXPECT_EQ(l.engine.run(&l.ui, &l.runLog), -1);
      // Ends the capture as well as reading it. GoogleTest allows one capture of stdout at a time,
      // so each pass has to end its own before the next begins.
      const std::string out = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(l.runLog.lines().back(), c.line);
      // The front end ends the failed run, so that the user learns why it failed: the console
      // prints the reason as it ends, the window (which never comes) shows it in a box.
      EXPECT_EQ(l.ui.transcript(), graphical ? "isGraphical()\nisGraphical()\nmessageBox(\"" +
                                                   std::string(c.summary) + "\", 1)\nend()"
                                             : "isGraphical()\nisGraphical()\nend()");
      // In the window's case run itself prints the reason as well. On the console it prints
      // nothing, because that is left to the front end's end(), which is only recorded here.
      EXPECT_EQ(out, graphical ? std::string(c.summary) + "\n" : "");
      EXPECT_EQ(l.engine.hasErrors(), 1);
      EXPECT_EQ(l.engine.getFailureSummary(), c.summary);
    }
  }
  Loading noUi;
  EXPECT_EQ(noUi.engine.run(nullptr, &noUi.runLog), -1);
  // The log is compared as a whole: without a front end the run stops before it tries to unpack
  // the script.
  EXPECT_EQ(noUi.runLog.lines(),
            std::vector<std::string>{"ERROR: No installer UI handler specified"});

  // An action log without a first line.
  Loading empty;
  empty.writeFile("C:\\empty.log", "");
  empty.engine.actionLog.reset(TUtils::fopenUtf8("C:\\empty.log", "rb"));
  EXPECT_EQ(empty.engine.run(&empty.ui, &empty.runLog), -1);
  // The run log's line has "Exiting!" at its end, but the summary for the user leaves it out.
  EXPECT_EQ(empty.runLog.lines().back(),
            "ERROR: Could not obtain installation file from action log. Exiting!");
  EXPECT_EQ(empty.engine.getFailureSummary(),
            "ERROR: Could not obtain installation file from action log");
  empty.engine.actionLog.reset();

  // An action log that names a script which is gone: the user is told which.
  Loading missing;
  // The log itself is well formed, with a count of 0 variables. Only the script it names is
  // missing, so the failure must name that path.
  missing.writeFile("C:\\gone.log", "C:\\Gone\\install.xml\r\nNUMVARS\t0\r\n");
  missing.engine.actionLog.reset(TUtils::fopenUtf8("C:\\gone.log", "rb"));
  EXPECT_EQ(missing.engine.run(&missing.ui, &missing.runLog), -1);
  EXPECT_EQ(missing.engine.getFailureSummary(),
            "ERROR: Failed reading installation file (C:\\Gone\\install.xml)");
  EXPECT_EQ(missing.ui.transcript(), "isGraphical()\nisGraphical()\nend()");
  missing.engine.actionLog.reset();
}

TEST(EngineScriptLoading, AGraphicalFrontEndGetsTheColourTheme) {
  Loading l;
  l.ui.graphical = 1;
  ASSERT_EQ(l.run(startupScript(
                "<ColourTheme><DialogBackground>102030</DialogBackground></ColourTheme>")),
            0);
  EXPECT_EQ(l.engine.hasColourTheme(), 1);
  // 102030 is read as red, green, blue and stored the other way round as 0x00302010. The front end
  // gets the colour through the same slot numbers that the theme's elements fill.
  EXPECT_EQ(l.engine.getThemeColour(kSlotDialogBackground), 0x00302010);
  EXPECT_TRUE(l.runLog.hasLineContaining("Getting GUI colour theme info"));
  EXPECT_TRUE(l.runLog.hasLineContaining("Initializing GUI colour theme"));
}

}  // namespace
