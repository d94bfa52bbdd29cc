// The action log's records: the bytes every writer puts in the file (a golden install.log of all
// ten record kinds), the fields the reader gives back for each, whole lines of any length, and the
// records a writer refuses because a line break would split them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/CapturingConsole.h"
#include "actions/logs/ActionLogFields.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWords.h"
#include "actions/logs/ActionLogWriter.h"
#include "plat/FileHandle.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "tutils/FileOpen.h"
#include "tutils/MD5.h"
#include "tutils/PFileConsole.h"

namespace {

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes one record of each kind (and of both firewall kinds) in the order a run writes them.
void writeEveryKind(PConsole& sink) {
  EXPECT_TRUE(writeDirRecord(sink, 2, "C:\\Program Files\\Tarn\\bin\\").isEmpty());
  EXPECT_TRUE(writeFileRecord(sink, false, "C:\\Program Files\\Tarn\\bin\\tarn.dll").isEmpty());
  EXPECT_TRUE(writeFileRecord(sink, true, "C:\\Program Files\\Tarn\\readme.txt").isEmpty());
  EXPECT_TRUE(writeEnvRecord(sink, "REPLACE\tTARN_PATH\tC:\\Old").isEmpty());
  EXPECT_TRUE(writeIniRecord(sink, "CREATE\tC:\\Tarn\\tarn.ini\tMain\tQuality\thigh").isEmpty());
  EXPECT_TRUE(
      writeModifyFileRecord(sink, "ADDAFTER\tC:\\Tarn\\plugins.txt\tC:\\Tarn\\add.spec").isEmpty());
  EXPECT_TRUE(writeShortcutRecord(sink, "C:\\Users\\Public\\Desktop\\Tarn.lnk").isEmpty());
  EXPECT_TRUE(writeFirewallPortRecord(sink, 20207, "TCP;UDP", "Tarn Spawner").isEmpty());
  EXPECT_TRUE(writeFirewallAppRecord(sink, "C:\\Program Files\\Tarn\\bin\\spawner.exe").isEmpty());
  EXPECT_TRUE(writeRegKeyRecord(sink, 1, "HKEY_LOCAL_MACHINE", "Software\\Tarn").isEmpty());
  EXPECT_TRUE(
      writeRegValRecord(sink, "HKEY_LOCAL_MACHINE", "Software\\Tarn", "InstallDir").isEmpty());
}

TEST(ActionsActionLog, EveryRecordKindWritesItsGoldenLine) {
  plat::testing::ScopedMachineRoot root;
  PFileConsole sink;
  ASSERT_EQ(openActionLogSink(sink, "C:\\install.log", 0), 0);
  writeEveryKind(sink);
  sink.close();
  EXPECT_EQ(readHostFile(root.hostPath("C:\\install.log")),
            readHostFile(std::string(ACTION_LOG_GOLDEN_DIR) + "/install.log"));
}

TEST(ActionsActionLog, TheReaderGivesBackTheFieldsOfEveryKind) {
  plat::testing::ScopedMachineRoot root;
  {
    PFileConsole sink;
    ASSERT_EQ(openActionLogSink(sink, "C:\\install.log", 0), 0);
    sink.logLineUncut("C:\\Program Files\\Tarn\\uninstall.xml");
    sink.logLineUncut("NUMVARS\t1");
    sink.logLineUncut("VAR\tINSTALLDIR\tC:\\Program Files\\Tarn");
    writeEveryKind(sink);
  }
  plat::FileHandle file(TUtils::fopenUtf8("C:\\install.log", "rb"));
  ASSERT_TRUE(file);
  std::vector<ActionLogRecord> records;
  for (std::string line; readActionLogLine(file.get(), &line);) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    records.push_back(parseActionLogRecord(line));
  }
  ASSERT_EQ(records.size(), 14u);
  EXPECT_EQ(records[0].kind, kRecordOther);
  EXPECT_EQ(records[1].kind, kRecordNumVars);
  EXPECT_EQ(records[2].kind, kRecordVar);

  struct Expected {
    ActionLogRecordKind kind;
    bool create, over;
    int levels;
    const char* path;
    const char* rest;
    const char* root;
    const char* keyPath;
    const char* valueName;
    int tokens;
  } expected[] = {
      {kRecordDir, false, false, 2, "C:\\Program Files\\Tarn\\bin\\", "", "", "", "", 0},
      {kRecordFile, true, false, 0, "C:\\Program Files\\Tarn\\bin\\tarn.dll", "", "", "", "", 0},
      {kRecordFile, false, true, 0, "C:\\Program Files\\Tarn\\readme.txt", "", "", "", "", 0},
      {kRecordEnv, false, false, 0, "", "REPLACE\tTARN_PATH\tC:\\Old", "", "", "", 0},
      {kRecordIni, false, false, 0, "", "CREATE\tC:\\Tarn\\tarn.ini\tMain\tQuality\thigh", "", "",
       "", 0},
      {kRecordModifyFile, false, false, 0, "",
       "ADDAFTER\tC:\\Tarn\\plugins.txt\tC:\\Tarn\\add.spec", "", "", "", 0},
      {kRecordShortcut, false, false, 0, "", "CREATE\tC:\\Users\\Public\\Desktop\\Tarn.lnk", "", "",
       "", 0},
      {kRecordFirewall, false, false, 0, "", "PORT\t20207\tTCP;UDP\tTarn Spawner", "", "", "", 0},
      {kRecordFirewall, false, false, 0, "", "APP\tC:\\Program Files\\Tarn\\bin\\spawner.exe", "",
       "", "", 0},
      {kRecordRegKey, false, false, 1, "", "1\tHKEY_LOCAL_MACHINE\tSoftware\\Tarn",
       "HKEY_LOCAL_MACHINE", "Software\\Tarn", "", 3},
      {kRecordRegVal, false, false, 0, "", "HKEY_LOCAL_MACHINE\tSoftware\\Tarn\tInstallDir",
       "HKEY_LOCAL_MACHINE", "Software\\Tarn", "InstallDir", 3},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const ActionLogRecord& r = records[i + 3];
    const Expected& e = expected[i];
    EXPECT_EQ(r.kind, e.kind);
    EXPECT_EQ(r.create, e.create);
    EXPECT_EQ(r.over, e.over);
    EXPECT_EQ(r.levels, e.levels);
    EXPECT_EQ(r.path, e.path);
    EXPECT_EQ(r.rest, e.rest);
    EXPECT_EQ(r.root, e.root);
    EXPECT_EQ(r.keyPath, e.keyPath);
    EXPECT_EQ(r.valueName, e.valueName);
    EXPECT_EQ(r.tokenCount, e.tokens);
  }
}

// Records are written and read whole: a path of 3000 characters (and of several thousand more)
// comes back as it went in, with the text after it on the next line untouched.
TEST(ActionsActionLog, LongPathsSurviveWritingAndReading) {
  plat::testing::ScopedMachineRoot root;
  std::string longPath = "C:\\";
  for (int i = 0; longPath.size() < 3000; ++i) longPath += "folder" + std::to_string(i) + "\\";
  longPath.resize(2996);
  longPath += ".txt";
  const std::string longer = "C:\\" + std::string(9000, 'x');
  {
    PFileConsole sink;
    ASSERT_EQ(openActionLogSink(sink, "C:\\install.log", 0), 0);
    ASSERT_TRUE(writeFileRecord(sink, true, longPath.c_str()).isEmpty());
    ASSERT_TRUE(writeDirRecord(sink, 3, longer.c_str()).isEmpty());
    ASSERT_TRUE(writeFileRecord(sink, false, "C:\\after.txt").isEmpty());
  }
  plat::FileHandle file(TUtils::fopenUtf8("C:\\install.log", "rb"));
  std::string line;
  ASSERT_TRUE(readActionLogLine(file.get(), &line));
  EXPECT_EQ(parseActionLogRecord(line).path, longPath);
  EXPECT_EQ(longPath.size(), 3000u);
  ASSERT_TRUE(readActionLogLine(file.get(), &line));
  EXPECT_EQ(parseActionLogRecord(line).path, longer);
  ASSERT_TRUE(readActionLogLine(file.get(), &line));
  EXPECT_EQ(parseActionLogRecord(line).path, "C:\\after.txt");
  EXPECT_FALSE(readActionLogLine(file.get(), &line));
}

// A CR or LF in any field would split the record into lines that uninstall would read as other
// records: the writer refuses the record, writes nothing and names the field.
TEST(ActionsActionLog, RecordsWithLineBreaksAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::function<TUtils::ErrorChain(PConsole&)> write;
    const char* message;
  } cases[] = {
      {"FILE", [](PConsole& s) { return writeFileRecord(s, true, "C:\\a\r\nFILE\tOVER\tC:\\b"); },
       "The path of a FILE record holds a line break; the action log cannot record it"},
      {"DIR", [](PConsole& s) { return writeDirRecord(s, 1, "C:\\a\n"); },
       "The folder of a DIR record"},
      {"SHORTCUT", [](PConsole& s) { return writeShortcutRecord(s, "C:\\a\r.lnk"); },
       "The link path of a SHORTCUT record"},
      {"MODIFYFILE", [](PConsole& s) { return writeModifyFileRecord(s, "ADDAFTER\tC:\\a\nb"); },
       "The record of a MODIFYFILE record"},
      {"ENV", [](PConsole& s) { return writeEnvRecord(s, "ADD\tPATH\tC:\\x\n"); },
       "The record of a ENV record"},
      {"INI", [](PConsole& s) { return writeIniRecord(s, "CREATE\tf\ts\tk\tv\r\nx"); },
       "The record of a INI record"},
      {"FIREWALL PORT",
       [](PConsole& s) { return writeFirewallPortRecord(s, 80, "TCP", "Web\nServer"); },
       "The rule name of a FIREWALL PORT record"},
      {"FIREWALL APP", [](PConsole& s) { return writeFirewallAppRecord(s, "C:\\a\n.exe"); },
       "The program path of a FIREWALL record"},
      {"REGKEY", [](PConsole& s) { return writeRegKeyRecord(s, 1, "HKEY_USERS", "S\r\nx"); },
       "The key path of a REGKEY record"},
      {"REGVAL",
       [](PConsole& s) { return writeRegValRecord(s, "HKEY_USERS", "Software", "Na\nme"); },
       "The value name of a REGVAL record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturingConsole sink;
    const TUtils::ErrorChain error = c.write(sink);
    ASSERT_FALSE(error.isEmpty());
    EXPECT_EQ(std::string(error.newest()->tag), "ActionLog");
    EXPECT_NE(error.newest()->message.find(c.message), std::string::npos)
        << error.newest()->message;
    EXPECT_TRUE(sink.lines().empty());
  }
}

// The record of a key's default value ends in an empty value name; reading trims the line's
// trailing TAB with it, and the two tokens left still name that value (the uninstallation then
// removes it). A REGVAL line of one token stays incomplete.
TEST(ActionsActionLog, TheDefaultValuesRecordReadsBackWithAnEmptyValueName) {
  plat::testing::ScopedMachineRoot root;
  {
    PFileConsole sink;
    ASSERT_EQ(openActionLogSink(sink, "C:\\install.log", 0), 0);
    EXPECT_TRUE(writeRegValRecord(sink, "HKEY_CURRENT_USER", "Software\\Tarn", "").isEmpty());
    EXPECT_TRUE(writeRegValRecord(sink, "HKEY_CURRENT_USER", "Software\\Tarn", "Named").isEmpty());
  }
  EXPECT_EQ(readHostFile(root.hostPath("C:\\install.log")),
            "REGVAL\tHKEY_CURRENT_USER\tSoftware\\Tarn\t\r\n"
            "REGVAL\tHKEY_CURRENT_USER\tSoftware\\Tarn\tNamed\r\n");
  plat::FileHandle file(TUtils::fopenUtf8("C:\\install.log", "rb"));
  ASSERT_TRUE(file);
  for (const char* name : {"", "Named"}) {
    std::string line;
    ASSERT_TRUE(readActionLogLine(file.get(), &line));
    const ActionLogRecord r = parseActionLogRecord(line);
    EXPECT_EQ(r.kind, kRecordRegVal);
    EXPECT_EQ(r.tokenCount, kRegistryRecordTokens);
    EXPECT_EQ(r.root, "HKEY_CURRENT_USER");
    EXPECT_EQ(r.keyPath, "Software\\Tarn");
    EXPECT_EQ(r.valueName, name);
  }
  EXPECT_EQ(parseActionLogRecord("REGVAL\tHKEY_USERS").tokenCount, 1);
}

// White space at the end of a record's last field is part of the value: a previous value ending
// in blanks is restored with them, and the value name "Name " or " " is not "Name" or the key's
// default value (an uninstallation would delete a value the installation never set).
TEST(ActionsActionLog, TrailingBlanksOfTheLastFieldReadBackAsWritten) {
  plat::testing::ScopedMachineRoot root;
  {
    PFileConsole sink;
    ASSERT_EQ(openActionLogSink(sink, "C:\\install.log", 0), 0);
    ASSERT_TRUE(writeEnvRecord(sink, "REPLACE\tOPTS\t-Xmx512m \t").isEmpty());
    ASSERT_TRUE(writeIniRecord(sink, "REPLACE\tC:\\a.ini\tS\tK\tvalue  ").isEmpty());
    ASSERT_TRUE(writeRegValRecord(sink, "HKEY_CURRENT_USER", "Software\\Tarn", "Name ").isEmpty());
    ASSERT_TRUE(writeRegValRecord(sink, "HKEY_CURRENT_USER", "Software\\Tarn", " ").isEmpty());
    ASSERT_TRUE(writeFileRecord(sink, false, "C:\\after.txt").isEmpty());
  }
  plat::FileHandle file(TUtils::fopenUtf8("C:\\install.log", "rb"));
  ASSERT_TRUE(file);
  std::vector<ActionLogRecord> records;
  for (std::string line; readActionLogLine(file.get(), &line);) {
    records.push_back(parseActionLogRecord(line));
  }
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].rest, "REPLACE\tOPTS\t-Xmx512m \t");
  EXPECT_EQ(records[1].rest, "REPLACE\tC:\\a.ini\tS\tK\tvalue  ");
  for (int i : {2, 3}) {
    EXPECT_EQ(records[i].kind, kRecordRegVal);
    EXPECT_EQ(records[i].tokenCount, kRegistryRecordTokens);
    EXPECT_EQ(records[i].keyPath, "Software\\Tarn");
  }
  EXPECT_EQ(records[2].valueName, "Name ");
  EXPECT_EQ(records[3].valueName, " ");
  EXPECT_EQ(records[4].path, "C:\\after.txt");
}

TEST(ActionsActionLog, LinesAreReadByTheirFirstWordAndTheirFieldsAfterRunsOfTabs) {
  struct Case {
    const char* line;
    ActionLogRecordKind kind;
    const char* path;
    const char* rest;
    int levels;
    int tokens;
  } cases[] = {
      // The kind word is compared over its length; the fields after runs of TABs.
      {"DIRECTORY\t4\tC:\\x\\", kRecordDir, "C:\\x\\", "", 4, 0},
      {"FILE\t\tOVER\t\tC:\\a", kRecordFile, "C:\\a", "", 0, 0},
      // The path is the rest of the line, TABs and all.
      {"FILE\tCREATE\tC:\\a\tb", kRecordFile, "C:\\a\tb", "", 0, 0},
      {"FILE\tCREATE", kRecordFile, "", "", 0, 0},
      {"DIR\tmany\tC:\\y\\", kRecordDir, "C:\\y\\", "", 0, 0},
      // A TAB in a value name makes four tokens: the line is to be skipped.
      {"REGVAL\tHKEY_USERS\tKey\tName\tWith Tab", kRecordRegVal, "",
       "HKEY_USERS\tKey\tName\tWith Tab", 0, 4},
      {"REGKEY\t2\tHKEY_USERS", kRecordRegKey, "", "2\tHKEY_USERS", 0, 2},
      // Registry tokens are split at each TAB: an empty key path is a token (a value of the root
      // key), never taken for the default value of a key named as the value.
      {"REGVAL\tHKEY_CURRENT_USER\t\tName", kRecordRegVal, "", "HKEY_CURRENT_USER\t\tName", 0, 3},
      {"REGKEY\t1\t\tSoftware\\Tarn", kRecordRegKey, "", "1\t\tSoftware\\Tarn", 1, 3},
      {"file\tCREATE\tC:\\a", kRecordOther, "", "", 0, 0},
      {"", kRecordOther, "", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ActionLogRecord r = parseActionLogRecord(c.line);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.rest, c.rest);
    EXPECT_EQ(r.levels, c.levels);
    EXPECT_EQ(r.tokenCount, c.tokens);
  }
  const ActionLogRecord atTheRoot = parseActionLogRecord("REGVAL\tHKEY_CURRENT_USER\t\tName");
  EXPECT_EQ(atTheRoot.root, "HKEY_CURRENT_USER");
  EXPECT_EQ(atTheRoot.keyPath, "");
  EXPECT_EQ(atTheRoot.valueName, "Name");

  // Trailing white space of every kind goes, inner white space stays; skipField stops at the end.
  std::string text = "FILE\tOVER\tC:\\a b \t\r\n\v\f";
  trimRight(text);
  EXPECT_EQ(text, "FILE\tOVER\tC:\\a b");
  const char* noTab = "NOTAB";
  EXPECT_EQ(skipField(noTab), noTab + 5);
  EXPECT_STREQ(actionLogWord(kWordAddAfter), "ADDAFTER");
  EXPECT_STREQ(actionLogWord(kWordNone), "NONE");
}

}  // namespace

namespace {

// The digest an end record after these bytes carries, reckoned here from its definition: the MD5 of
// every line but the end records ("LOGEND" alone or with a TAB after it) and, before format version
// 3, the variables block below the two header lines, each ended by LF alone.
std::string digestOf(const std::string& bytes) {
  std::string counted;
  std::istringstream lines(bytes);
  bool variablesCount = false;
  int index = 0;
  for (std::string line; std::getline(lines, line); ++index) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (index == 2 && line.rfind("LOGFORMAT\t", 0) == 0 && std::atoi(line.c_str() + 10) >= 3) {
      variablesCount = true;
    }
    const bool endRecord = line == "LOGEND" || line.rfind("LOGEND\t", 0) == 0;
    if ((index >= 2 && !variablesCount &&
         (line.rfind("NUMVARS", 0) == 0 || line.rfind("VAR", 0) == 0)) ||
        endRecord) {
      continue;
    }
    counted += line + "\n";
  }
  unsigned char digest[16];
  TUtils::md5Digest(counted.data(), static_cast<uint32_t>(counted.size()), digest);
  char hex[33] = {};
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

// Whether a log (its bytes) was written to its end.
ActionLogEnding endingOf(const plat::testing::ScopedMachineRoot& root, const std::string& bytes) {
  {
    std::ofstream out(root.hostPath("C:\\ending.log"), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  plat::FileHandle file(TUtils::fopenUtf8("C:\\ending.log", "rb"));
  EXPECT_TRUE(file);
  if (!file) return ActionLogEnding();
  std::fseek(file.get(), 5, SEEK_SET);
  const ActionLogEnding ending = readActionLogEnding(file.get());
  EXPECT_EQ(std::ftell(file.get()), 5L);
  return ending;
}

}  // namespace

// A log written by the writers (header lines, the format line, the variables block, records and
// the end record) is whole; cut after any of its lines, or inside one, it is not. A log written
// before logs had the format line is whole when it has more than its header lines and ends with a
// line end.
TEST(ActionsActionLog, OnlyALogWithItsEndRecordIsWhole) {
  plat::testing::ScopedMachineRoot root;
  PFileConsole sink;
  ASSERT_EQ(openActionLogSink(sink, "C:\\install.log", 0), 0);
  sink.logLineUncut("%s", "C:\\App\\install.xml");
  sink.logLineUncut("%s", "C:\\App\\backup.dat");
  EXPECT_TRUE(writeLogFormatRecord(sink).isEmpty());
  sink.logLineUncut("NUMVARS\t1");
  sink.logLineUncut("VAR\tAPPDIR\tC:\\App");
  writeEveryKind(sink);
  EXPECT_FALSE(writeLogEndRecord(sink, "").isEmpty());
  ASSERT_EQ(sink.flush(), 0);
  const std::string records = readHostFile(root.hostPath("C:\\install.log"));
  EXPECT_TRUE(writeLogEndRecord(sink, digestOf(records)).isEmpty());
  sink.close();
  const std::string whole = readHostFile(root.hostPath("C:\\install.log"));
  const std::string head = "C:\\App\\install.xml\r\nC:\\App\\backup.dat\r\n";
  ASSERT_EQ(whole.compare(0, head.size() + 13, head + "LOGFORMAT\t3\r\n"), 0);
  ASSERT_EQ(whole, records + "LOGEND\t" + digestOf(records) + "\r\n");

  ActionLogEnding ending = endingOf(root, whole);
  EXPECT_TRUE(ending.formatLine);
  EXPECT_TRUE(ending.whole);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
    ending = endingOf(root, whole.substr(0, cut));
    EXPECT_FALSE(ending.whole);
    EXPECT_EQ(ending.formatLine, cut >= head.size() + std::strlen("LOGFORMAT"));
  }
  // Records a later run appended after the end record, each followed by one of its own.
  const std::string appended = whole + "REGVAL\tHKEY_CURRENT_USER\tSoftware\tV\r\n";
  EXPECT_TRUE(endingOf(root, appended + "LOGEND\t" + digestOf(appended) + "\r\n").whole);
  EXPECT_FALSE(endingOf(root, appended).whole);
  // A log written before end records had a digest.
  EXPECT_TRUE(endingOf(root, records + "LOGEND\r\n").whole);

  struct Case {
    const char* name;
    const char* bytes;
    bool whole;
  } olderLogs[] = {
      {"records", "C:\\a.xml\r\nC:\\a.bak\r\nNUMVARS\t0\r\nFILE\tCREATE\tC:\\a\\b.txt\r\n", true},
      {"no variables block", "C:\\a.xml\r\nC:\\a.bak\r\nFILE\tCREATE\tC:\\a\\b.txt\r\n", true},
      {"last line cut", "C:\\a.xml\r\nC:\\a.bak\r\nNUMVARS\t0\r\nFILE\tCREATE\tC:\\a", false},
      {"header lines only", "C:\\a.xml\r\nC:\\a.bak\r\n", false},
      {"first line only", "C:\\a.xml\r\n", false},
      {"empty", "", false},
      {"end record without format line", "C:\\a.xml\r\nC:\\a.bak\r\nNUMVARS\t0\r\nLOGEND\r\n",
       true},
  };
  for (const Case& c : olderLogs) {
    SCOPED_TRACE(c.name);
    ending = endingOf(root, c.bytes);
    EXPECT_FALSE(ending.formatLine);
    EXPECT_EQ(ending.whole, c.whole);
  }
}

// A log whose end record's digest does not match its lines was damaged after it was written: it is
// neither whole nor taken for one cut short. From format version 3 on the variables block counts
// too (the engine gives the log a new end record when it rewrites the block); a log of version 2
// leaves it out, as its writer did.
TEST(ActionsActionLog, ALogChangedSinceItsEndRecordIsDamaged) {
  for (const int version : {2, 3}) {
    SCOPED_TRACE("format version " + std::to_string(version));
    plat::testing::ScopedMachineRoot root;
    const std::string head = "C:\\App\\install.xml\r\nC:\\App\\backup.dat\r\nLOGFORMAT\t" +
                             std::to_string(version) +
                             "\r\nNUMVARS\t1\r\n"
                             "VAR\tAPPDIR\tC:\\App\r\n";
    const std::string records =
        "DIR\t1\tC:\\App\\\r\nFILE\tCREATE\tC:\\App\\a.txt\r\nFILE\tCREATE\tC:\\App\\b.txt\r\n";
    auto withEnd = [](const std::string& lines) {
      return lines + "LOGEND\t" + digestOf(lines) + "\r\n";
    };
    const std::string log = withEnd(head + records);
    ASSERT_TRUE(endingOf(root, log).whole);
    ASSERT_FALSE(endingOf(root, log).damaged);

    auto replaced = [&log](const std::string& from, const std::string& to) {
      std::string changed = log;
      const size_t at = changed.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      return at == std::string::npos ? changed : changed.replace(at, from.size(), to);
    };
    struct Case {
      const char* name;
      std::string bytes;
      bool damaged;
    } cases[] = {
        {"a byte of a path", replaced("a.txt", "a.txu"), true},
        {"a byte of the backup file's line", replaced("backup.dat", "backup.daX"), true},
        {"a record removed", replaced("FILE\tCREATE\tC:\\App\\a.txt\r\n", ""), true},
        {"a record repeated",
         replaced("FILE\tCREATE\tC:\\App\\a.txt\r\n",
                  "FILE\tCREATE\tC:\\App\\a.txt\r\nFILE\tCREATE\tC:\\App\\a.txt\r\n"),
         true},
        {"a record added before the end", replaced("LOGEND", "FILE\tCREATE\tC:\\x\r\nLOGEND"),
         true},
        {"a byte of the digest", log.substr(0, log.size() - 3) + "x\r\n", true},
        {"a byte of a variable", replaced("VAR\tAPPDIR\tC:\\App", "VAR\tAPPDIR\tC:\\Apq"),
         version >= 3},
        {"the variables block rewritten",
         replaced("VAR\tAPPDIR\tC:\\App", "VAR\tAPPDIR\tD:\\Other"), version >= 3},
        {"a variable's line removed", replaced("VAR\tAPPDIR\tC:\\App\r\n", ""), version >= 3},
        {"the format's version changed",
         replaced("LOGFORMAT\t" + std::to_string(version),
                  "LOGFORMAT\t" + std::to_string(5 - version)),
         true},
        {"line ends of LF alone", replaced("\r\n", "\n"), false},
        // Only the end records themselves are left out: a line that merely begins with their word
        // is covered, and one added changes the digest.
        {"a line beginning with LOGEND added",
         replaced("DIR\t1", "LOGENDS ARE NOT RECORDS\r\nDIR\t1"), true},
        {"a LOGEND line without its TAB added",
         replaced("DIR\t1", "LOGEND" + std::string(32, 'f') + "\r\nDIR\t1"), true},
        {"an end record added inside",
         replaced("DIR\t1", "LOGEND\t" + std::string(32, 'f') + "\r\nDIR\t1"), false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const ActionLogEnding ending = endingOf(root, c.bytes);
      EXPECT_EQ(ending.damaged, c.damaged);
      EXPECT_EQ(ending.whole, !c.damaged);
    }
  }
}

// The format line's version is the decimal number after "LOGFORMAT" and one TAB, nothing else:
// any other third line reads as version 0, whose digest leaves the variables block out.
TEST(ActionsActionLog, TheFormatVersionIsReadOnlyFromItsExactLine) {
  const std::pair<const char*, int> cases[] = {
      {"LOGFORMAT\t3", 3},        {"LOGFORMAT\t2", 2},
      {"LOGFORMAT\t12", 12},      {"LOGFORMAT\t003", 3},
      {"LOGFORMAT\t3 ", 0},       {"LOGFORMAT\t\t3", 0},
      {"LOGFORMAT\t 3", 0},       {"LOGFORMAT3", 0},
      {"LOGFORMATX\t3", 0},       {"LOGFORMAT\t", 0},
      {"LOGFORMAT\t-1", 0},       {"LOGFORMAT\t+3", 0},
      {"LOGFORMAT\t3x", 0},       {"LOGFORMAT\t1234567890", 0},
      {"FILE\tCREATE\tC:\\a", 0},
  };
  for (const auto& [line, version] : cases) {
    EXPECT_EQ(actionLogFormatVersion(line), version) << line;
  }
}
