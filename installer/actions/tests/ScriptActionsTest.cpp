// The script's actions: programs, shell openings, copies, created and removed files and folders
// and registry entries run from the copy step's "AdditionalInstall" group, from a "Run:" button
// after the installation and from groups run directly; the registry records they leave in the
// action log and what the uninstallation removes with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ActionsTestSupport.h"
#include "plat/DiskSpace.h"
#include "plat/Env.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"
#include "plat/Time.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

// The folder the tests expect [APPDIR] to expand to. It holds a space, so program arguments built
// from it need quotes to arrive as one argument.
const char kAppDir[] = "C:\\Program Files\\Fixture App";
// The installed action log: the first test reads its records from here and hands the same path to
// the uninstallation.
const char kActionLog[] = "C:\\Program Files\\Fixture App\\uninstall\\install.log";

// The data and type of a registry value; type 0 and no data when it is missing.
struct Value {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  // Type and bytes must both match, so a REG_SZ and a REG_BINARY with equal bytes differ, and a
  // missing value equals only Value().
  bool operator==(const Value& other) const { return type == other.type && data == other.data; }
};

// Reads one value under any root key. A key that does not open and a value that cannot be read
// both give Value(), so a test cannot tell the two apart; an empty name asks for the key's default
// value.
Value queryValue(plat::HKEY root, const char* path, const char* name) {
  Value value;
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(root, plat::utf16FromUtf8(path).c_str(), plat::KEY_READ, &key) != 0) {
    return value;
  }
  // The size goes in as the buffer's capacity and comes back as the number of bytes read, to which
  // the data is then cut. A value larger than 4096 bytes is not catered for.
  uint32_t size = 4096;
  value.data.resize(size);
  if (plat::regQueryValue(key, plat::utf16FromUtf8(name).c_str(), &value.type, value.data.data(),
                          &size) == 0) {
    value.data.resize(size);
  } else {
    // The buffer still has its 4096 bytes and the type may have been written, so both are reset;
    // otherwise a missing value would not compare equal to Value().
    value = Value();
  }
  plat::regCloseKey(key);
  return value;
}

// Looks below HKEY_LOCAL_MACHINE only. Any failure to open the key counts as the key not being
// there.
bool keyExists(const char* path) {
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(path).c_str(), plat::KEY_READ,
                       &key) != 0) {
    return false;
  }
  plat::regCloseKey(key);
  return true;
}

// The bytes a REG_SZ value is expected to hold: each UTF-16 unit with its low byte first, then a
// zero unit as terminator. "A" gives 41 00 00 00, and "Fixture" gives 7 * 2 + 2 = 16 bytes. The
// terminator is part of the comparison.
Value utf16Value(const std::string& text) {
  Value value{plat::REG_SZ, {}};
  for (char16_t c : plat::utf16FromUtf8(text)) {
    value.data.push_back(static_cast<uint8_t>(c & 0xFF));
    value.data.push_back(static_cast<uint8_t>(c >> 8));
  }
  value.data.push_back(0);
  value.data.push_back(0);
  return value;
}

// Picks the registry lines out of an action log, in the order they were written and without their
// line ends, so that a test can compare the whole sequence whatever other records stand between
// them.
std::vector<std::string> registryRecords(const std::string& log) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    // A last line without CR LF is taken up to the end of the text; start then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test: a
    // path that merely contains REGKEY is not picked.
    if (line.rfind("REGKEY", 0) == 0 || line.rfind("REGVAL", 0) == 0) out.push_back(line);
    start = end + 2;
  }
  return out;
}

// Needed where a program is started without waiting for it. Gives up after 3000 naps of 10 ms,
// about 30 seconds, so a program that never starts fails the test instead of hanging it.
bool waitForFile(const std::string& hostPath) {
  for (int i = 0; i < 3000; ++i) {
    if (std::filesystem::exists(hostPath)) return true;
    plat::sleepMs(10);
  }
  return false;
}

TEST(ActionsScriptActions, TheCopyStepsActionsRunAndTheirRegistryRecordsAreUndone) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("actions");
  const std::string probe = plat::toWindowsPath(PLAT_PROBE);
  const std::string ran = temp.file("ran");
  const std::string never = temp.file("never");
  // Good and faulty actions are mixed on purpose: each faulty one must be logged and skipped
  // without stopping those after it. Order matters within the Registry element, because the
  // removals act on keys and values added just before them. Paths are written with both kinds of
  // slash, and the root key in both cases, because the records must keep them as written.
  const std::string actions =
      "<AdditionalInstall>"
      "<RunProgram Arguments=\"--record=" +
      ran +
      " &quot;[APPDIR]&quot;\" Wait=\"1\" "
      "Log=\"Run [BIN]\">" +
      probe +
      "</RunProgram>"
      "<RunProgram Arguments=\"--exit=3\" Wait=\"1\">" +
      probe +
      "</RunProgram>"
      "<CopyFile Dest=\"[APPDIR]\\\\readme-copy.txt\">[APPDIR]\\readme.txt</CopyFile>"
      "<CreateFile Dest=\"[APPDIR]\\conf\" StripExeExt=\"1\">filesbinhelper.exe</CreateFile>"
      "<Sing>la</Sing>"
      "<Registry>"
      "<AddValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE/Fixture/Deep\" Value=\"Level\" "
      "Type=\"REG_DWORD\">10</AddValue>"
      "<AddValue Place=\"hkey_local_machine\" Path=\"SOFTWARE\\Fixture\\Deep\" Value=\"Name\" "
      "Expand=\"1\" Log=\"Set [BIN]\">[APPDIR]</AddValue>"
      "<AddValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\Fixture\\Deep\" Value=\"Odd\" "
      "Type=\"REG_BINARY\">0aF</AddValue>"
      "<AddValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\Fixture\\Deep\" Value=\"Bytes\" "
      "Type=\"reg_binary\">0aff</AddValue>"
      "<AddValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\Microsoft\" Value=\"\">Fixture"
      "</AddValue>"
      "<AddValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\Microsoft\" Value=\"Kept\" "
      "ActionLog=\"0\">stays</AddValue>"
      "<AddKey Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE/FixtureKeys/A\"/>"
      "<AddKey Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\FixtureKeys\\A\"/>"
      "<AddKey Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\FixtureTemp\\One\\Two\"/>"
      "<RemoveKey Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\FixtureTemp\\One\\Two\" "
      "KeyCount=\"2\"/>"
      "<RemoveValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\Fixture\\Deep\" Value=\"Bytes\"/>"
      "<AddValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\Fixture\">no name</AddValue>"
      "<AddValue Place=\"HKEY_NOWHERE\" Path=\"SOFTWARE\\Fixture\" Value=\"X\">x</AddValue>"
      "<Rename Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\"/>"
      "</Registry>"
      "</AdditionalInstall>"
      "<AdditionalInstall Condition=\"[WITH_EXTRAS]==7\">"
      "<RunProgram Arguments=\"--record=" +
      never + "\" Wait=\"1\">" + probe +
      "</RunProgram>"
      "</AdditionalInstall>"
      "<ButtonRun><Registry>"
      "<AddValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\FixtureButton\" Value=\"Pressed\">"
      "yes</AddValue></Registry></ButtonRun>";
  // The closing tag is replaced by the groups followed by the same tag, which makes them the last
  // children of the script's root element. The other tests that pack a product add their groups in
  // the same way.
  const std::string payload = packProduct(
      temp, copyFixtureProduct(
                temp, {{"</QuillGroupInstallation>", actions + "</QuillGroupInstallation>"}}));
  {
    // The inner block ends this run before the log is read back and before the uninstallation
    // starts on the same machine root.
    EngineRun install;
    ASSERT_EQ(install.install(payload,
                              [&] {
                                // The result of the walk is kept and returned after the button's
                                // action, so the button cannot change what the installation
                                // reports.
                                const int walked = install.walk();
                                // After the installation, a "Run:" button of the script.
                                install.engine.doButtonAction(&install.ui, "Run:ButtonRun");
                                return walked;
                              }),
              0);
    // The failed program and the refused registry entries below are logged, but they do not make
    // the installation itself fail.
    EXPECT_EQ(install.engine.errorFlag, 0);
    // This comes from the probe run with --exit=3: with Wait set, a non-zero exit code is logged
    // in the same words as a program that could not be started.
    EXPECT_TRUE(install.log.hasLineContaining("ERROR: Program was NOT started : \""));
    EXPECT_TRUE(install.log.hasLineContaining("WARNING: Unknown action (skipped): Sing"));
    // An AddValue without a Value attribute is refused, while Value="" is accepted and names the
    // key's default value, as the SOFTWARE\Microsoft entry does.
    EXPECT_TRUE(install.log.hasLineContaining("ERROR: No registry value name supplied!"));
    // The spelling is that of the engine's message and has to match it letter for letter.
    EXPECT_TRUE(install.log.hasLineContaining("ERROR: Usupported registry action \"Rename\""));
    const std::vector<std::string> lines = install.logLines();
    // The whole line is compared, not a part of it: the Log attribute's text is written as a line
    // of its own with [BIN] expanded.
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("Run ") + kAppDir + "\\bin"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("Set ") + kAppDir + "\\bin"),
              lines.end());
  }
  // One line without quotes shows that the quoted folder reached the program as a single argument
  // despite its space. Wait="1" guarantees that the probe has finished writing by now.
  EXPECT_EQ(readHostFile(ran), std::string(kAppDir) + "\n");
  // The second AdditionalInstall group has a condition that does not hold. Its program would also
  // have been waited for, so a missing file means that it was not run, not that it is late.
  EXPECT_FALSE(std::filesystem::exists(never));
  EXPECT_EQ(readMachineFile(std::string(kAppDir) + "\\readme-copy.txt"),
            readMachineFile(std::string(kAppDir) + "\\readme.txt"));
  // StripExeExt takes the .exe off the created file's name, so the alias of helper.exe gives
  // conf\helper with unchanged content.
  EXPECT_EQ(readMachineFile(std::string(kAppDir) + "\\conf\\helper"),
            readMachineFile(std::string(kAppDir) + "\\bin\\helper.exe"));

  const plat::HKEY hklm = plat::HKEY_LOCAL_MACHINE;
  // The text "10" of a REG_DWORD is read as hexadecimal: 0x10 is 16, stored with its low byte
  // first as 16, 0, 0, 0.
  EXPECT_EQ(queryValue(hklm, "SOFTWARE\\Fixture\\Deep", "Level"),
            (Value{plat::REG_DWORD, {16, 0, 0, 0}}));
  EXPECT_EQ(queryValue(hklm, "SOFTWARE\\Fixture\\Deep", "Name"), utf16Value(kAppDir));
  // REG_BINARY text is read as pairs of hexadecimal digits. "0aF" has one full pair, 0a, and the F
  // left over is dropped.
  EXPECT_EQ(queryValue(hklm, "SOFTWARE\\Fixture\\Deep", "Odd"), (Value{plat::REG_BINARY, {0x0a}}));
  // RemoveValue took this value away after it was added, yet its REGVAL record stays in the log,
  // as the list below shows.
  EXPECT_EQ(queryValue(hklm, "SOFTWARE\\Fixture\\Deep", "Bytes"), Value());
  EXPECT_EQ(queryValue(hklm, "SOFTWARE\\Microsoft", ""), utf16Value("Fixture"));
  // KeyCount="2" removes two levels from the bottom up, Two and then One, and leaves their parent
  // for the uninstallation.
  EXPECT_TRUE(keyExists("SOFTWARE\\FixtureTemp"));
  EXPECT_FALSE(keyExists("SOFTWARE\\FixtureTemp\\One"));

  // The records, in order; the button's is appended to the installed log after the installation.
  EXPECT_EQ(registryRecords(readMachineFile(kActionLog)),
            (std::vector<std::string>{
                "REGKEY\t2\tHKEY_LOCAL_MACHINE\tSOFTWARE/Fixture/Deep",
                "REGVAL\tHKEY_LOCAL_MACHINE\tSOFTWARE/Fixture/Deep\tLevel",
                "REGVAL\thkey_local_machine\tSOFTWARE\\Fixture\\Deep\tName",
                "REGVAL\tHKEY_LOCAL_MACHINE\tSOFTWARE\\Fixture\\Deep\tOdd",
                "REGVAL\tHKEY_LOCAL_MACHINE\tSOFTWARE\\Fixture\\Deep\tBytes",
                "REGVAL\tHKEY_LOCAL_MACHINE\tSOFTWARE\\Microsoft\t",
                "REGKEY\t2\tHKEY_LOCAL_MACHINE\tSOFTWARE/FixtureKeys/A",
                "REGKEY\t3\tHKEY_LOCAL_MACHINE\tSOFTWARE\\FixtureTemp\\One\\Two",
                "REGKEY\t1\tHKEY_LOCAL_MACHINE\tSOFTWARE\\FixtureButton",
                "REGVAL\tHKEY_LOCAL_MACHINE\tSOFTWARE\\FixtureButton\tPressed",
            }));

  // The number in a REGKEY record is how many levels of the path were created: 3 for
  // SOFTWARE\FixtureTemp\One\Two, so the undo may go up to FixtureTemp but leaves SOFTWARE. The
  // second AddKey of FixtureKeys\A created nothing and has no record. Some recorded entries are
  // already gone, the value Bytes and the keys One and Two, and the uninstallation must still
  // return 0.
  EngineRun uninstall;
  EXPECT_EQ(uninstall.uninstall(kActionLog, [&] { return uninstall.walk(); }), 0);
  for (const char* key : {"SOFTWARE\\Fixture", "SOFTWARE\\FixtureKeys", "SOFTWARE\\FixtureTemp",
                          "SOFTWARE\\FixtureButton"}) {
    EXPECT_FALSE(keyExists(key)) << key;
  }
  // The default value of a key that stays is removed too; a value set without a record stays.
  EXPECT_EQ(queryValue(hklm, "SOFTWARE\\Microsoft", ""), Value());
  // ActionLog="0" kept this value out of the log, so the uninstallation knows nothing of it.
  EXPECT_EQ(queryValue(hklm, "SOFTWARE\\Microsoft", "Kept"), utf16Value("stays"));
}

// Documents and addresses go to the shell's "open" (here the probe, which records what it was
// given); an address is never cleaned as a path.
TEST(ActionsScriptActions, DocumentsAndAddressesAreOpenedWithTheShell) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("actions");
  const std::string opened = temp.file("opened");
  // These variables hold for the whole process, so they are emptied at the end of the test;
  // otherwise later tests would open documents with the probe and write to this test's file.
  plat::setEnv("PLAT_SHELL_OPEN", PLAT_PROBE);
  plat::setEnv("PLAT_PROBE_RECORD", opened.c_str());
  // Both subjects contain a double slash and a variable: the variable is expanded in both, but
  // only the document's slashes may be tidied.
  const std::string groups =
      "<OpenUrl><OpenURL>https://fixture.example//start?page=[WITH_EXTRAS]</OpenURL></OpenUrl>"
      "<OpenDoc><OpenDocument>C:/Docs//[WITH_EXTRAS].txt</OpenDocument></OpenDoc>";
  const std::string payload = packProduct(
      temp, copyFixtureProduct(
                temp, {{"</QuillGroupInstallation>", groups + "</QuillGroupInstallation>"}}));
  EngineRun run;
  // The callback does not walk through the installation. It only uses the engine with the packed
  // script loaded, and runs the groups by name.
  run.install(payload, [&] {
    EXPECT_EQ(run.engine.runActions(&run.ui, "OpenUrl"), 0);
    // The opener is not waited for by the action, so its record may appear only after runActions
    // has returned.
    EXPECT_TRUE(waitForFile(opened));
    EXPECT_EQ(readHostFile(opened), "https://fixture.example//start?page=1\n");
    // Without this removal the next wait would return at once on the old file, and the second
    // opening would be checked against the first one's record.
    std::filesystem::remove(opened);
    EXPECT_EQ(run.engine.runActions(&run.ui, "OpenDoc"), 0);
    EXPECT_TRUE(waitForFile(opened));
    // A document path is cleaned and given to the opener as its host path.
    EXPECT_EQ(readHostFile(opened), plat::toHostPath("C:\\Docs\\1.txt") + "\n");
    return 0;
  });
  EXPECT_TRUE(
      run.log.hasLineContaining("URL was opened : \"https://fixture.example//start?page=1\""));
  plat::setEnv("PLAT_SHELL_OPEN", "");
  plat::setEnv("PLAT_PROBE_RECORD", "");
}

// Groups run directly: removals behind the guard against roots and the machine's own folders, the
// result of CreateFile failures, and subjects taken as written or changed in case.
// A subject longer than its limit is cut; cut, it would name another folder (here one of the user's
// that the cut ends at), so it is not removed.
TEST(ActionsScriptActions, ARemovalWhoseSubjectWasCutIsRefused) {
  plat::testing::ScopedMachineRoot root;
  // Starts at 7 characters and adds 201 (a separator and 200 letters) seven times, which gives
  // 1414; an eighth would pass 1559. Short components keep each folder name within what a file
  // system accepts.
  std::string folder = "C:\\Data";
  while (folder.size() + 201 <= 1559) folder += "\\" + std::string(200, 'k');
  // Fills up to the exact length: 1559 - 1414 - 1 leaves 144 letters after the separator.
  folder += "\\" + std::string(1559 - folder.size() - 1, 'k');
  ASSERT_EQ(folder.size(), 1559u);
  writeMachineFile(folder + "\\user.txt", "keep");
  TestWini engine;
  CapturingConsole debug;
  engine.setDebugLog(&debug, 3);
  // Two variables, each within its limit, make the subject folder + "\\sub".
  const size_t split = folder.rfind('\\', 1100);
  engine.defineVariable("HEAD", folder.substr(0, split).c_str(), nullptr, 0, nullptr);
  engine.defineVariable("TAIL", (folder.substr(split + 1) + "\\sub").c_str(), nullptr, 0, nullptr);
  ASSERT_EQ(engine.script.parse("<S><Removals><RemoveDir>[HEAD]\\[TAIL]</RemoveDir>"
                                "<RemoveFile>[HEAD]\\[TAIL]</RemoveFile></Removals></S>"),
            0);
  // A refusal is logged but does not count as a failure of the group, so the result is 0.
  EXPECT_EQ(engine.runActions(nullptr, "Removals"), 0);
  // If RemoveDir worked on the cut subject, it would take this folder and the user's file with it.
  EXPECT_EQ(readMachineFile(folder + "\\user.txt"), "keep");
  // The debug log's lines are cut long before the path ends.
  EXPECT_TRUE(debug.hasLineContaining("ERROR: Refusing to remove dir \"C:\\Data\\kkk"));
  EXPECT_TRUE(debug.hasLineContaining("ERROR: Refusing to remove file \"C:\\Data\\kkk"));
}

TEST(ActionsScriptActions, RemovalsAreGuardedAndOnlyCreateFileFailuresCount) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("actions");
  const std::string probe = plat::toWindowsPath(PLAT_PROBE);
  const std::string record = temp.file("record");
  // The last action of Removals creates a file in the scratch folder, which shows that the
  // refusals before it did not stop the group. An unknown variable stays in the text as written,
  // so [NOT_SET_ANYWHERE]\Program Files is not a full path and is refused too.
  const std::string groups =
      "<Removals>"
      "<RemoveFile>[APPDIR]\\scratch\\one.txt</RemoveFile>"
      "<RemoveFile>[APPDIR]\\scratch\\missing.txt</RemoveFile>"
      "<RemoveDir>[APPDIR]//scratch/deeper</RemoveDir>"
      "<RemoveDir>[APPDIR]\\scratch\\never</RemoveDir>"
      "<RemoveDir>C:\\</RemoveDir>"
      "<RemoveDir>[NOT_SET_ANYWHERE]\\Program Files</RemoveDir>"
      "<RemoveDir>C:\\Program Files</RemoveDir>"
      "<RemoveFile>C:\\boot.ini</RemoveFile>"
      "<CreateFile Dest=\"[APPDIR]\\scratch\">filesdocsreadme.txt</CreateFile>"
      "</Removals>"
      "<Failing>"
      "<CreateFile>filesdocsreadme.txt</CreateFile>"
      "<CreateFile Dest=\"[APPDIR]\" FileMod=\"rw\">no such alias</CreateFile>"
      "</Failing>"
      "<Cases>"
      "<RunProgram Details=\"NoExpansion;NoPathCorrection\" Wait=\"1\" Arguments=\"--record=" +
      record + " &quot;[APPDIR]&quot;\">" + probe +
      "</RunProgram>"
      "<CopyFile Details=\"Lowercase;Uppercase;Loud\" Dest=\"[APPDIR]\\Case.txt\">"
      "[APPDIR]\\README.txt</CopyFile>"
      "<CopyFile Details=\"Uppercase\" Dest=\"[APPDIR]\\upper.txt\">[APPDIR]\\readme.txt</CopyFile>"
      "</Cases>";
  const std::string payload = packProduct(
      temp, copyFixtureProduct(
                temp, {{"</QuillGroupInstallation>", groups + "</QuillGroupInstallation>"}}));
  EngineRun run;
  run.install(payload, [&] {
    // The files are made inside the callback, just before the groups run. The nested folder below
    // deeper shows that RemoveDir takes a whole tree, not only an empty folder.
    writeMachineFile(std::string(kAppDir) + "\\scratch\\one.txt", "1");
    writeMachineFile(std::string(kAppDir) + "\\scratch\\deeper\\two\\three.txt", "3");
    writeMachineFile("C:\\boot.ini", "keep");
    EXPECT_EQ(run.engine.runActions(&run.ui, "Removals"), 0);
    // Both CreateFile actions fail here, one without Dest and one with an unknown alias, and the
    // group's result is 1. The unreadable FileMod is only a warning.
    EXPECT_EQ(run.engine.runActions(&run.ui, "Failing"), 1);
    // Both copies in this group fail, but a failed CopyFile does not change the result.
    EXPECT_EQ(run.engine.runActions(&run.ui, "Cases"), 0);
    // A null group name gives -1, distinct from the 1 of a group with a failed action.
    EXPECT_EQ(run.engine.runActions(&run.ui, nullptr), -1);
    return 0;
  });
  const std::string scratch = std::string(kAppDir) + "\\scratch";
  EXPECT_FALSE(plat::exists(scratch + "\\one.txt"));
  EXPECT_FALSE(plat::exists(scratch + "\\deeper"));
  // Dest names a folder, so the file takes its name from the alias's own file, readme.txt. The log
  // line checked below quotes the folder, not the full file name.
  EXPECT_TRUE(plat::exists(scratch + "\\readme.txt"));
  EXPECT_TRUE(plat::isDirectory("C:\\Program Files"));
  EXPECT_EQ(readMachineFile("C:\\boot.ini"), "keep");
  for (const std::string& line : {
           "Additionally removed file : \"" + scratch + "\\one.txt\"",
           "WARNING: Tried to remove a file that doesn't exist \"" + scratch + "\\missing.txt\".",
           "Additionally removed dir : \"" + scratch + "\\deeper\"",
           "WARNING: Tried to remove a directory that doesn't exist \"" + scratch + "\\never\".",
           std::string("ERROR: Refusing to remove dir \"C:\\\""),
           std::string("ERROR: Refusing to remove dir \"[NOT_SET_ANYWHERE]\\Program Files\""),
           std::string("ERROR: Refusing to remove dir \"C:\\Program Files\""),
           std::string("ERROR: Refusing to remove file \"C:\\boot.ini\""),
           "Created a file from alias(filesdocsreadme.txt) : \"" + scratch + "\" (0444)",
           std::string(
               "ERROR: Create file without Dest attribute (alias: \"filesdocsreadme.txt\")!"),
           std::string("WARNING: Failed to parse file modification - provided string: rw"),
           std::string("WARNING: Alias \"no such alias\" is not included in the installation"),
           std::string("WARNING: Unrecognized details flag (Loud) for tag CopyFile"),
           std::string("WARNING: Encountered Details attribute containing both Lowercase and "
                       "Uppercase (tag: Cases, child: CopyFile)!"),
       }) {
    EXPECT_TRUE(run.log.hasLineContaining(line)) << line;
  }
  // NoExpansion and NoPathCorrection apply to the subject alone: the arguments are expanded.
  EXPECT_EQ(readHostFile(record), std::string(kAppDir) + "\n");
  // With both case flags the subject keeps its case (no README.txt: the copy fails); with one it
  // changes (README.TXT does not exist either).
  EXPECT_FALSE(plat::exists(std::string(kAppDir) + "\\Case.txt"));
  EXPECT_TRUE(run.log.hasLineContaining("ERROR: Additional copy FAILED : \"" +
                                        std::string(kAppDir) + "\\Case.txt\""));
  // The case flags change the subject alone: the destination is logged in lower case, as the
  // script has it.
  EXPECT_TRUE(run.log.hasLineContaining("ERROR: Additional copy FAILED : \"" +
                                        std::string(kAppDir) + "\\upper.txt\""));
}

// A file made from an alias where one already is: a write that fails half way (a full disk) fails
// the action and leaves the old file whole, with nothing beside it; the next run replaces it.
TEST(ActionsScriptActions, ACreateFileThatCannotBeWrittenKeepsTheFileItWouldReplace) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("actions");
  const std::string group =
      "<Create><CreateFile Dest=\"[APPDIR]\\conf\">filesdocsreadme.txt</CreateFile></Create>";
  const std::string payload = packProduct(
      temp, copyFixtureProduct(
                temp, {{"</QuillGroupInstallation>", group + "</QuillGroupInstallation>"}}));
  const std::string conf = std::string(kAppDir) + "\\conf";
  // Deliberately different from the fixture's readme.txt, so that a file replaced or cut short is
  // noticed.
  const std::string kept = "the user's own settings, longer than the disk has room for\n";
  EngineRun run;
  run.install(payload, [&] {
    // Placed under the very name the action will derive from its alias, so that the action has to
    // replace it.
    writeMachineFile(conf + "\\readme.txt", kept);
    // Room for only 8 bytes makes the write stop part way through. The limit is lifted with -1
    // right after the action, so that it does not affect the checks or the second run.
    plat::setSimulatedDiskSpace(8);
    EXPECT_EQ(run.engine.runActions(&run.ui, "Create"), 1);
    plat::setSimulatedDiskSpace(-1);
    EXPECT_EQ(readMachineFile(conf + "\\readme.txt"), kept);
    std::vector<plat::DirEntry> entries;
    EXPECT_TRUE(plat::listDirectory(conf, "*", entries));
    // Only readme.txt may be in the folder: a partly written file left under another name would
    // make two entries.
    EXPECT_EQ(entries.size(), 1u);

    EXPECT_EQ(run.engine.runActions(&run.ui, "Create"), 0);
    // With room again the same action succeeds, and the user's text gives way to the product's
    // file, compared here with its source in the fixture.
    EXPECT_EQ(readMachineFile(conf + "\\readme.txt"),
              readHostFile(fixturePath("product/files/docs/readme.txt")));
    return 0;
  });
}

}  // namespace
