// The Windows engine's own operations: the uninstall registration and its failures, the questions
// about installed products in both registry views, another product's action log and uninstaller,
// temporary names, the configuration-file path, and running programs by name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ActionsTestSupport.h"
#include "plat/DiskSpace.h"
#include "plat/Events.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/Registry.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryIo.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "tutils/PathText.h"

namespace {

const char kUninstallKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string exportKey(const std::string& key) {
  std::string text;
  return plat::exportRegistryText(key, text) == 0 ? text : "<missing>";
}

// Products of three kinds: the maker's in the native view (two) and in the 32-bit view, another
// maker's.
void importProducts() {
  ASSERT_EQ(
      plat::importRegistryText(
          "Windows Registry Editor Version 5.00\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
          "Tarn Viewer]\r\n\"Publisher\"=\"Quill Software Ltd\"\r\n"
          "\"UninstallString\"=\"\\\"C:\\\\Tarn\\\\setup.exe\\\" "
          "-uninstall=\\\"C:\\\\Tarn\\\\install.log\\\" -uninstallApp=\\\"Tarn Viewer\\\"\"\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
          "tarn lite]\r\n\"Publisher\"=\"Quill Software Ltd\"\r\n"
          "\"UninstallString\"=\"C:\\\\lite\\\\setup.exe /quiet\"\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\"
          "Uninstall\\Tarn Legacy]\r\n\"Publisher\"=\"Quill Software Ltd\"\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
          "Other Viewer]\r\n\"Publisher\"=\"Other Ltd\"\r\n"),
      0u);
}

TEST(ActionsWini, RegistersTheProductAndAnswersQuestionsAboutInstalledProducts) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("wini");
  importProducts();
  EngineRun run;
  run.install(packProduct(temp, fixturePath("product/install.xml")), [&] {
    Wini& wini = run.engine;
    EXPECT_FALSE(wini.isAppInstalled(nullptr, 0));
    EXPECT_TRUE(wini.registerUninstallEntry());
    EXPECT_TRUE(wini.isAppInstalled(nullptr, 0));
    EXPECT_TRUE(wini.isAppInstalled("Fixture App", 0));
    EXPECT_FALSE(wini.isAppInstalled("Fixture App", 1));
    // Bit 0 of the flags chooses the view; other bits do not.
    EXPECT_TRUE(wini.isAppInstalled("Tarn Legacy", 1));
    EXPECT_TRUE(wini.isAppInstalled("Tarn Legacy", 3));
    EXPECT_FALSE(wini.isAppInstalled("Tarn Legacy", 2));

    struct Case {
      const char* filter;
      const char* publisher;
      int view32;
      std::vector<std::string> names;
    } cases[] = {
        {nullptr, "Quill Software Ltd", 0, {"Fixture App", "tarn lite", "Tarn Viewer"}},
        {"", "Quill Software Ltd", 0, {"Fixture App", "tarn lite", "Tarn Viewer"}},
        {"Tarn", "Quill Software Ltd", 0, {"Tarn Viewer"}},  // the filter keeps its case
        {"Tarn", "Quill Software Ltd", 1, {"Tarn Legacy"}},
        {"Viewer", "Other Ltd", 0, {"Other Viewer"}},
        {"Viewer", "quill software ltd", 0, {}},  // the publisher compares exactly
        {"Viewer", nullptr, 0, {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.filter ? c.filter : "(null)") + " / " +
                   (c.publisher ? c.publisher : "(null)"));
      PArray<TUtils::CharString> found(100);
      EXPECT_EQ(wini.findInstalledApps(&found, c.filter, c.publisher, c.view32),
                static_cast<int>(c.names.size()));
      std::vector<std::string> names;
      for (const TUtils::CharString& name : found) names.push_back(name.text());
      EXPECT_EQ(names, c.names);
      EXPECT_EQ(wini.findInstalledApps(nullptr, c.filter, c.publisher, c.view32),
                static_cast<int>(c.names.size()));
    }
    EXPECT_EQ(wini.countInstalledProducts(), 3);

    char log[TUtils::kPathBufferSize] = {};
    EXPECT_TRUE(wini.getAppUninstallLog("Fixture App", log, sizeof log));
    EXPECT_STREQ(log, "C:\\Program Files\\Fixture App\\uninstall\\install.log");
    EXPECT_TRUE(wini.getAppUninstallLog("Tarn Viewer", log, 8));
    EXPECT_STREQ(log, "C:\\Tarn");                                        // cut to the buffer
    EXPECT_FALSE(wini.getAppUninstallLog("tarn lite", log, sizeof log));  // no -uninstall=
    EXPECT_FALSE(wini.getAppUninstallLog("Nothing", log, sizeof log));
    EXPECT_FALSE(wini.getAppUninstallLog(nullptr, log, sizeof log));

    EXPECT_TRUE(wini.removeUninstallEntry("Fixture App"));
    EXPECT_FALSE(wini.isAppInstalled(nullptr, 0));
    EXPECT_FALSE(wini.removeUninstallEntry("Fixture App"));
    EXPECT_FALSE(wini.removeUninstallEntry(nullptr));
    return 0;
  });
  EXPECT_EQ(run.result, 0);
}

// Registration writes all six values or reports why not: a script value that is missing, a key
// that cannot be created, a value that cannot be written (the disk is full). A key the call created
// goes again; one that was there stays as it was.
TEST(ActionsWini, RegistrationFailsAndLogsWhenAnyPartCannotBeWritten) {
  const std::string productKey = std::string(kUninstallKey) + "\\Fixture App";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> script;  // replacements in the script
    std::vector<std::string> denied;                          // registry/access-denied.txt
    bool existingKey;
    int64_t diskSpace;  // -1: no limit
    const char* logLine;
  } cases[] = {
      {"no InstallLogFile",
       {{"<InstallLogFile>[APPDIR]\\uninstall\\install.log</InstallLogFile>", ""}},
       {},
       false,
       -1,
       "ERROR: Could not obtain insatll log file location! (check <InstallLogFile> tag)"},
      {"no UninstallCmd",
       {{"<UninstallCmd>[APPDIR]\\uninstall\\setup.exe</UninstallCmd>", ""}},
       {},
       false,
       -1,
       "ERROR: Could not obtain uninstall cmd! (check <UninstallCmd> tag)"},
      {"no web site",
       {{"<Website>https://fixture.example/</Website>", ""}},
       {},
       false,
       -1,
       "ERROR: Could not obtain application web site! (check <ProductDesc> tag)"},
      {"refused key",
       {},
       {"write HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
       false,
       -1,
       "ERROR: Could not write the uninstall registration of \"Fixture App\" (error 5)"},
      // Room for the journal's line of the registration, not for the registry's file.
      {"full disk",
       {},
       {},
       true,
       1000,
       "ERROR: Could not write the uninstall registration of \"Fixture App\" (error 112)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScopedMachineRoot root;
    plat::testing::ScopedTempFolder temp("wini");
    const std::string payload = packProduct(temp, copyFixtureProduct(temp, c.script));
    if (c.existingKey) {
      ASSERT_EQ(plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n[" +
                                         productKey + "]\r\n\"Publisher\"=\"Earlier\"\r\n"),
                0u);
    }
    const std::string before = exportKey(productKey);
    ASSERT_TRUE(plat::setRegistryDeniedKeys(c.denied));
    EngineRun run;
    run.install(payload, [&] {
      plat::setSimulatedDiskSpace(c.diskSpace);
      const bool registered = run.engine.registerUninstallEntry();
      plat::setSimulatedDiskSpace(-1);
      EXPECT_FALSE(registered);
      return 0;
    });
    plat::setRegistryDeniedKeys({});
    EXPECT_TRUE(run.log.hasLineContaining(c.logLine)) << c.logLine;
    EXPECT_EQ(exportKey(productKey), before);
  }
}

TEST(ActionsWini, TemporaryNamesAreNewFilesOfTheirOwn) {
  plat::testing::ScopedMachineRoot root;
  Wini wini(0, 0, 0);
  char first[TUtils::kPathBufferSize] = {};
  char second[TUtils::kPathBufferSize] = {};
  ASSERT_EQ(wini.getTempFileName(first, sizeof first), 0);
  ASSERT_EQ(wini.getTempFileName(second, sizeof second), 0);
  EXPECT_STRNE(first, second);
  for (const char* name : {first, second}) {
    const std::string path(name);
    EXPECT_EQ(path.rfind(plat::tempFolder() + "\\tninstall", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
    EXPECT_EQ(plat::fileSize(path), 0);  // created, empty: nobody else gets the name
  }
  char tooSmall[8] = "x";
  EXPECT_EQ(wini.getTempFileName(tooSmall, sizeof tooSmall), -1);
  EXPECT_STREQ(tooSmall, "");
  std::vector<plat::DirEntry> left;
  plat::listDirectory(plat::tempFolder(), "tninstall*", left);
  EXPECT_EQ(left.size(), 2u);  // the name that did not fit left no file

  char path[16] = "untouched";
  EXPECT_EQ(wini.getConfigFilePath(path, 0), 1);
  EXPECT_STREQ(path, "untouched");
  wini.setConfigFile("C:\\answers\\config.xml");
  wini.setConfigFile(nullptr);
  EXPECT_EQ(wini.getConfigFilePath(path, sizeof path), 1);
  EXPECT_STREQ(path, "C:\\answers\\conf");
}

}  // namespace
