/*
 * Exercises the registry calls against a machine root that is fresh for each test, so a test can
 * create, lock and delete keys without touching another's. The fixture's helpers turn UTF-8 test
 * text into the UTF-16 the calls take, and they record the handles they obtain so that teardown
 * can close them. Tests call the plat functions directly where the exact error code, size or
 * buffer content matters, and then close the handles they got that way themselves. Several tests
 * look at the same data twice, through the calls and through the exported text or the files under
 * the root, so a change must keep both in step.
 */
#include "plat/Registry.h"

#include "plat/DiskSpace.h"
#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryData.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryStore.h"
#include "plat/RegistryText.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::HKEY;

// The result is a temporary, so a pointer from W(x).c_str() is good only until the end of the full
// expression. Keep the string in a variable if the pointer is needed by a later statement.
std::u16string W(const std::string& s) { return plat::utf16FromUtf8(s); }

class PlatRegistryTest : public ::testing::Test {
 protected:
  // Declared before the handle list and destroyed after the destructor's body has run, so the
  // handles are closed while the machine root still exists.
  plat::testing::ScopedMachineRoot root;

  // Runs after a failed ASSERT too, so a test that stops halfway leaks none of the recorded
  // handles. Keys may already be deleted by then; their handles still need closing.
  ~PlatRegistryTest() override {
    for (HKEY k : open_) plat::regCloseKey(k);
  }

  // A failure is recorded without stopping the test, and the result is then null. Tests that can't
  // go on without the key must check for that themselves. The disposition reports on the last key
  // of the path, not on the levels created on the way.
  HKEY create(HKEY parent, const std::string& path, plat::REGSAM sam = plat::KEY_ALL_ACCESS,
              uint32_t* disposition = nullptr) {
    HKEY k = nullptr;
    EXPECT_EQ(plat::regCreateKey(parent, W(path).c_str(), sam, &k, disposition), 0u) << path;
    if (k) open_.push_back(k);
    return k;
  }

  // Returns the error code instead of expecting success, so refusals can be tested. Clearing the
  // output first means that a handle left from an earlier call can't be recorded a second time
  // when this one fails.
  unsigned open(HKEY parent, const std::string& path, plat::REGSAM sam, HKEY* out) {
    *out = nullptr;
    unsigned r = plat::regOpenKey(parent, W(path).c_str(), sam, out);
    if (*out) open_.push_back(*out);
    return r;
  }

  // False for any error, so a key that is denied looks the same as one that is absent. Tests that
  // need the difference compare the code from open(). A handle opened here stays open until
  // teardown, even though the caller never sees it.
  bool exists(HKEY parent, const std::string& path, plat::REGSAM sam = plat::KEY_READ) {
    HKEY k = nullptr;
    return open(parent, path, sam, &k) == 0;
  }

  // The size passed is in bytes and includes the terminating NUL that regSzData adds: "x" is
  // stored as 4 bytes. The error code goes back to the caller, as some tests expect a refusal.
  static unsigned setString(HKEY k, const std::string& name, const std::string& text,
                            uint32_t type = plat::REG_SZ) {
    auto data = plat::regSzData(text);
    return plat::regSetValue(k, W(name).c_str(), type, data.data(), uint32_t(data.size()));
  }

  // Any failure gives "<missing>": no such value, a handle without the right to read, a deleted
  // key, or data above 4096 bytes. Tests that care which one it was call regQueryValue directly.
  static std::string getString(HKEY k, const std::string& name, uint32_t* type = nullptr) {
    uint8_t buf[4096];
    uint32_t size = sizeof buf;
    if (plat::regQueryValue(k, W(name).c_str(), type, buf, &size) != 0) return "<missing>";
    return plat::regSzText(buf, size);
  }

  // Walks the indexes from 0 until the call says there are no more, so the result keeps the
  // enumeration order that tests compare against.
  static std::vector<std::string> subkeys(HKEY k) {
    std::vector<std::string> out;
    for (uint32_t i = 0;; ++i) {
      char16_t name[256];
      // Going in, this is the room in characters with the NUL, and 256 fits the longest name of
      // 255. Coming out it is the length without the NUL, so it has to be set again for every
      // index.
      uint32_t len = 256;
      unsigned r = plat::regEnumKey(k, i, name, &len);
      if (r == plat::ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(r, 0u);
      // Without this stop an error other than the end of the list would repeat for every index and
      // the loop would never finish.
      if (r) break;
      out.push_back(plat::utf8FromUtf16(std::u16string(name, len)));
    }
    return out;
  }

  // Only handles that the test does not close itself belong here, since closing one twice is an
  // error.
  std::vector<HKEY> open_;
};

TEST_F(PlatRegistryTest, CreateReportsCreatedThenOpenedExistingForOneOrSeveralLevels) {
  uint32_t disposition = 0;
  // One call creates all the missing levels: Quill, Tarn and Settings.
  HKEY deep = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Quill\\Tarn\\Settings",
                     plat::KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, plat::REG_CREATED_NEW_KEY);
  ASSERT_NE(deep, nullptr);

  create(plat::HKEY_LOCAL_MACHINE, "software\\QUILL\\tarn\\settings", plat::KEY_READ, &disposition);
  EXPECT_EQ(disposition, plat::REG_OPENED_EXISTING_KEY);

  // Quill was never created by name, only on the way to Settings, yet it counts as an existing
  // key.
  HKEY quill =
      create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Quill", plat::KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, plat::REG_OPENED_EXISTING_KEY);
  create(quill, "Other", plat::KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, plat::REG_CREATED_NEW_KEY);
  // Other was created after Tarn but comes first, because enumeration follows the names and not
  // the order of creation.
  EXPECT_EQ(subkeys(quill), (std::vector<std::string>{"Other", "Tarn"}));

  // A trailing separator names the same key; an empty subkey opens the key itself.
  create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Quill\\", plat::KEY_READ, &disposition);
  EXPECT_EQ(disposition, plat::REG_OPENED_EXISTING_KEY);
  HKEY again = nullptr;
  EXPECT_EQ(open(quill, "", plat::KEY_READ, &again), 0u);
  EXPECT_EQ(subkeys(again).size(), 2u);
}

TEST_F(PlatRegistryTest, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith) {
  HKEY k = create(plat::HKEY_CURRENT_USER, "Software\\MixedCase");
  ASSERT_EQ(setString(k, "DisplayName", "first"), 0u);
  // Replaces the data of the value above instead of adding a second one, which the count of 1
  // below confirms.
  ASSERT_EQ(setString(k, "DISPLAYNAME", "second"), 0u);
  EXPECT_EQ(getString(k, "displayname"), "second");
  uint32_t values = 0;
  ASSERT_EQ(plat::regQueryInfoKey(k, nullptr, nullptr, &values, nullptr, nullptr), 0u);
  EXPECT_EQ(values, 1u);

  // The first two levels are spelled differently from the existing keys. They must be found, not
  // created again, and must not take on the new spelling, as the export below shows.
  create(plat::HKEY_CURRENT_USER, "SOFTWARE\\MIXEDCASE\\Ünïcode");
  EXPECT_TRUE(exists(plat::HKEY_CURRENT_USER, "software\\mixedcase\\ÜNÏCODE"));
  std::string text;
  ASSERT_EQ(plat::exportRegistryText("HKCU\\software\\mixedcase", text), 0u);
  // The name has the case of the first write and the data comes from the second.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\MixedCase]\r\n\"DisplayName\"=\"second\"\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\MixedCase\\Ünïcode]"), std::string::npos)
      << text;
}

// Names compare by the simple upper-case mapping of every script, as Windows compares them.
TEST_F(PlatRegistryTest, NamesFoldCaseInEveryScript) {
  // Each pair is tried both as a key name and as a value name. The mapping goes from one character
  // to one character, so "ß" does not become "SS" and "Straße" stays different from "STRASSE",
  // while the title-case "ǅ" folds to "Ǆ" like the lower-case form.
  const struct {
    const char* created;
    const char* other;
    bool same;
  } cases[] = {
      {"ǎ", "Ǎ", true},  {"ａｂｃ", "ＡＢＣ", true},
      {"ǆ", "Ǆ", true},  {"ǅ", "Ǆ", true},
      {"ⓐ", "Ⓐ", true},  {"ꙁ", "Ꙁ", true},
      {"ⴀ", "Ⴀ", true},  {"ÿ", "Ÿ", true},
      {"ς", "Σ", true},  {"Straße", "STRASSE", false},
      {"a", "ä", false},
  };
  HKEY parent = create(plat::HKEY_CURRENT_USER, "Software\\Scripts");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.created) + " / " + c.other);
    HKEY k = nullptr;
    // Kept in a variable because the pointer is used again at the end of the loop to delete the
    // key.
    const std::u16string created = plat::utf16FromUtf8(c.created);
    ASSERT_EQ(plat::regCreateKey(parent, created.c_str(), plat::KEY_ALL_ACCESS, &k, nullptr), 0u);
    ASSERT_EQ(setString(k, c.created, "v"), 0u);
    EXPECT_EQ(getString(k, c.other), c.same ? "v" : "<missing>");
    plat::regCloseKey(k);
    EXPECT_EQ(exists(parent, c.other), c.same);
    // Removes the key so that the next pair starts with an empty parent; "ǆ" and "ǅ" fold alike,
    // and the second would otherwise open the first one's key. The handle that exists() may have
    // left open does not prevent the deletion.
    ASSERT_EQ(plat::regDeleteKey(parent, created.c_str(), 0), 0u);
  }
  EXPECT_TRUE(plat::registryNamesEqual("ǎ", "Ǎ"));
  EXPECT_FALSE(plat::registryNamesEqual("ǎ", "a"));
}

TEST_F(PlatRegistryTest, SubkeysEnumerateInCaseInsensitiveOrder) {
  HKEY k = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Order");
  for (const char* name : {"beta", "Zed", "_under", "alpha2", "Alpha", "éclair", "10", "9"})
    create(k, name);
  // Upper-case comparison: '_' sorts after the letters, 'É' after '_', digits by text.
  EXPECT_EQ(subkeys(k), (std::vector<std::string>{"10", "9", "Alpha", "alpha2", "beta", "Zed",
                                                  "_under", "éclair"}));

  char16_t name[8];
  // Index 3 is "alpha2" in the order checked above.
  uint32_t len = 5;  // "alpha2" and its NUL need 7
  EXPECT_EQ(plat::regEnumKey(k, 3, name, &len), plat::ERROR_MORE_DATA);
  len = 7;
  EXPECT_EQ(plat::regEnumKey(k, 3, name, &len), 0u);
  EXPECT_EQ(len, 6u);
  // Built from the bare pointer, so it also proves that the NUL was written: the 7 units hold 6
  // characters and the terminator.
  EXPECT_EQ(std::u16string(name), u"alpha2");
  len = 8;
  // The eight names have indexes 0 to 7, so 8 is the first one past the end.
  EXPECT_EQ(plat::regEnumKey(k, 8, name, &len), plat::ERROR_NO_MORE_ITEMS);

  uint32_t count = 0, longest = 0;
  ASSERT_EQ(plat::regQueryInfoKey(k, &count, &longest, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(count, 8u);
  // Counted in UTF-16 units without the NUL: "alpha2", "_under" and "éclair" all have 6, although
  // the last takes 7 bytes in UTF-8.
  EXPECT_EQ(longest, 6u);
}

TEST_F(PlatRegistryTest, QueryValueReportsSizeTypeAndMoreData) {
  HKEY k = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Query");
  ASSERT_EQ(setString(k, "Path", "C:\\Tarn", plat::REG_EXPAND_SZ), 0u);
  const uint32_t full = 16;  // 7 characters and the NUL, two bytes each

  // With no buffer the call only reports the type and the size needed, and that counts as success,
  // not as ERROR_MORE_DATA.
  uint32_t type = 0, size = 0;
  EXPECT_EQ(plat::regQueryValue(k, u"path", &type, nullptr, &size), 0u);
  EXPECT_EQ(type, plat::REG_EXPAND_SZ);
  EXPECT_EQ(size, full);

  uint8_t buf[32];
  // Fills the buffer with a byte that the value's data does not start with, so even a partial copy
  // would show.
  std::fill(std::begin(buf), std::end(buf), 0xEE);
  // One byte short, 15 of 16. The call must refuse and replace the 15 with the size it needs, so
  // that a caller can allocate and try again.
  size = full - 1;
  EXPECT_EQ(plat::regQueryValue(k, u"Path", &type, buf, &size), plat::ERROR_MORE_DATA);
  EXPECT_EQ(size, full);
  EXPECT_EQ(buf[0], 0xEE);  // nothing copied

  size = full;
  EXPECT_EQ(plat::regQueryValue(k, u"Path", nullptr, buf, &size), 0u);
  EXPECT_EQ(plat::regSzText(buf, size), "C:\\Tarn");

  EXPECT_EQ(plat::regQueryValue(k, u"Missing", &type, buf, &size), plat::ERROR_FILE_NOT_FOUND);
  // A buffer without a size is refused, as the call could not know how much fits.
  EXPECT_EQ(plat::regQueryValue(k, u"Path", &type, buf, nullptr), plat::ERROR_INVALID_PARAMETER);

  // The default value has the empty name; null names it too.
  EXPECT_EQ(plat::regQueryValue(k, nullptr, &type, nullptr, &size), plat::ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(setString(k, "", "default"), 0u);
  EXPECT_EQ(getString(k, ""), "default");
  size = sizeof buf;
  EXPECT_EQ(plat::regQueryValue(k, nullptr, &type, buf, &size), 0u);

  // String data set without its NUL comes back without one.
  const uint8_t bare[] = {'a', 0, 'b', 0};
  // Two characters in 4 bytes. The stored data is what the caller gave, so readers can't count on
  // a terminator and must go by the size.
  ASSERT_EQ(plat::regSetValue(k, u"Bare", plat::REG_SZ, bare, 4), 0u);
  size = sizeof buf;
  EXPECT_EQ(plat::regQueryValue(k, u"Bare", &type, buf, &size), 0u);
  EXPECT_EQ(size, 4u);
}

TEST_F(PlatRegistryTest, EveryValueTypeKeepsItsBytesThroughExportAndImport) {
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
    const char* line;  // as the export writes it
  };
  // The bytes are multiples of 7 cut to 8 bits: index 36 gives 252 and index 37 gives 259 - 256 =
  // 3, so high and low values both occur.
  std::vector<uint8_t> longBinary(40);
  for (size_t i = 0; i < longBinary.size(); ++i) longBinary[i] = uint8_t(i * 7);
  // The written form depends on the data as well as the type. A REG_SZ is quoted with its quotes
  // and backslashes escaped, but one with a line break becomes hex(1), since it can't stay on one
  // line. A REG_DWORD of 4 bytes is written as dword:, one of 2 bytes as hex(4), so that its odd
  // length survives.
  const std::vector<Case> cases = {
      {"Sz", plat::REG_SZ, plat::regSzData("Grüße \"quoted\" C:\\dir"),
       "\"Sz\"=\"Grüße \\\"quoted\\\" C:\\\\dir\""},
      {"Expand", plat::REG_EXPAND_SZ, plat::regSzData("%A%"),
       "\"Expand\"=hex(2):25,00,41,00,25,00,00,00"},
      {"Binary", plat::REG_BINARY, {0x01, 0xAB}, "\"Binary\"=hex:01,ab"},
      {"Dword", plat::REG_DWORD, plat::regDwordData(255), "\"Dword\"=dword:000000ff"},
      {"Multi", plat::REG_MULTI_SZ, plat::regMultiSzData({"a", "b"}),
       "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00"},
      {"Qword", plat::REG_QWORD, plat::regQwordData(0x0102030405060708ull),
       "\"Qword\"=hex(b):08,07,06,05,04,03,02,01"},
      {"Empty", plat::REG_BINARY, {}, "\"Empty\"=hex:"},
      {"None", plat::REG_NONE, {0x00}, "\"None\"=hex(0):00"},
      {"ShortDword", plat::REG_DWORD, {0x01, 0x02}, "\"ShortDword\"=hex(4):01,02"},
      {"Lines", plat::REG_SZ, plat::regSzData("one\r\ntwo"),
       "\"Lines\"=hex(1):6f,00,6e,00,65,00,0d,00,0a,00,74,00,77,00,6f,00,00,00"},
      {"Long", plat::REG_BINARY, longBinary, nullptr},
  };
  HKEY k = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Types");
  for (const auto& c : cases)
    ASSERT_EQ(
        plat::regSetValue(k, W(c.name).c_str(), c.type, c.data.data(), uint32_t(c.data.size())), 0u)
        << c.name;

  std::string text;
  ASSERT_EQ(plat::exportRegistryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Types", text), 0u);
  for (const auto& c : cases) {
    // The long value has no expected line; only its bytes after the import are checked.
    if (c.line) {
      EXPECT_NE(text.find(std::string(c.line) + "\r\n"), std::string::npos) << c.name << "\n"
                                                                            << text;
    }
  }

  // The same bytes on another machine that imports the export.
  plat::testing::ScopedMachineRoot other;
  ASSERT_EQ(plat::importRegistryText(text), 0u);
  HKEY copy = nullptr;
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Types", plat::KEY_READ, &copy), 0u);
  for (const auto& c : cases) {
    uint8_t buf[128];
    // Starts at a type none of the cases uses. Starting at 0 would hide a type that was never
    // written in the REG_NONE case. The buffer is ample: the largest data, the "Sz" text, is 22
    // units or 44 bytes.
    uint32_t size = sizeof buf, type = 99;
    ASSERT_EQ(plat::regQueryValue(copy, W(c.name).c_str(), &type, buf, &size), 0u) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + size), c.data) << c.name;
  }
}

TEST_F(PlatRegistryTest, ThirtyTwoBitViewLivesUnderWow6432Node) {
  // Names no WOW6432Node itself; the flag alone sends the key there, and the checks that follow
  // look for it through both views.
  create(plat::HKEY_LOCAL_MACHINE, "Software\\Tarn32",
         plat::KEY_ALL_ACCESS | plat::KEY_WOW64_32KEY);
  EXPECT_TRUE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Tarn32"));
  EXPECT_FALSE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarn32"));
  EXPECT_TRUE(
      exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarn32", plat::KEY_READ | plat::KEY_WOW64_32KEY));
  // A path already in the 32-bit branch is not mapped twice.
  EXPECT_TRUE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Tarn32",
                     plat::KEY_READ | plat::KEY_WOW64_32KEY));

  // Relative to an open native key, the view applies to the whole path.
  HKEY software = nullptr;
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE", plat::KEY_READ, &software), 0u);
  // The handle was opened in the native view, but the flag of this call decides: the full path
  // SOFTWARE\Tarn32 is mapped to SOFTWARE\WOW6432Node\Tarn32. Mapping only the relative part would
  // miss the key.
  EXPECT_TRUE(exists(software, "Tarn32", plat::KEY_READ | plat::KEY_WOW64_32KEY));
  EXPECT_FALSE(exists(software, "Tarn32", plat::KEY_READ | plat::KEY_WOW64_64KEY));

  // The user's software is shared by both views.
  create(plat::HKEY_CURRENT_USER, "Software\\User32", plat::KEY_ALL_ACCESS | plat::KEY_WOW64_32KEY);
  EXPECT_TRUE(exists(plat::HKEY_CURRENT_USER, "Software\\User32"));
  EXPECT_FALSE(exists(plat::HKEY_CURRENT_USER, "Software\\WOW6432Node\\User32"));
  create(plat::HKEY_CLASSES_ROOT, "Software\\Classes32",
         plat::KEY_ALL_ACCESS | plat::KEY_WOW64_32KEY);
  // Read without a view flag, which shows that the classes root is not redirected either.
  EXPECT_TRUE(exists(plat::HKEY_CLASSES_ROOT, "Software\\Classes32"));

  // The fresh machine's 32-bit view has its own program folder.
  HKEY cv = nullptr;
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                 plat::KEY_READ | plat::KEY_WOW64_32KEY, &cv),
            0u);
  EXPECT_EQ(getString(cv, "ProgramFilesDir"), "C:\\Program Files (x86)");

  // Deleting takes the view flag in place of access rights. Without it the call would look in the
  // native branch, where this key does not exist.
  EXPECT_EQ(
      plat::regDeleteKey(plat::HKEY_LOCAL_MACHINE, u"Software\\Tarn32", plat::KEY_WOW64_32KEY), 0u);
  EXPECT_FALSE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Tarn32"));
}

TEST_F(PlatRegistryTest, DeleteKeyIsRefusedWhileItHasSubkeys) {
  HKEY parent = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Del\\Parent");
  HKEY child = create(parent, "Child");
  ASSERT_EQ(setString(child, "v", "x"), 0u);

  // Refused as a whole: the key, its child and the child's value must all remain.
  EXPECT_EQ(plat::regDeleteKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Del\\Parent", 0),
            plat::ERROR_ACCESS_DENIED);
  EXPECT_TRUE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Del\\Parent\\Child"));

  EXPECT_EQ(plat::regDeleteKey(parent, u"CHILD", 0), 0u);  // values go with the key
  EXPECT_EQ(plat::regDeleteKey(parent, u"Child", 0), plat::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(getString(child, "v"), "<missing>");
  uint32_t size = 0;
  // getString hides the code, so the query is made directly. A handle to a deleted key has its own
  // error, distinct from both a missing value and a closed handle.
  EXPECT_EQ(plat::regQueryValue(child, u"v", nullptr, nullptr, &size), plat::ERROR_KEY_DELETED);

  // Works now that the child is gone, even though a handle to this key is still open. The level
  // above stays.
  EXPECT_EQ(plat::regDeleteKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Del\\Parent", 0), 0u);
  EXPECT_FALSE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Del\\Parent"));
  EXPECT_TRUE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Del"));
  // An empty subkey means the root itself, which can't be deleted.
  EXPECT_EQ(plat::regDeleteKey(plat::HKEY_LOCAL_MACHINE, u"", 0), plat::ERROR_ACCESS_DENIED);

  HKEY values = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Del");
  ASSERT_EQ(setString(values, "a", "1"), 0u);
  EXPECT_EQ(plat::regDeleteValue(values, u"A"), 0u);
  EXPECT_EQ(plat::regDeleteValue(values, u"A"), plat::ERROR_FILE_NOT_FOUND);
}

TEST_F(PlatRegistryTest, HandlesAllowOnlyTheRightsTheyWereOpenedWith) {
  create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights\\Existing");
  HKEY readOnly = nullptr;
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", plat::KEY_READ, &readOnly), 0u);
  EXPECT_EQ(setString(readOnly, "v", "x"), plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat::regDeleteValue(readOnly, u"v"), plat::ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  // The parent's handle decides whether a new key may be made; asking for full access to the new
  // key does not help.
  EXPECT_EQ(plat::regCreateKey(readOnly, u"New", plat::KEY_ALL_ACCESS, &sub, nullptr),
            plat::ERROR_ACCESS_DENIED);
  uint32_t disposition = 0;
  // The same call succeeds through the same read-only handle when the key exists, because then it
  // only opens it.
  ASSERT_EQ(plat::regCreateKey(readOnly, u"Existing", plat::KEY_READ, &sub, &disposition), 0u);
  EXPECT_EQ(disposition, plat::REG_OPENED_EXISTING_KEY);
  plat::regCloseKey(sub);

  HKEY queryOnly = nullptr;
  // Querying values and listing subkeys are separate rights, so this handle can't enumerate
  // although the key has a subkey.
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", plat::KEY_QUERY_VALUE, &queryOnly),
            0u);
  char16_t name[32];
  uint32_t len = 32;
  EXPECT_EQ(plat::regEnumKey(queryOnly, 0, name, &len), plat::ERROR_ACCESS_DENIED);
  HKEY writeOnly = nullptr;
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", plat::KEY_WRITE, &writeOnly), 0u);
  EXPECT_EQ(setString(writeOnly, "v", "x"), 0u);
  // The value was written just above, so the failure comes from the missing read right.
  EXPECT_EQ(getString(writeOnly, "v"), "<missing>");
}

TEST_F(PlatRegistryTest, DeniedKeysAnswerAccessDenied) {
  // Must come before the denials are set: afterwards these keys could not be created.
  ASSERT_EQ(plat::importRegistryText(
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked\\Inner]\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ReadOnly\\Inner]\r\n\"v\"=\"x\"\r\n\r\n"),
            0u);
  // An entry covers the key and everything below it, in any case and with a short or long root
  // name. The prefix "write" leaves reading allowed, and an entry that starts with a semicolon is
  // ignored.
  ASSERT_TRUE(plat::setRegistryDeniedKeys({"; keys the tests lock", "HKLM\\software\\locked",
                                           "write HKEY_LOCAL_MACHINE\\SOFTWARE\\ReadOnly"}));
  HKEY k = nullptr;
  EXPECT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Locked", plat::KEY_READ, &k),
            plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Locked\\Inner", plat::KEY_READ, &k),
            plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked\\New", plat::KEY_WRITE,
                               &k, nullptr),
            plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat::regDeleteKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked\\Inner", 0),
            plat::ERROR_ACCESS_DENIED);
  // The denial does not spread upwards to the parent.
  EXPECT_TRUE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE"));

  HKEY ro = nullptr;
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\ReadOnly\\Inner", plat::KEY_READ, &ro), 0u);
  EXPECT_EQ(getString(ro, "v"), "x");
  EXPECT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\ReadOnly\\Inner", plat::KEY_WRITE, &k),
            plat::ERROR_ACCESS_DENIED);
  // Asks only for read access, but creating a key is itself a write below the denied one.
  EXPECT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\ReadOnly\\New", plat::KEY_READ,
                               &k, nullptr),
            plat::ERROR_ACCESS_DENIED);

  // An empty list replaces the old one and lifts the denials; the keys were never changed by them.
  ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
  EXPECT_TRUE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Locked\\Inner"));
  EXPECT_TRUE(exists(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\ReadOnly\\Inner", plat::KEY_WRITE));
}

// A key with several values is written in one rewrite of its root's file, or not at all: with room
// for one rewrite only (a simulated full disk), every value is there; a refused key gets none.
TEST_F(PlatRegistryTest, AKeyWithItsValuesIsOneChange) {
  // Created before the file is measured, so the size below already includes this key.
  HKEY software = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor");
  const std::string hive = plat::registryFolder() + "/HKLM.reg";
  const int64_t before = plat::fileSize(plat::toWindowsPath(hive));
  // The next limit relies on this. With a file of 5000 bytes, 6000 are allowed: enough for one
  // rewrite with the new entry, too little for two. A file of 1000 bytes or less could be written
  // twice within the limit.
  ASSERT_GT(before, 1000);
  // The array below holds bare pointers into these vectors, so they must outlive every call that
  // uses it.
  const std::vector<uint8_t> one = plat::regSzData("first"), two = plat::regSzData("second");
  const plat::RegistryValueWrite values[] = {
      {u"One", plat::REG_SZ, one.data(), uint32_t(one.size())},
      {u"Two", plat::REG_SZ, two.data(), uint32_t(two.size())},
      {u"", plat::REG_SZ, one.data(), uint32_t(one.size())},
  };
  uint32_t disposition = 0;
  plat::setSimulatedDiskSpace(before + 1000);
  const unsigned written = plat::regCreateKeyWithValues(software, u"Product\\Entry",
                                                        plat::KEY_WRITE, values, 3, &disposition);
  // Lifted before the result is asserted, so a failure can't leave the limit in force. That is why
  // the result was kept in a variable.
  plat::setSimulatedDiskSpace(-1);
  ASSERT_EQ(written, 0u);
  EXPECT_EQ(disposition, plat::REG_CREATED_NEW_KEY);
  HKEY entry = nullptr;
  ASSERT_EQ(open(software, "Product\\Entry", plat::KEY_READ, &entry), 0u);
  EXPECT_EQ(getString(entry, "One"), "first");
  EXPECT_EQ(getString(entry, "Two"), "second");
  EXPECT_EQ(getString(entry, ""), "first");
  EXPECT_EQ(plat::regCreateKeyWithValues(software, u"Product\\Entry", plat::KEY_WRITE, values, 1,
                                         &disposition),
            0u);
  EXPECT_EQ(disposition, plat::REG_OPENED_EXISTING_KEY);

  ASSERT_TRUE(plat::setRegistryDeniedKeys({"HKLM\\SOFTWARE\\Vendor\\Locked"}));
  EXPECT_EQ(
      plat::regCreateKeyWithValues(software, u"Locked\\Entry", plat::KEY_WRITE, values, 3, nullptr),
      plat::ERROR_ACCESS_DENIED);
  // The size of 2 covers just the first character of the text; only the line break in the name
  // makes this write invalid.
  const plat::RegistryValueWrite broken[] = {{u"Line\nBreak", plat::REG_SZ, one.data(), 2}};
  EXPECT_EQ(plat::regCreateKeyWithValues(software, u"Broken", plat::KEY_WRITE, broken, 1, nullptr),
            plat::ERROR_INVALID_PARAMETER);
  // Needed before the two checks below: exists() is false for a denied key too, so with the denial
  // in place it would prove nothing about whether the key was created.
  ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
  EXPECT_FALSE(exists(software, "Locked"));
  EXPECT_FALSE(exists(software, "Broken"));
}

TEST_F(PlatRegistryTest, BadPathsHandlesAndArgumentsAreRefused) {
  HKEY k = nullptr;
  // One more than the longest name allowed; 255 is accepted further down.
  const std::string longName(256, 'x');
  // Creating and opening must refuse a path with the same code. The last path holds a line break
  // followed by what would read as a key header in the registry's text form, so it must be refused
  // before it reaches a file.
  const struct {
    std::string path;
    unsigned error;
  } paths[] = {
      {"\\SOFTWARE", plat::ERROR_BAD_PATHNAME},
      {"SOFTWARE\\\\Tarn", plat::ERROR_BAD_PATHNAME},
      {"SOFTWARE\\" + longName, plat::ERROR_INVALID_PARAMETER},
      {"SOFTWARE\\a\r\n[HKEY_LOCAL_MACHINE\\Injected]", plat::ERROR_INVALID_NAME},
  };
  for (const auto& c : paths) {
    EXPECT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, W(c.path).c_str(), plat::KEY_ALL_ACCESS,
                                 &k, nullptr),
              c.error)
        << c.path;
    EXPECT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, W(c.path).c_str(), plat::KEY_READ, &k),
              c.error)
        << c.path;
  }
  EXPECT_FALSE(exists(plat::HKEY_LOCAL_MACHINE, "Injected"));
  create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\" + std::string(255, 'x'));  // the longest name

  HKEY valid = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Args");
  // A line break in a value name gives a different code from one in a key path, which is
  // ERROR_INVALID_NAME.
  EXPECT_EQ(setString(valid, "bad\nname", "x"), plat::ERROR_INVALID_PARAMETER);
  // Null data is refused here because the size is not zero.
  EXPECT_EQ(plat::regSetValue(valid, u"v", plat::REG_BINARY, nullptr, 4),
            plat::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE", plat::KEY_READ, nullptr),
            plat::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nothing", plat::KEY_READ, &k),
            plat::ERROR_FILE_NOT_FOUND);

  HKEY closed = nullptr;
  // Opened directly and not through open(), as the test closes the handle itself and teardown
  // would close it again.
  ASSERT_EQ(plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE", plat::KEY_READ, &closed), 0u);
  EXPECT_EQ(plat::regCloseKey(closed), 0u);
  EXPECT_EQ(plat::regCloseKey(closed), plat::ERROR_INVALID_HANDLE);
  uint32_t size = 0;
  EXPECT_EQ(plat::regQueryValue(closed, u"v", nullptr, nullptr, &size), plat::ERROR_INVALID_HANDLE);
  EXPECT_EQ(plat::regCloseKey(plat::HKEY_LOCAL_MACHINE), 0u);
}

TEST_F(PlatRegistryTest, FreshMachineHasWhatWindowsWouldHave) {
  HKEY cv = nullptr;
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                 plat::KEY_READ, &cv),
            0u);
  EXPECT_EQ(getString(cv, "ProgramFilesDir"), "C:\\Program Files");
  EXPECT_TRUE(exists(cv, "Uninstall"));
  // The 32-bit view is a separate branch, so it needs an Uninstall key of its own.
  EXPECT_TRUE(exists(plat::HKEY_LOCAL_MACHINE,
                     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                     plat::KEY_READ | plat::KEY_WOW64_32KEY));

  HKEY env = nullptr;
  ASSERT_EQ(open(plat::HKEY_LOCAL_MACHINE,
                 "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", plat::KEY_READ,
                 &env),
            0u);
  uint32_t type = 0;
  // The variable is still unexpanded in the stored text: reading returns the data as it is, and
  // the type checked next tells callers to expand it.
  EXPECT_NE(getString(env, "Path", &type).find("%SystemRoot%\\system32"), std::string::npos);
  EXPECT_EQ(type, plat::REG_EXPAND_SZ);

  HKEY cn = nullptr;
  ASSERT_EQ(
      open(plat::HKEY_LOCAL_MACHINE,
           "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", plat::KEY_READ, &cn),
      0u);
  std::string name = getString(cn, "ComputerName");
  EXPECT_FALSE(name.empty());
  // Windows limits the NetBIOS computer name to 15 characters.
  EXPECT_LE(name.size(), 15u);

  // There is one file for each root. The plat:: prefix matters, because the fixture has an
  // exists() of its own that takes a key.
  for (const char* file : {"HKLM.reg", "HKCU.reg", "HKCR.reg", "HKU.reg"})
    EXPECT_TRUE(plat::exists(plat::toWindowsPath(root.path() + "/registry/" + file))) << file;
}

}  // namespace

TEST_F(PlatRegistryTest, AForgottenMachineIsReadAgainFromItsFiles) {
  // Open handles name their keys by path, so they keep working once the process has dropped what
  // it held of the machine; the value comes back from the file, and a new write lands there too.
  HKEY k = create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Quill\\Forget");
  ASSERT_EQ(setString(k, "Kept", "on disk"), 0u);
  plat::forgetMachineRegistry(root.path());
  EXPECT_EQ(getString(k, "Kept"), "on disk");
  ASSERT_EQ(setString(k, "Later", "also"), 0u);
  // Dropped a second time so that both values must come from the file. The write in between had to
  // keep "Kept" while it added "Later".
  plat::forgetMachineRegistry(root.path());
  // Naming a root that the process does not hold must leave the machine in use as it is.
  plat::forgetMachineRegistry("/no/such/machine");
  EXPECT_EQ(getString(k, "Later"), "also");
  EXPECT_EQ(getString(k, "Kept"), "on disk");
}
