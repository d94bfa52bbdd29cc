// The engine's registry helpers against the emulated machine's registry: value texts, key paths
// with wildcards and their search order, the preferred key, the 32-bit view, the subkeys of a
// publisher and key creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ConvertRegistryValue.h"
#include "engine/CreateRegistryKey.h"
#include "engine/ExpandRegistryWildcards.h"
#include "engine/FindRegistrySubkeysByValue.h"
#include "engine/ReadRegistryValue.h"
#include "engine/RegistryRootByName.h"
#include "plat/Errors.h"
#include "plat/Registry.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryData.h"
#include "plat/RegistryIo.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

// The tests run the engine's registry helpers on an emulated machine whose registry is filled from
// .reg text. A test based on the fixture first calls load(), which merges its blocks into what is
// already there, then queries through read(), wildcard() or expand(), or calls a helper directly.
// read() and wildcard() fold the return code and the text into one string, "<code>" on failure, so
// a single comparison covers both. The value-text test needs no keys and passes raw bytes straight
// to the converter.
const char kLM[] = "HKEY_LOCAL_MACHINE";

// A fresh machine whose registry holds the fixture text.
class EngineRegistry : public ::testing::Test {
 protected:
  // Adds the header line itself, so blocks holds only key sections. A further call changes the
  // present registry instead of replacing it: "Path"=- removes a value and [-KEY] removes a key.
  // ASSERT_EQ leaves only this function on a bad fixture, so the calling test runs on and its own
  // checks fail too.
  void load(const std::string& blocks) {
    size_t line = 0;
    ASSERT_EQ(
        plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n" + blocks, &line),
        0u)
        << "bad fixture line " << line;
  }
  // The destination has exactly size bytes, so a test can set the limit to the byte. A failure
  // comes back as the code in angle brackets, for example "<2>", which no value text in the
  // fixtures resembles.
  std::string read(const char* root, const char* key, const char* value, int size = 256,
                   bool view32 = false, int* result = nullptr) {
    std::vector<char> dest(static_cast<size_t>(size), '\0');
    int rc = readRegistryValue(root, key, value, dest.data(), size, view32);
    if (result) *result = rc;
    return rc == 0 ? std::string(dest.data()) : "<" + std::to_string(rc) + ">";
  }
  // Root, value name and wildcard character are fixed here. The tests vary only the pattern and
  // the preferred key, and tell from the returned Path which key answered.
  std::string wildcard(const char* key, const char* preferred, bool view32 = false) {
    char dest[256] = {};
    int rc = readRegistryValueWildcard(kLM, key, "Path", dest, sizeof dest, preferred, '*', view32);
    return rc == 0 ? std::string(dest) : "<" + std::to_string(rc) + ">";
  }
  // The list is both input and output: it goes in with the pattern as its single entry and comes
  // back holding the matching paths in search order.
  std::vector<std::string> expand(const char* pattern) {
    PArray<RegistryEntry> list;
    list.append(RegistryEntry(pattern, 0, ""));
    expandRegistryWildcards(plat::HKEY_LOCAL_MACHINE, list, '*', false);
    std::vector<std::string> paths;
    for (const RegistryEntry& entry : list) paths.push_back(entry.path.str());
    return paths;
  }

  // The test framework builds a new fixture object for each test, so keys loaded by one test are
  // not there in the next.
  plat::testing::ScopedMachineRoot root_;
};

// Each Path names its own key, so the text shows which one was read. Backslashes are escaped
// twice, once for C++ and once for the .reg format: four in the source are two in the text and one
// in the stored value, C:\A.
const char kMakerKeys[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\A]\r\n\"Path\"=\"C:\\\\A\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\B]\r\n\"Path\"=\"C:\\\\B\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\C]\r\n\"Path\"=\"C:\\\\C\"\r\n\r\n";

TEST_F(EngineRegistry, ReadsValueTextsAndReportsWindowsErrors) {
  load(std::string(kMakerKeys) +
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Values]\r\n"
       "\"Count\"=dword:000000ff\r\n"
       "\"Blob\"=hex:01,ab\r\n"
       "\"List\"=hex(7):61,00,00,00,00,00\r\n"
       "\"Long\"=\"0123456789012345678901234567890123456789\"\r\n\r\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Maker\\Old]\r\n\"Path\"=\"C:\\\\Old\"\r\n\r\n");

  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\A", "Path"), "C:\\A");
  // Forward slashes and doubled separators name the same key; root names ignore case.
  EXPECT_EQ(read("hkey_local_machine", "SOFTWARE/Maker//B", "Path"), "C:\\B");
  // A dword becomes upper-case hexadecimal without leading zeros or prefix: 0x000000ff gives "FF".
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\Values", "Count"), "FF");
  // Binary data becomes two lower-case digits for each byte, with the leading zero kept and no
  // separator.
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\Values", "Blob"), "01ab");

  // A missing key and a missing value both give 2, ERROR_FILE_NOT_FOUND, so the code does not tell
  // them apart. Positive codes come from Windows; -1 is the helper's own, here for an unknown root
  // or a type without text.
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\Missing", "Path"), "<2>");
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\A", "Missing"), "<2>");
  EXPECT_EQ(read("HKEY_NOWHERE", "SOFTWARE\\Maker\\A", "Path"), "<-1>");
  EXPECT_EQ(read("HKLM", "SOFTWARE\\Maker\\A", "Path"), "<-1>");    // only the long names
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\Values", "List"), "<-1>");  // REG_MULTI_SZ has no text
  // 40 characters take 82 bytes: more than twice a destination of 40 bytes.
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\Values", "Long", 40), "<234>");
  // Forty characters and the NUL take 41 * 2 = 82 bytes, exactly twice this destination, so the
  // read succeeds and the text with its NUL fills all 41 bytes.
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\Values", "Long", 41),
            "0123456789012345678901234567890123456789");

  // The 32-bit view reads below WOW6432Node.
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\Old", "Path", 256, true), "C:\\Old");
  // Without the flag the same path means SOFTWARE\Maker\Old, which the fixture holds only below
  // WOW6432Node.
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\Old", "Path", 256, false), "<2>");
}

TEST_F(EngineRegistry, ADeniedKeyGivesAccessDenied) {
  load(kMakerKeys);
  // The deny list takes the short root name HKLM, which readRegistryValue itself refuses with -1.
  ASSERT_TRUE(plat::setRegistryDeniedKeys({"HKLM\\SOFTWARE\\Maker\\B"}));
  EXPECT_EQ(read(kLM, "SOFTWARE\\Maker\\B", "Path"), "<5>");
  // The wildcard search passes over the denied key.
  load(
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\C]\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\A]\r\n");
  // With A and C deleted, B is the only match, so its error 5 becomes the result of the search
  // instead of 2.
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*", nullptr), "<5>");
  ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
}

TEST_F(EngineRegistry, AFinalWildcardTriesTheLastSubkeyFirstThenTheOthersInOrder) {
  load(kMakerKeys);
  EXPECT_EQ(
      expand("SOFTWARE\\Maker\\*"),
      (std::vector<std::string>{"SOFTWARE\\Maker\\C", "SOFTWARE\\Maker\\A", "SOFTWARE\\Maker\\B"}));

  // The first match that holds the value wins: C, then A, then B.
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*", nullptr), "C:\\C");
  // Only the value is deleted. The key C still exists and still matches first, so the search has
  // to move on past a key without the value.
  load("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\C]\r\n\"Path\"=-\r\n");
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*", nullptr), "C:\\A");
  load("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\A]\r\n\"Path\"=-\r\n");
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*", nullptr), "C:\\B");
  load("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\B]\r\n\"Path\"=-\r\n");
  // All three keys still match but none holds Path. The result is the same 2 as for a parent key
  // that does not exist.
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*", nullptr), "<2>");
  EXPECT_EQ(wildcard("SOFTWARE\\Nobody\\*", nullptr), "<2>");
}

TEST_F(EngineRegistry, ThePreferredKeyIsTriedFirst) {
  load(std::string(kMakerKeys) +
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Preferred]\r\n\"Path\"=\"C:\\\\Preferred\"\r\n\r\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty]\r\n\r\n");
  // The preferred key is a full path below the root and need not match the pattern: this one lies
  // outside SOFTWARE\Maker.
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*", "SOFTWARE\\Preferred"), "C:\\Preferred");
  // A preferred key without the value, an empty one or none: the wildcard's first match.
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*", "SOFTWARE\\Empty"), "C:\\C");
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*", ""), "C:\\C");
  // A key path without a wildcard is read as it stands.
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\B", nullptr), "C:\\B");
}

TEST_F(EngineRegistry, WildcardsMatchNamePrefixesAndSeveralLevels) {
  // App2 has no Settings subkey, yet the single-wildcard pattern lists App2\Settings, because the
  // text after the wildcard is appended without a check that the key exists. Only a second
  // wildcard, which needs real subkeys below it, drops App2. The key app4 is written last but
  // Other counts as the last subkey: siblings are ordered by name regardless of case, although the
  // prefix match respects case.
  load(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App1\\Settings\\X]\r\n\"Path\"=\"x\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App2]\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App3\\Settings\\Y]\r\n\"Path\"=\"y\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Other\\Settings\\Z]\r\n\"Path\"=\"z\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\app4\\Settings\\W]\r\n\"Path\"=\"w\"\r\n\r\n");

  // The prefix is case-sensitive; text after the wildcard follows each name.
  EXPECT_EQ(expand("SOFTWARE\\Maker\\App*\\Settings"),
            (std::vector<std::string>{"SOFTWARE\\Maker\\App3\\Settings",
                                      "SOFTWARE\\Maker\\App1\\Settings",
                                      "SOFTWARE\\Maker\\App2\\Settings"}));
  // Two wildcards: App2 has no second level and drops out; every existing match is listed.
  std::vector<std::string> both = expand("SOFTWARE\\Maker\\App*\\Settings\\*");
  // Sorting keeps this check to the set of matches, whatever order two wildcards produce.
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<std::string>{"SOFTWARE\\Maker\\App1\\Settings\\X",
                                            "SOFTWARE\\Maker\\App3\\Settings\\Y"}));
  // A wildcard in the first segment matches subkeys of the root.
  EXPECT_EQ(expand("SOFT*\\Maker\\App2"), (std::vector<std::string>{"SOFTWARE\\Maker\\App2"}));
  // Later passes go on from where the first put its matches: Other (the last subkey) comes first.
  EXPECT_EQ(wildcard("SOFTWARE\\Maker\\*\\Settings\\*", nullptr), "z");
}

TEST_F(EngineRegistry, NullArgumentsAndUnknownRootsFail) {
  // The marker text shows that a rejected call leaves the destination untouched.
  char dest[64] = "keep";
  EXPECT_EQ(
      readRegistryValueWildcard(nullptr, "SOFTWARE\\*", "Path", dest, 64, nullptr, '*', false), -1);
  EXPECT_EQ(readRegistryValueWildcard(kLM, nullptr, "Path", dest, 64, nullptr, '*', false), -1);
  EXPECT_EQ(readRegistryValueWildcard(kLM, "SOFTWARE\\*", nullptr, dest, 64, nullptr, '*', false),
            -1);
  EXPECT_EQ(
      readRegistryValueWildcard("HKEY_MARS", "SOFTWARE\\*", "Path", dest, 64, nullptr, '*', false),
      -1);
  EXPECT_STREQ(dest, "keep");

  EXPECT_EQ(registryRootByName("hkey_classes_root"), plat::HKEY_CLASSES_ROOT);
  EXPECT_EQ(registryRootByName("HKEY_CURRENT_USER"), plat::HKEY_CURRENT_USER);
  EXPECT_EQ(registryRootByName("HKEY_Users"), plat::HKEY_USERS);
  // The whole name has to match apart from case, so one trailing space makes the root unknown.
  EXPECT_EQ(registryRootByName("HKEY_LOCAL_MACHINE "), nullptr);
  EXPECT_EQ(registryRootByName(nullptr), nullptr);
}

// Value data in the Windows layout, as the registry returns it.
std::vector<char16_t> units(const std::vector<uint8_t>& bytes) {
  // Rounds the byte count up to whole units and adds one zero unit: 2 bytes give 2 units, 3 bytes
  // give 3. Callers pass the byte count separately, so the padding is not part of the data, and
  // empty input still yields a buffer.
  std::vector<char16_t> out((bytes.size() + 1) / 2 + 1, u'\0');
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

TEST(EngineRegistryValueText, EachTypeHasItsText) {
  plat::testing::ScopedMachineRoot root;
  // size is the destination size given to the converter, and text is compared after failures too:
  // "keep" means the destination was not touched, an empty text that it was cleared.
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> data;
    int size;
    int result;
    const char* text;  // the destination afterwards
  };
  const std::vector<uint8_t> noNul = {'a', 0, 'b', 0, 'c', 0};
  const std::vector<uint8_t> innerNul = {'a', 0, 'b', 0, 0, 0, 'c', 0};
  // Binary needs two digits a byte and a NUL, so two bytes need 2 * 2 + 1 = 5. Too long a result
  // fails and clears the destination for binary and expanded strings (C:\Windows\x needs 13
  // bytes), while a plain string is cut and succeeds: "abcdef" in 4 bytes gives "abc". Types
  // without a text leave the destination alone. The literals are split before "e" because the hex
  // escape would otherwise take it as another digit.
  const Case cases[] = {
      {"dword 255", plat::REG_DWORD, plat::regDwordData(255), 64, 0, "FF"},
      {"dword all bits", plat::REG_DWORD, plat::regDwordData(0xFFFFFFFFu), 64, 0, "FFFFFFFF"},
      {"dword zero", plat::REG_DWORD, plat::regDwordData(0), 64, 0, "0"},
      {"binary", plat::REG_BINARY, {0x01, 0xAB}, 64, 0, "01ab"},
      {"binary just fits", plat::REG_BINARY, {0x01, 0xAB}, 5, 0, "01ab"},
      {"binary too long", plat::REG_BINARY, {0x01, 0xAB}, 4, -1, ""},
      {"string", plat::REG_SZ,
       plat::regSzData("Gr\xC3\xBC\xC3\x9F"
                       "e"),
       64, 0,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"string without its NUL", plat::REG_SZ, noNul, 64, 0, "abc"},
      {"string ends at a NUL", plat::REG_SZ, innerNul, 64, 0, "ab"},
      {"string cut to the destination", plat::REG_SZ, plat::regSzData("abcdef"), 4, 0, "abc"},
      {"expandable", plat::REG_EXPAND_SZ, plat::regSzData("%SystemRoot%\\x"), 64, 0,
       "C:\\Windows\\x"},
      {"expansion too long", plat::REG_EXPAND_SZ, plat::regSzData("%SystemRoot%\\x"), 8, -1, ""},
      {"multi-string", plat::REG_MULTI_SZ, plat::regMultiSzData({"a", "b"}), 64, -1, "keep"},
      {"qword", plat::REG_QWORD, plat::regQwordData(1), 64, -1, "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char16_t> data = units(c.data);
    // The spare bytes leave room for the marker, which needs 5 bytes while the smallest case size
    // is 4.
    std::vector<char> dest(static_cast<size_t>(c.size) + 8, '\0');
    std::strcpy(dest.data(), "keep");
    EXPECT_EQ(convertRegistryValue(dest.data(), c.size, data.data(),
                                   static_cast<int>(c.data.size()), c.type),
              c.result);
    EXPECT_STREQ(dest.data(), c.text);
  }

  char dest[16] = "keep";
  const char16_t data[] = u"x";
  // The data is 4 bytes long, one character and its NUL. Each call spoils one argument: null
  // destination, zero size, null data, zero length.
  EXPECT_EQ(convertRegistryValue(nullptr, 16, data, 4, plat::REG_SZ), -1);
  EXPECT_EQ(convertRegistryValue(dest, 0, data, 4, plat::REG_SZ), -1);
  EXPECT_EQ(convertRegistryValue(dest, 16, nullptr, 4, plat::REG_SZ), -1);
  EXPECT_EQ(convertRegistryValue(dest, 16, data, 0, plat::REG_SZ), -1);
  EXPECT_STREQ(dest, "keep");
}

TEST_F(EngineRegistry, FindsTheSubkeysWhoseStringValueEqualsTheText) {
  // The bracket stays open here; each key name appended below closes it.
  const std::string uninstall =
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  const std::string uninstall32 =
      "[HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  // Only Gamma and Alpha should match. Beta differs in case, Delta holds just "Q" as an expandable
  // string, Epsilon merely begins with the text, Zeta has no Publisher, and Old is visible only in
  // the 32-bit view.
  load(uninstall + "Gamma]\r\n\"Publisher\"=\"Quill Software Ltd\"\r\n\r\n" + uninstall +
       "Alpha]\r\n\"Publisher\"=\"Quill Software Ltd\"\r\n\r\n" + uninstall +
       "Beta]\r\n\"Publisher\"=\"quill software ltd\"\r\n\r\n" + uninstall +
       "Delta]\r\n\"Publisher\"=hex(2):51,00,00,00\r\n\r\n" + uninstall +
       "Epsilon]\r\n\"Publisher\"=\"Quill Software Ltd and more\"\r\n\r\n" + uninstall +
       "Zeta]\r\n\"DisplayName\"=\"Zeta\"\r\n\r\n" + uninstall32 +
       "Old]\r\n\"Publisher\"=\"Quill Software Ltd\"\r\n\r\n");

  PArray<TUtils::CharString> found;
  // The return value is the number of matches. The paths come back in name order, Alpha before
  // Gamma although Gamma was loaded first, and with single backslashes in place of the mixed
  // separators passed in.
  EXPECT_EQ(
      findRegistrySubkeysByValue(found, kLM, "Software/Microsoft/Windows//CurrentVersion/Uninstall",
                                 "Publisher", "Quill Software Ltd", false),
      2);
  ASSERT_EQ(found.count(), 2);
  EXPECT_STREQ(found.at(0).text(),
               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Alpha");
  EXPECT_STREQ(found.at(1).text(),
               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Gamma");

  // The reported path does not contain WOW6432Node, so whoever opens it has to ask for the 32-bit
  // view again.
  PArray<TUtils::CharString> found32;
  EXPECT_EQ(findRegistrySubkeysByValue(found32, kLM,
                                       "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                       "Publisher", "Quill Software Ltd", true),
            1);
  EXPECT_STREQ(found32.at(0).text(),
               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Old");

  // A missing key, an unknown root and a null value name all give 0 and add nothing, so a caller
  // cannot tell them from a search without matches.
  PArray<TUtils::CharString> none;
  EXPECT_EQ(findRegistrySubkeysByValue(none, kLM, "Software\\Nobody", "Publisher", "x", false), 0);
  EXPECT_EQ(findRegistrySubkeysByValue(none, "HKEY_NONE", "Software", "Publisher", "x", false), 0);
  EXPECT_EQ(findRegistrySubkeysByValue(none, kLM, "Software", nullptr, "x", false), 0);
  EXPECT_EQ(none.count(), 0);
}

TEST_F(EngineRegistry, CreatesAKeyBelowAnExistingOne) {
  load("[HKEY_CURRENT_USER\\Software\\Maker]\r\n\r\n");
  EXPECT_EQ(createRegistryKey("HKEY_CURRENT_USER", "Software\\Maker", "Tarn"), 0);
  plat::HKEY key = nullptr;
  // The key is opened through the platform layer, so the check does not rest on the helper's own
  // return code.
  ASSERT_EQ(
      plat::regOpenKey(plat::HKEY_CURRENT_USER, u"Software\\Maker\\Tarn", plat::KEY_READ, &key),
      0u);
  plat::regCloseKey(key);
  // Again: the key is opened, which is no failure.
  EXPECT_EQ(createRegistryKey("HKEY_CURRENT_USER", "Software\\Maker", "Tarn"), 0);

  // The parent has to exist already; missing levels above the new key are not created.
  EXPECT_EQ(createRegistryKey("HKEY_CURRENT_USER", "Software\\Nobody", "Tarn"),
            static_cast<int>(plat::ERROR_FILE_NOT_FOUND));
  // The entry names the parent, not the new key: creating a subkey fails when writing to the key
  // above it is denied.
  ASSERT_TRUE(plat::setRegistryDeniedKeys({"write HKCU\\Software\\Maker"}));
  EXPECT_EQ(createRegistryKey("HKEY_CURRENT_USER", "Software\\Maker", "Other"),
            static_cast<int>(plat::ERROR_ACCESS_DENIED));
  ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
  // An unknown root or a null parent path gives -1, distinct from the Windows codes above.
  EXPECT_EQ(createRegistryKey("HKEY_NONE", "Software", "Tarn"), -1);
  EXPECT_EQ(createRegistryKey("HKEY_CURRENT_USER", nullptr, "Tarn"), -1);
}

}  // namespace
