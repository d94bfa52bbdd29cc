// Reading and editing INI files: the two functions' matching rules, the five editing modes checked
// with diff, values read back by Python's configparser, and failed writes that leave the file
// alone.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "MachineFixture.h"
#include "ToolRun.h"
#include "plat/FileOps.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/IniValue.h"

using TUtils::readIniValue;
using TUtils::writeIniValue;

namespace {

// Joins lines with CR LF after each, as a Windows INI file holds them.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

const std::vector<std::string> kReadFile = {
    "; comment=not a key",
    "global=g",
    "[Main]",
    "Key=v1",
    "key=lower",
    " spaced = blank ",
    "empty=",
    "more=a=b",
    "[main]",
    "Key=second",
    "[Other]",
    "A=1",
    "[broken",
    "B=2",
};

class TUtilsIniRead : public tutils_test::MachineTest {
 protected:
  void SetUp() override { put("C:\\read.ini", crlf(kReadFile)); }
};

TEST_F(TUtilsIniRead, NamesMatchIgnoringAsciiCaseAndDefaultsFillIn) {
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* value;
    int result;
  } cases[] = {
      {"Main", "Key", nullptr, "v1", 3},
      {"main", "Key", nullptr, "v1", 3},  // the first line of the key in any [main] counts
      {"MAIN", "KEY", "dflt", "v1", 3},
      {"Main", "key", nullptr, "v1", 3},
      {"Main", "KEY2", "dflt", "dflt", 5},
      {"Main", " spaced ", nullptr, " blank ", 8},  // blanks belong to key and value
      {"Main", "spaced", "", "", 1},
      {"Main", "empty", "dflt", "", 1},
      {"Main", "more", nullptr, "a=b", 4},
      {"", "global", nullptr, "g", 2},  // key lines before the first header
      {"Other", "B", nullptr, "2", 2},  // a '[' line without ']' changes nothing
      {"Missing", "A", nullptr, "", 0},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(readIniValue("C:\\read.ini", c.section, c.key, c.def, buf, sizeof buf), c.result)
        << c.section << "/" << c.key;
    EXPECT_STREQ(buf, c.value) << c.section << "/" << c.key;
  }
}

TEST_F(TUtilsIniRead, ListsEndWithAnExtraTerminator) {
  char buf[128];
  std::memset(buf, 'x', sizeof buf);
  int n = readIniValue("C:\\read.ini", nullptr, "ignored", nullptr, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n) + 1), std::string("Main\0main\0Other\0\0", 17));
  EXPECT_EQ(n, 16);

  // Listing keys matches the section ignoring case, so both spellings contribute.
  n = readIniValue("C:\\read.ini", "MAIN", nullptr, "dflt", buf, sizeof buf);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n) + 1),
            std::string("Key\0key\0 spaced \0empty\0more\0Key\0\0", 33));
  EXPECT_EQ(n, 32);
}

// The profile read tells a present key with an empty value from a missing one, gives the whole
// value however long, without the blanks around it and one pair of enclosing quotes.
TEST_F(TUtilsIniRead, ProfileReadTellsEmptyFromMissing) {
  const std::string longValue(5000, 'v');
  put("C:\\p.ini", crlf({"[S]", "empty=", "plain=C:\\A", "blank=  two words  ", "dq=\" q \"",
                         "sq='x'", "half=\"x", "long=" + longValue}));
  struct Case {
    const char* key;
    bool present;
    std::string value;
  } cases[] = {
      {"EMPTY", true, ""},       {"plain", true, "C:\\A"}, {"blank", true, "two words"},
      {"dq", true, " q "},       {"sq", true, "x"},        {"half", true, "\"x"},
      {"long", true, longValue}, {"none", false, "dflt"},
  };
  for (const Case& c : cases) {
    std::string value = "old";
    EXPECT_EQ(TUtils::getPrivateProfileString("s", c.key, "dflt  ", &value, "C:\\p.ini"), c.present)
        << c.key;
    EXPECT_EQ(value, c.value) << c.key;
  }
  std::string raw;
  EXPECT_TRUE(TUtils::findIniValue("C:\\p.ini", "S", "blank", &raw));
  EXPECT_EQ(raw, "  two words  ");
  EXPECT_FALSE(TUtils::findIniValue("C:\\missing.ini", "S", "plain", &raw));
  EXPECT_EQ(raw, "");
}

TEST_F(TUtilsIniRead, CopiesAreCutToTheBuffer) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(readIniValue("C:\\read.ini", "main", "more", nullptr, buf, 4), 3);  // size - 2 bytes
  EXPECT_STREQ(buf, "a=");
  EXPECT_EQ(buf[4], 'x');
  EXPECT_EQ(readIniValue("C:\\read.ini", nullptr, nullptr, nullptr, buf, 8), 7);
  EXPECT_EQ(std::string(buf, 8), std::string("Main\0m\0\0", 8));
  EXPECT_EQ(readIniValue("C:\\read.ini", "Main", "Key", nullptr, buf, 1), 0);
  EXPECT_EQ(buf[0], '\0');

  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(readIniValue("C:\\missing.ini", "Main", "Key", "dflt", buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], 'x');  // a file that cannot be read leaves the buffer untouched
  EXPECT_EQ(readIniValue(nullptr, "Main", "Key", "dflt", buf, sizeof buf), 0);
  EXPECT_EQ(readIniValue("C:\\read.ini", "Main", "Key", "dflt", nullptr, 8), 0);
}

// A NUL byte inside a line cuts that line's text but never joins the next line to it: the section
// after it is found by the reader and by the writer, which adds no second header.
TEST_F(TUtilsIniRead, ANulByteDoesNotJoinTheNextLine) {
  put("C:\\nul.ini", std::string("a=1\0x\r\n[S]\r\nk=v\r\n", 17));
  char buf[16];
  EXPECT_EQ(readIniValue("C:\\nul.ini", "S", "k", nullptr, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "v");
  EXPECT_EQ(readIniValue("C:\\nul.ini", "", "a", nullptr, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "1");
  ASSERT_TRUE(writeIniValue("C:\\nul.ini", "S", "k", "w", nullptr));
  EXPECT_EQ(get("C:\\nul.ini"), "a=1\r\n[S]\r\nk=w\r\n");
}

class TUtilsIniWrite : public tutils_test::MachineTest {
 protected:
  // The changes an edit made, as diff reports them (line ends aside).
  std::string editDiff(const std::string& before, const std::function<bool()>& edit) {
    put("C:\\edit.ini", before);
    EXPECT_TRUE(edit());
    put("C:\\before.ini", before);
    return tutils_test::runTool("diff --strip-trailing-cr '" + host("C:\\before.ini") + "' '" +
                                host("C:\\edit.ini") + "'");
  }
};

const std::vector<std::string> kEditFile = {
    "; settings",        // 1
    "[General]",         // 2
    "Name=Tarn",         // 3
    "Path=C:\\Tarn",     // 4
    "Lang=en",           // 5
    "",                  // 6
    "[Plugins]",         // 7
    "First=1",           // 8
    "Second=2",          // 9
    "Third=3",           // 10
    "Second=22",         // 11
    "; end of plugins",  // 12
    "",                  // 13
    "[Last]",            // 14
    "X=1",               // 15
};

TEST_F(TUtilsIniWrite, EachModeChangesOnlyItsLines) {
  if (!tutils_test::haveTool("diff")) GTEST_SKIP() << "diff is not installed";
  const std::string base = crlf(kEditFile);
  const char* p = "C:\\edit.ini";
  struct Case {
    const char* what;
    std::function<bool()> edit;
    const char* diff;
  } cases[] = {
      {"remove a section (other capitals)",
       [&] { return writeIniValue(p, "plugins", nullptr, nullptr, nullptr); },
       "7,11d6\n< [Plugins]\n< First=1\n< Second=2\n< Third=3\n< Second=22\n"},
      {"set an existing key in place",
       [&] { return writeIniValue(p, "GENERAL", "Path", "D:\\New", nullptr); },
       "4c4\n< Path=C:\\Tarn\n---\n> Path=D:\\New\n"},
      {"set a new key after the section's last key line",
       [&] { return writeIniValue(p, "Plugins", "Fourth", "4", nullptr); }, "11a12\n> Fourth=4\n"},
      {"set a new key in the last section",
       [&] { return writeIniValue(p, "Last", "Y", "2", nullptr); }, "15a16\n> Y=2\n"},
      {"set a key of another letter case in place",
       [&] { return writeIniValue(p, "General", "name", "x", nullptr); },
       "3c3\n< Name=Tarn\n---\n> name=x\n"},
      {"move a key before another of other letter cases",
       [&] { return writeIniValue(p, "Plugins", "THIRD", "3b", "first"); },
       "7a8\n> THIRD=3b\n10d10\n< Third=3\n"},
      {"set a key in a new section", [&] { return writeIniValue(p, "New", "K", "v", nullptr); },
       "15a16,17\n> [New]\n> K=v\n"},
      {"move a key before another",
       [&] { return writeIniValue(p, "Plugins", "Third", "3b", "First"); },
       "7a8\n> Third=3b\n10d10\n< Third=3\n"},
      {"move a key that is missing before another",
       [&] { return writeIniValue(p, "Plugins", "Zero", "0", "Third"); }, "9a10\n> Zero=0\n"},
      {"add before a key that is missing: at the section's end",
       [&] { return writeIniValue(p, "General", "Dir", "d", "Nothing"); }, "5a6\n> Dir=d\n"},
      {"remove the first line of a key",
       [&] { return writeIniValue(p, "Plugins", "Second", nullptr, nullptr); },
       "9d8\n< Second=2\n"},
      {"remove every line of a key",
       [&] { return writeIniValue(p, "Plugins", "Second", nullptr, "First"); },
       "9d8\n< Second=2\n11d9\n< Second=22\n"},
      {"remove a key that is missing",
       [&] { return writeIniValue(p, "Plugins", "None", nullptr, nullptr); }, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(editDiff(base, c.edit), c.diff) << c.what;
}

TEST_F(TUtilsIniWrite, FileShapes) {
  // A missing file is created with its header and key line.
  ASSERT_TRUE(writeIniValue("C:\\new.ini", "Sec", "Key", "Val", nullptr));
  EXPECT_EQ(get("C:\\new.ini"), "[Sec]\r\nKey=Val\r\n");
  EXPECT_EQ(leftovers("C:\\"), 0);

  // The last line gets its newline; comments and blank lines stay where they were.
  put("C:\\a.ini", "; c\n\n[S]\nK=1");
  ASSERT_TRUE(writeIniValue("C:\\a.ini", "s", "K", "2", nullptr));
  EXPECT_EQ(get("C:\\a.ini"), "; c\r\n\r\n[S]\r\nK=2\r\n");

  // Removing a section takes every header of it and leaves its comments and blank lines.
  put("C:\\b.ini", "[A]\r\nx=1\r\n; about A\r\n\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n");
  ASSERT_TRUE(writeIniValue("C:\\b.ini", "A", nullptr, "ignored", nullptr));
  EXPECT_EQ(get("C:\\b.ini"), "; about A\r\n\r\n[B]\r\ny=2\r\n");

  // The file is rewritten also when nothing changes, and keeps its mode.
  put("C:\\c.ini", "[S]\nK=1\n");
  ASSERT_EQ(::chmod(host("C:\\c.ini").c_str(), 0640), 0);
  ASSERT_TRUE(writeIniValue("C:\\c.ini", "S", "Other", nullptr, nullptr));
  EXPECT_EQ(get("C:\\c.ini"), "[S]\r\nK=1\r\n");
  EXPECT_EQ(modeOf("C:\\c.ini"), 0640u);

  // The writer and the reader match the section ignoring case.
  put("C:\\d.ini", "[Main]\r\nA=1\r\n");
  ASSERT_TRUE(writeIniValue("C:\\d.ini", "MAIN", "B", "2", nullptr));
  EXPECT_EQ(get("C:\\d.ini"), "[Main]\r\nA=1\r\nB=2\r\n");
  char buf[16];
  EXPECT_EQ(readIniValue("C:\\d.ini", "MAIN", "b", nullptr, buf, sizeof buf), 2);
  EXPECT_EQ(readIniValue("C:\\d.ini", "Main", "B", nullptr, buf, sizeof buf), 2);

  EXPECT_FALSE(writeIniValue(nullptr, "S", "K", "V", nullptr));
  EXPECT_FALSE(writeIniValue("C:\\e.ini", nullptr, "K", "V", nullptr));
}

// Writing through a symbolic link rewrites the file it leads to, in that file's folder; the link
// stays a link.
TEST_F(TUtilsIniWrite, ALinkedFileIsRewrittenWhereItLies) {
  ASSERT_TRUE(plat::createDirectory("C:\\other"));
  put("C:\\other\\real.ini", "[S]\r\nK=1\r\n");
  ASSERT_EQ(::symlink(host("C:\\other\\real.ini").c_str(), host("C:\\link.ini").c_str()), 0);
  ASSERT_TRUE(writeIniValue("C:\\link.ini", "S", "K", "2", nullptr));
  EXPECT_TRUE(plat::isLink("C:\\link.ini"));
  EXPECT_EQ(get("C:\\other\\real.ini"), "[S]\r\nK=2\r\n");
  EXPECT_EQ(leftovers("C:\\"), 0);
  EXPECT_EQ(leftovers("C:\\other"), 0);
}

TEST_F(TUtilsIniWrite, LongLinesSurviveAnEdit) {
  std::string longValue(5000, 'v');
  longValue += "end";
  put("C:\\long.ini",
      "[S]\r\nLong=" + longValue + "\r\nK=1\r\n; " + std::string(9000, 'c') + "\r\n");
  ASSERT_TRUE(writeIniValue("C:\\long.ini", "S", "K", "2", nullptr));
  EXPECT_EQ(get("C:\\long.ini"),
            "[S]\r\nLong=" + longValue + "\r\nK=2\r\n; " + std::string(9000, 'c') + "\r\n");
  std::vector<char> buf(6000);
  EXPECT_EQ(readIniValue("C:\\long.ini", "S", "Long", nullptr, buf.data(), 6000), 5004);
  EXPECT_EQ(std::string(buf.data()), longValue);
  // A long value written by the writer reads back whole.
  ASSERT_TRUE(writeIniValue("C:\\long.ini", "S", "K", longValue.c_str(), nullptr));
  EXPECT_EQ(readIniValue("C:\\long.ini", "S", "K", nullptr, buf.data(), 6000), 5004);
  EXPECT_EQ(std::string(buf.data()), longValue);
}

TEST_F(TUtilsIniWrite, PythonReadsTheValuesBack) {
  if (!tutils_test::haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const char* p = "C:\\py.ini";
  ASSERT_TRUE(writeIniValue(p, "Paths", "Install", "C:\\Program Files\\Tarn", nullptr));
  ASSERT_TRUE(writeIniValue(p, "Paths", "Data", "C:\\ProgramData\\Tarn", nullptr));
  ASSERT_TRUE(writeIniValue(p, "Options", "Formula", "a=b+c", nullptr));
  ASSERT_TRUE(writeIniValue(p, "Options", "Words", "two words", nullptr));
  ASSERT_TRUE(writeIniValue(p, "paths", "Install", "D:\\Tarn \xC3\xA4", nullptr));
  ASSERT_TRUE(writeIniValue(p, "Options", "Early", "1", "Formula"));
  ASSERT_TRUE(writeIniValue(p, "Options", "Words", nullptr, nullptr));

  plat::testing::ScopedTempFolder tmp("tutils-ini");
  std::string script =
      tutils_test::writeFile(tmp.file("read.py"),
                             "import configparser, sys\n"
                             "c = configparser.RawConfigParser(strict=True, interpolation=None)\n"
                             "c.optionxform = str\n"
                             "with open(sys.argv[1], encoding='utf-8', newline=None) as f:\n"
                             "    c.read_file(f)\n"
                             "for s in c.sections():\n"
                             "    for k, v in c.items(s):\n"
                             "        print('%s|%s|%s' % (s, k, v))\n");
  int status = -1;
  std::string out =
      tutils_test::runTool("python3 '" + script + "' '" + host(p) + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "Paths|Install|D:\\Tarn \xC3\xA4\n"
            "Paths|Data|C:\\ProgramData\\Tarn\n"
            "Options|Early|1\n"
            "Options|Formula|a=b+c\n");
}

TEST_F(TUtilsIniWrite, FailedWritesLeaveTheFileUntouched) {
  const std::string original = "[S]\r\nK=1\r\n";
  // A folder where the file should be cannot be read as lines.
  makeFolder("C:\\folder.ini");
  EXPECT_FALSE(writeIniValue("C:\\folder.ini", "S", "K", "2", nullptr));
  EXPECT_FALSE(writeIniValue("C:\\no such folder\\x.ini", "S", "K", "2", nullptr));

  // A read-only file is not replaced.
  put("C:\\locked.ini", original);
  ASSERT_EQ(::chmod(host("C:\\locked.ini").c_str(), 0444), 0);
  EXPECT_FALSE(writeIniValue("C:\\locked.ini", "S", "K", "2", nullptr));
  EXPECT_EQ(get("C:\\locked.ini"), original);

  // A write that fails half way (the file-size limit stops it).
  makeFolder("C:\\big");
  put("C:\\big\\x.ini", original);
  int code = tutils_test::runInChild([] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
    return writeIniValue("C:\\big\\x.ini", "S", "Big", std::string(5000, 'b').c_str(), nullptr) ? 1
                                                                                                : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(get("C:\\big\\x.ini"), original);
  EXPECT_EQ(leftovers("C:\\big"), 0);
}

TEST_F(TUtilsIniWrite, ReadOnlyFolderRefusesTheWrite) {
  const std::string original = "[S]\r\nK=1\r\n";
  makeFolder("C:\\ro");
  put("C:\\ro\\x.ini", original);
  ASSERT_EQ(::chmod(host("C:\\ro").c_str(), 0555), 0);
  if (!tutils_test::runningAsRoot()) {
    EXPECT_FALSE(writeIniValue("C:\\ro\\x.ini", "S", "K", "2", nullptr));
  } else {
    // Root may write anywhere: the write runs as an unprivileged user in a child process.
    makeFolder("C:\\rw");
    tutils_test::shareTreeWithUnprivileged(root_.path());
    int code = tutils_test::runInChild([] {
      if (!tutils_test::becomeUnprivileged()) return 98;
      if (!writeIniValue("C:\\rw\\x.ini", "S", "K", "2", nullptr)) return 2;  // writable elsewhere
      return writeIniValue("C:\\ro\\x.ini", "S", "K", "2", nullptr) ? 1 : 0;
    });
    if (code == 98) GTEST_SKIP() << "running as root and cannot become an unprivileged user";
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(get("C:\\ro\\x.ini"), original);
  ::chmod(host("C:\\ro").c_str(), 0755);
}

}  // namespace
