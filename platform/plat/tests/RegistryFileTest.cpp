/*
 * Checks the registry's text format in both directions, and the .reg file that stores each root on
 * disk. Texts are built with joinLines(), imported, then looked at through query() or exported and
 * compared byte for byte. Other tests write straight into the root files to see that outside
 * changes are picked up and that an unreadable file is refused but kept. The remaining ones cover
 * the depth limit for keys and a very large value.
 */
#include "plat/Registry.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/Paths.h"
#include "plat/RegistryData.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryStore.h"
#include "plat/RegistryText.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plat::HKEY;

// The last line gets its CRLF too, so an empty final entry gives the blank line that ends an
// exported key.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// UTF-16LE with byte-order mark, as a Windows export is written (the texts here are in the BMP).
std::string utf16File(const std::string& utf8) {
  // The length is given because these bytes are data, not text; FF FE marks the low byte as coming
  // first.
  std::string out("\xFF\xFE", 2);
  for (size_t i = 0; i < utf8.size();) {
    // Unsigned, because a plain char may be negative above 0x7F and would then pass the test for
    // one-byte characters.
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    unsigned cp;
    if (b < 0x80) {
      cp = b;
      i += 1;
    } else if (b < 0xE0) {
      // Joins five bits of the first byte with six of the second: ü is C3 BC, which gives 3 << 6 |
      // 0x3C = 0xFC.
      cp = (b & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
      i += 2;
    } else {
      // For ✓, E2 9C 93, this gives 0x2000 | 0x700 | 0x13 = 0x2713, written below as 13 27.
      cp = (b & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
      i += 3;
    }
    out += char(cp & 0xFF);
    out += char(cp >> 8);
  }
  return out;
}

// Binary mode keeps CRLF as it is for the byte comparisons. A file that cannot be opened reads as
// an empty string.
std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A key as Windows exports it: default value first, long hex data cut at 80 columns.
const std::string kFixture = joinLines({
    "Windows Registry Editor Version 5.00",
    "",
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]",
    "@=\"default text\"",
    "\"ProgramFilesDir\"=hex(2):43,00,3a,00,5c,00,50,00,72,00,6f,00,67,00,72,00,61,00,\\",
    "  6d,00,20,00,46,00,69,00,6c,00,65,00,73,00,00,00",
    "\"Quote\\\"And\\\\Slash\"=\"value with \\\"quotes\\\" and \\\\ backslash\"",
    "\"Grüße\"=\"Ünïcode ✓\"",
    "\"Count\"=dword:0000002a",
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\",
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\",
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b",
    "\"List\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00",
    "\"Big\"=hex(b):ff,ff,ff,ff,ff,ff,ff,7f",
    "\"Nothing\"=hex(0):",
    "",
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Alpha]",
    "",
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Alpha\\Deep]",
    "\"x\"=\"y\"",
    "",
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\beta]",
    "",
});

class PlatRegistryFileTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;

  // Looks below HKEY_LOCAL_MACHINE only. The two marker texts tell a key that cannot be opened
  // from a value that cannot be read, which the deletion test depends on.
  static std::string query(const std::string& key, const std::string& name,
                           uint32_t* type = nullptr) {
    HKEY k = nullptr;
    if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(key).c_str(), plat::KEY_READ,
                         &k) != 0)
      return "<no key>";
    uint8_t buf[1024];
    uint32_t size = sizeof buf;
    unsigned r = plat::regQueryValue(k, plat::utf16FromUtf8(name).c_str(), type, buf, &size);
    plat::regCloseKey(k);
    return r == 0 ? plat::regSzText(buf, size) : "<missing>";
  }
};

TEST_F(PlatRegistryFileTest, ImportThenExportGivesTheSameBytes) {
  // The values of this text are not in alphabetical order, so the equal export below also shows
  // that they keep the order they came in.
  ASSERT_EQ(plat::importRegistryText(kFixture), 0u);
  std::string out;
  ASSERT_EQ(plat::exportRegistryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture", out), 0u);
  EXPECT_EQ(out, kFixture);

  // Lower-case paths and the short root name find the same key; the export keeps the stored case.
  ASSERT_EQ(plat::exportRegistryText("hklm\\software\\fixture", out), 0u);
  EXPECT_EQ(out, kFixture);

  uint32_t type = 0;
  EXPECT_EQ(query("SOFTWARE\\Fixture", "Quote\"And\\Slash"),
            "value with \"quotes\" and \\ backslash");
  // Case is ignored one character at a time: Ü matches ü, but ß is not the same as ss. So GRÜßE
  // finds the value and both spellings with ss do not.
  EXPECT_EQ(query("SOFTWARE\\Fixture", "grüsse"), "<missing>");
  EXPECT_EQ(query("SOFTWARE\\Fixture", "GRÜSSE"), "<missing>");
  EXPECT_EQ(query("SOFTWARE\\Fixture", "GRÜßE"), "Ünïcode ✓");
  // The data ends in a two-byte terminator, which regSzText() leaves out of the text.
  EXPECT_EQ(query("SOFTWARE\\Fixture", "ProgramFilesDir", &type), "C:\\Program Files");
  EXPECT_EQ(type, plat::REG_EXPAND_SZ);
  // The empty name is the default value, written as @ in the file.
  EXPECT_EQ(query("SOFTWARE\\Fixture", ""), "default text");
}

TEST_F(PlatRegistryFileTest, Utf16ExportOfWindowsIsImportedAndWrittenBackByteForByte) {
  // No encoding is passed to the import, so it has to tell UTF-16 from the text itself.
  const std::string wide = utf16File(kFixture);
  ASSERT_EQ(plat::importRegistryText(wide), 0u);
  EXPECT_EQ(query("SOFTWARE\\Fixture\\Alpha\\Deep", "x"), "y");
  EXPECT_EQ(query("SOFTWARE\\Fixture", "Grüße"), "Ünïcode ✓");

  std::string out;
  ASSERT_EQ(plat::exportRegistryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture", out,
                                     plat::RegFileEncoding::Utf16),
            0u);
  EXPECT_EQ(out, wide);

  // Through files named by Windows paths, with a UTF-8 byte-order mark and LF line ends too.
  std::string lf =
      "\xEF\xBB\xBFWindows Registry Editor Version "
      "5.00\n\n[HKEY_CURRENT_USER\\Software\\Lf]\n\"v\"=\"1\"\n";
  std::ofstream(root.hostPath("C:\\lf.reg"), std::ios::binary) << lf;
  ASSERT_EQ(plat::importRegistryFile("C:\\lf.reg"), 0u);
  ASSERT_EQ(plat::exportRegistryFile("HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture", "C:\\out.reg",
                                     plat::RegFileEncoding::Utf16),
            0u);
  // Read through the host path, past the registry's own file code, so an error made alike in
  // writing and reading cannot hide.
  EXPECT_EQ(readHostFile(root.hostPath("C:\\out.reg")), wide);
  EXPECT_EQ(plat::importRegistryFile("C:\\missing.reg"), plat::ERROR_FILE_NOT_FOUND);
}

// The cases cover the header, the encoding, key lines, quoting, hex digits, a dword of nine
// digits, a continuation with nothing after it, and text behind a value. A refused import must
// name the bad line and change nothing.
TEST_F(PlatRegistryFileTest, BadTextIsRefusedWholeWithItsLineNumber) {
  const struct {
    std::vector<std::string> lines;
    // Counted from 1, before the good block is put in.
    size_t badLine;
  } cases[] = {
      {{"REGEDIT5", "", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad]"}, 1},
      // Bytes that are no UTF-8 in a text that is not REGEDIT4: nothing is replaced or guessed.
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad]",
        "\"a\"=\"caf\xE9\""},
       3},
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad\xC0\xAF]",
        "\"a\"=\"b\""},
       2},
      {{"Windows Registry Editor Version 5.00", "\"early\"=\"value\""}, 2},
      {{"Windows Registry Editor Version 5.00", "[HKEY_NOWHERE\\x]"}, 2},
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad",
        "\"a\"=\"b\""},
       2},
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad]",
        "\"a\"=\"open"},
       3},
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad]",
        "\"a\"=hex:0g"},
       3},
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad]",
        "\"a\"=dword:123456789"},
       3},
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad]",
        "\"a\"=hex:01,\\"},
       3},
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad]",
        "\"a\"=\"b\" tail"},
       3},
      {{"Windows Registry Editor Version 5.00", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad]", "a=\"b\""},
       3},
  };
  for (const auto& c : cases) {
    // A good block first: nothing of a bad text is imported.
    std::vector<std::string> lines = c.lines;
    // Goes in right after the header. The two-line cases are left as they are.
    if (lines.size() > 2)
      lines.insert(lines.begin() + 1, {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Good]", ""});
    size_t expected = c.badLine > 1 && c.lines.size() > 2 ? c.badLine + 2 : c.badLine;
    size_t line = 0;
    EXPECT_EQ(plat::importRegistryText(joinLines(lines), &line), plat::ERROR_BAD_FORMAT)
        << joinLines(lines);
    EXPECT_EQ(line, expected) << joinLines(lines);
    HKEY k = nullptr;
    // The good key stands before the fault, so it would exist if lines were applied as they are
    // read.
    EXPECT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Good", plat::KEY_READ, &k),
              plat::ERROR_FILE_NOT_FOUND);
  }
}

// REGEDIT4 texts are read in the Windows-1252 code page, their string data in hex form as well.
TEST_F(PlatRegistryFileTest, Regedit4TextsAreReadInTheWindowsCodePage) {
  const std::string text = joinLines({
      "REGEDIT4",
      "",
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Caf\xE9]",
      "\"Price\"=\"5 \x80 \x9F\"",
      "\"Path\"=hex(2):25,54,45,4d,50,25,5c,80,00",
      "\"List\"=hex(7):e9,00,61,00,00",
      "\"Blob\"=hex:80,e9",
  });
  // Starts at a number that cannot be right, to show that a successful import sets it to 0.
  size_t line = 99;
  ASSERT_EQ(plat::importRegistryText(text, &line), 0u);
  EXPECT_EQ(line, 0u);
  uint32_t type = 0;
  // In Windows-1252 the bytes 80 and 9F are € and Ÿ.
  EXPECT_EQ(query("SOFTWARE\\Café", "Price", &type), "5 € Ÿ");
  EXPECT_EQ(type, plat::REG_SZ);
  EXPECT_EQ(query("SOFTWARE\\Café", "Path", &type), "%TEMP%\\€");
  EXPECT_EQ(type, plat::REG_EXPAND_SZ);
  HKEY k = nullptr;
  ASSERT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Café", plat::KEY_READ, &k), 0u);
  uint8_t buf[64];
  uint32_t size = sizeof buf;
  ASSERT_EQ(plat::regQueryValue(k, u"List", &type, buf, &size), 0u);
  EXPECT_EQ(type, plat::REG_MULTI_SZ);
  // The five one-byte characters of the list are stored as UTF-16, so each takes two bytes and the
  // value grows to ten.
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + size),
            (std::vector<uint8_t>{0xe9, 0, 0, 0, 0x61, 0, 0, 0, 0, 0}));
  // The last query left the list's length here, so the full room has to be set again.
  size = sizeof buf;
  ASSERT_EQ(plat::regQueryValue(k, u"Blob", &type, buf, &size), 0u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + size), (std::vector<uint8_t>{0x80, 0xe9}))
      << "binary data stays as it is";
  plat::regCloseKey(k);
}

// A stored root file with bytes that are no UTF-8 is refused whole and kept as it is.
TEST_F(PlatRegistryFileTest, AStoredFileThatIsNoUtf8IsRefusedAndKept) {
  HKEY k = nullptr;
  // The first use of the registry creates its files; the text written below must come after that
  // to replace one.
  ASSERT_EQ(plat::regOpenKey(plat::HKEY_CURRENT_USER, u"Software", plat::KEY_READ, &k), 0u);
  plat::regCloseKey(k);
  const std::string path = root.path() + "/registry/HKCU.reg";
  const std::string stored = joinLines({"Windows Registry Editor Version 5.00", "",
                                        "[HKEY_CURRENT_USER\\Software]", "\"Name\"=\"caf\xE9\""});
  std::ofstream(path, std::ios::binary | std::ios::trunc) << stored;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(plat::regOpenKey(plat::HKEY_CURRENT_USER, u"Software", plat::KEY_READ, &k),
            plat::ERROR_BADDB);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(path + " is unreadable at line 4"), std::string::npos) << said;
  // Creating a key would write the whole root again, so it must be refused as well, or the stored
  // text would be lost.
  EXPECT_EQ(
      plat::regCreateKey(plat::HKEY_CURRENT_USER, u"Software\\New", plat::KEY_WRITE, &k, nullptr),
      plat::ERROR_BADDB);
  EXPECT_EQ(readHostFile(path), stored);
}

TEST_F(PlatRegistryFileTest, DeletionLinesRemoveKeysAndValues) {
  ASSERT_EQ(plat::importRegistryText(kFixture), 0u);
  // A minus sign after the bracket removes the key with everything below it, and one in place of
  // the data removes a single value. Blanks around the name, the equals sign and the line are
  // allowed.
  ASSERT_EQ(plat::importRegistryText(joinLines({"Windows Registry Editor Version 5.00", "",
                                                "; comments and blank lines are skipped",
                                                "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Alpha]",
                                                "", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]",
                                                "\"Count\"=-", "@=-", "  \"Added\" = \"new\"  "})),
            0u);
  EXPECT_EQ(query("SOFTWARE\\Fixture\\Alpha\\Deep", "x"), "<no key>");
  EXPECT_EQ(query("SOFTWARE\\Fixture", "Count"), "<missing>");
  EXPECT_EQ(query("SOFTWARE\\Fixture", ""), "<missing>");
  EXPECT_EQ(query("SOFTWARE\\Fixture", "Added"), "new");
  // A missing value rather than a missing key shows that the neighbour of the removed key is still
  // there.
  EXPECT_EQ(query("SOFTWARE\\Fixture\\beta", "x"), "<missing>");

  std::string out;
  EXPECT_EQ(plat::exportRegistryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Alpha", out),
            plat::ERROR_FILE_NOT_FOUND);
  // An unknown root is an error in the path itself and differs from a key that was not found.
  EXPECT_EQ(plat::exportRegistryText("HKEY_NOWHERE\\x", out), plat::ERROR_BAD_PATHNAME);
}

TEST_F(PlatRegistryFileTest, EachRootIsARegFileOnDiskWrittenAtOnce) {
  HKEY k = nullptr;
  ASSERT_EQ(plat::regCreateKey(plat::HKEY_CURRENT_USER, u"Software\\OnDisk", plat::KEY_WRITE, &k,
                               nullptr),
            0u);
  auto data = plat::regSzData("stored");
  ASSERT_EQ(plat::regSetValue(k, u"Name", plat::REG_SZ, data.data(), uint32_t(data.size())), 0u);
  plat::regCloseKey(k);

  // Read straight after the change, with no call in between that would ask for a write.
  std::string hkcu = readHostFile(root.path() + "/registry/HKCU.reg");
  EXPECT_EQ(hkcu.rfind("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER]\r\n", 0),
            0u)
      << hkcu;
  EXPECT_NE(hkcu.find("[HKEY_CURRENT_USER\\Software\\OnDisk]\r\n\"Name\"=\"stored\"\r\n"),
            std::string::npos)
      << hkcu;
  std::string all;
  ASSERT_EQ(plat::exportRegistryText("HKEY_CURRENT_USER", all), 0u);
  // The export of a whole root and its stored file are the same text.
  EXPECT_EQ(all, hkcu);
  EXPECT_EQ(readHostFile(root.path() + "/registry/HKLM.reg").find("OnDisk"), std::string::npos);

  // A file changed behind the registry's back is read again.
  std::ofstream(root.path() + "/registry/HKCU.reg", std::ios::binary | std::ios::trunc)
      << joinLines({"Windows Registry Editor Version 5.00", "",
                    "[HKEY_CURRENT_USER\\Software\\Edited]", "\"a\"=\"b\"", ""});
  // The new file replaces what was in memory and is not merged with it, so the earlier key is
  // gone.
  EXPECT_EQ(plat::regOpenKey(plat::HKEY_CURRENT_USER, u"Software\\OnDisk", plat::KEY_READ, &k),
            plat::ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(plat::regOpenKey(plat::HKEY_CURRENT_USER, u"Software\\Edited", plat::KEY_READ, &k), 0u);
  plat::regCloseKey(k);
}

TEST_F(PlatRegistryFileTest, UnreadableRootFileIsReportedAndNeverOverwritten) {
  const std::string path = root.path() + "/registry/HKLM.reg";
  HKEY k = nullptr;
  ASSERT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE", plat::KEY_READ, &k),
            0u);  // seeds the machine
  plat::regCloseKey(k);
  const std::string broken =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\"cut=hex:0";
  // The text ends inside a quoted value name.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << broken;

  EXPECT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE", plat::KEY_READ, &k),
            plat::ERROR_BADDB);
  EXPECT_EQ(
      plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", plat::KEY_WRITE, &k, nullptr),
      plat::ERROR_BADDB);
  // An import has to load the root before it can change it, so it meets the same error.
  EXPECT_EQ(plat::importRegistryText(kFixture), plat::ERROR_BADDB);
  // A text for a good root and the unreadable one changes neither.
  EXPECT_EQ(plat::importRegistryText(joinLines({"Windows Registry Editor Version 5.00", "",
                                                "[HKEY_CURRENT_USER\\Software\\Partial]", "",
                                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Partial]", ""})),
            plat::ERROR_BADDB);
  // The good root's block comes first in the text, so it would show here if roots were changed one
  // by one before all had been loaded.
  EXPECT_EQ(plat::regOpenKey(plat::HKEY_CURRENT_USER, u"Software\\Partial", plat::KEY_READ, &k),
            plat::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(readHostFile(root.path() + "/registry/HKCU.reg").find("Partial"), std::string::npos);
  EXPECT_EQ(readHostFile(path), broken);
  // The other roots go on working.
  ASSERT_EQ(
      plat::regCreateKey(plat::HKEY_CURRENT_USER, u"Software\\Fine", plat::KEY_WRITE, &k, nullptr),
      0u);
  plat::regCloseKey(k);
}

}  // namespace

// Keys lie at most 512 levels below their root, as on Windows: a text or a call that names a
// deeper key is refused, so that no deep chain of keys is kept, written or freed level by level.
TEST_F(PlatRegistryFileTest, KeysDeeperThanTheRegistryAllowsAreRefused) {
  // Builds a path of the given depth: chain(3) is k\k\k.
  auto chain = [](size_t levels) {
    std::string path;
    for (size_t i = 0; i < levels; ++i) path += i ? "\\k" : "k";
    return path;
  };
  // Exactly at the limit, so this one must still be accepted.
  const std::string deepest = chain(512);
  ASSERT_EQ(plat::importRegistryText(
                joinLines({"Windows Registry Editor Version 5.00", "",
                           "[HKEY_CURRENT_USER\\" + deepest + "]", "\"v\"=\"deepest\"", ""})),
            0u);
  std::string out;
  ASSERT_EQ(plat::exportRegistryText("HKEY_CURRENT_USER\\" + deepest, out), 0u);
  EXPECT_NE(out.find("\"v\"=\"deepest\""), std::string::npos);

  // 513 is the first depth past the limit; 200000 shows that a huge one is turned away cleanly
  // instead of exhausting the stack.
  for (size_t levels : {size_t(513), size_t(200000)}) {
    size_t line = 0;
    EXPECT_EQ(
        plat::importRegistryText(joinLines({"Windows Registry Editor Version 5.00", "",
                                            "[HKEY_CURRENT_USER\\Software\\Fine]", "",
                                            "[HKEY_CURRENT_USER\\" + chain(levels) + "]", ""}),
                                 &line),
        plat::ERROR_BAD_FORMAT)
        << levels;
    EXPECT_EQ(line, 5u) << levels;
    HKEY k = nullptr;
    // The call reports a bad parameter where the import reports a bad format.
    EXPECT_EQ(
        plat::regCreateKey(plat::HKEY_CURRENT_USER, plat::utf16FromUtf8(chain(levels)).c_str(),
                           plat::KEY_WRITE, &k, nullptr),
        plat::ERROR_INVALID_PARAMETER)
        << levels;
  }
  // One level more below the deepest key, through a handle of it, is refused the same way.
  HKEY deep = nullptr;
  ASSERT_EQ(plat::regOpenKey(plat::HKEY_CURRENT_USER, plat::utf16FromUtf8(deepest).c_str(),
                             plat::KEY_ALL_ACCESS, &deep),
            0u);
  HKEY k = nullptr;
  // Depth counts from the root and not from the handle, so one more level here makes 513.
  EXPECT_EQ(plat::regCreateKey(deep, u"more", plat::KEY_WRITE, &k, nullptr),
            plat::ERROR_INVALID_PARAMETER);
  plat::regCloseKey(deep);
  // The good key stood before the deep one in the refused texts, so neither import may have
  // created it.
  EXPECT_EQ(plat::regOpenKey(plat::HKEY_CURRENT_USER, u"Software\\Fine", plat::KEY_READ, &k),
            plat::ERROR_FILE_NOT_FOUND);
  // The registry as written is read again whole.
  plat::forgetMachineRegistry(root.path());
  // The copy in memory has been dropped, so this export depends on the file holding all 512
  // levels.
  ASSERT_EQ(plat::exportRegistryText("HKEY_CURRENT_USER\\" + deepest, out), 0u);
  EXPECT_NE(out.find("\"v\"=\"deepest\""), std::string::npos);
}

// A large binary value takes many continued hex lines in its root's file; reading the file back
// (another process, or this one after forgetting it) joins them in time that grows with the value,
// not with its square (8 MiB took well over the test's time limit).
TEST_F(PlatRegistryFileTest, ALargeBinaryValueIsReadBackWholeFromItsFile) {
  std::vector<uint8_t> blob(size_t(8) << 20);
  // The first term repeats after 256 bytes, and the second adds one for each further 2048: byte 0
  // is 0 and byte 2048 is 1. Neighbouring stretches therefore differ, and a lost or swapped one
  // shows.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = uint8_t(i * 7 + (i >> 11));
  HKEY k = nullptr;
  ASSERT_EQ(plat::regCreateKey(plat::HKEY_CURRENT_USER, u"Software\\Large", plat::KEY_ALL_ACCESS,
                               &k, nullptr),
            0u);
  ASSERT_EQ(plat::regSetValue(k, u"Blob", plat::REG_BINARY, blob.data(), uint32_t(blob.size())),
            0u);
  // Without this the value could come from memory and the file would not be read. The handle stays
  // in use across it.
  plat::forgetMachineRegistry(root.path());
  // One byte more than needed, so a value that came back one byte too long would still fit and be
  // caught by the comparison.
  std::vector<uint8_t> back(blob.size() + 1);
  uint32_t size = uint32_t(back.size());
  uint32_t type = 0;
  ASSERT_EQ(plat::regQueryValue(k, u"Blob", &type, back.data(), &size), 0u);
  plat::regCloseKey(k);
  EXPECT_EQ(type, plat::REG_BINARY);
  // Cut to the reported size before comparing, so the length is checked together with the bytes.
  back.resize(size);
  EXPECT_TRUE(back == blob);
}
