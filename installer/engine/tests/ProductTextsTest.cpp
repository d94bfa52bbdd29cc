// Texts of the install script: product texts with their size - 2 rule, the title and version, the
// uninstall paths and the installed path of a file-set entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/testing/TestEngine.h"

namespace {

// The tests below count on what this script lacks as much as on what it holds. It has no Title,
// InstallHelpUrl or InstallBackupFile, its Supportemail and UninstallCmd are present but empty,
// "tool" names an entry in both file sets, and "nodest" has no Dest. Adding or filling one of
// these changes expected results.
const char kScript[] = R"(<QuillGroupInstallation>
  <Desc>
    <ProductDesc>
      <Fullname>Product</Fullname>
      <MajorVersion>2</MajorVersion>
      <MinorVersion>10</MinorVersion>
      <MinestVersion>03</MinestVersion>
      <Website>https://product.example</Website>
      <Supportemail></Supportemail>
    </ProductDesc>
  </Desc>
  <Installation>
    <Uninstall>
      <InstallLogFile>[INSTALLDIR]\install.log</InstallLogFile>
      <UninstallCmd></UninstallCmd>
    </Uninstall>
  </Installation>
  <FileSet Name="Main">
    <FN Dest="[INSTALLDIR]\bin" Alias="tool">payload/tools/a.exe</FN>
    <FN Dest="[INSTALLDIR]">payload/readme.txt</FN>
    <FN Dest="[INSTALLDIR]\doc" Alias="plain">manual.pdf</FN>
    <FN Alias="nodest">payload/x.dat</FN>
  </FileSet>
  <FileSet Name="Second">
    <FN Dest="D:\second" Alias="tool">other/b.exe</FN>
  </FileSet>
</QuillGroupInstallation>)";

// Parses the script in its constructor, so a test can call the getters right after the
// declaration.
struct ScriptEngine : TestEngine {
  explicit ScriptEngine(const char* text) { engine.script.parse(text); }
};

using Getter = int (Installer::*)(char*, int);

// The result tells whether the element exists, not whether its text fitted: "Product" cut to
// "Produc" still gives 0. Its 7 characters need a size of at least 9, and sizes 2 and 1 both leave
// the empty text.
TEST(EngineProductTexts, CopiesKeepAtMostSizeMinusTwoCharacters) {
  ScriptEngine t(kScript);
  struct Case {
    Getter get;
    int size;
    int result;
    const char* expected;
  } cases[] = {
      {&Installer::getFullName, 200, 0, "Product"},
      {&Installer::getFullName, 10, 0, "Product"},
      {&Installer::getFullName, 8, 0, "Produc"},  // a buffer of 8 bytes keeps 6 characters
      {&Installer::getFullName, 2, 0, ""},
      {&Installer::getFullName, 1, 0, ""},
      {&Installer::getMajorVersion, 10, 0, "2"},
      {&Installer::getWebsite, 200, 0, "https://product.example"},
      {&Installer::getSupportEmail, 200, 0, ""},     // an empty element has the empty text
      {&Installer::getInstallHelpUrl, 200, -1, ""},  // no such element
  };
  for (const Case& c : cases) {
    char buffer[256];
    // With no NUL in the buffer beforehand, the terminator that the comparison needs has to come
    // from the getter, also in the row that returns -1.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ((t.engine.*c.get)(buffer, c.size), c.result) << c.expected << " " << c.size;
    EXPECT_STREQ(buffer, c.expected) << c.size;
  }
  // Fullname exists in this script, so the -1 comes from the null buffer alone.
  EXPECT_EQ(t.engine.getFullName(nullptr, 10), -1);
}

TEST(EngineProductTexts, ProductDescriptionDirectlyUnderTheRootIsFoundToo) {
  ScriptEngine t(
      "<QuillGroupInstallation><ProductDesc><Fullname>Flat</Fullname>"
      "</ProductDesc></QuillGroupInstallation>");
  char buffer[32];
  EXPECT_EQ(t.engine.getFullName(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "Flat");
}

// A given Title is used alone, without the version. Otherwise the title is the full name, followed
// by the version only when all three numbers are there. Without a name the fallback text is
// written although the result is -1. Titles are cut at size - 1, unlike the full name: size 12
// keeps the 11 characters of "Product - v".
TEST(EngineProductTexts, TitleAndVersion) {
  struct Case {
    const char* productDesc;
    int size;
    int titleResult;
    const char* title;
    int versionResult;
    const char* version;
  } cases[] = {
      {"<Fullname>Product</Fullname><MajorVersion>2</MajorVersion><MinorVersion>10</MinorVersion>"
       "<MinestVersion>03</MinestVersion>",
       200, 0, "Product - ver. 2.10.03", 0, "2.10.03"},
      {"<Title>Given Title</Title><Fullname>Product</Fullname>", 200, 0, "Given Title", -1, ""},
      {"<Fullname>Product</Fullname><MajorVersion>2</MajorVersion><MinorVersion>10</MinorVersion>",
       200, 0, "Product", -1, "2.10."},
      {"<Fullname>Product</Fullname><MajorVersion>3</MajorVersion>", 200, 0, "Product", -1, "3."},
      {"<MajorVersion>2</MajorVersion>", 200, -1, "Unknown title", -1, "2."},
      {"<Fullname>Product</Fullname><MajorVersion>2</MajorVersion><MinorVersion>10</MinorVersion>"
       "<MinestVersion>03</MinestVersion>",
       12, 0, "Product - v", 0, "2.10.03"},
      {"<MajorVersion>2</MajorVersion>", 8, -1, "Unknown", -1, "2."},
  };
  for (const Case& c : cases) {
    // The joined string is a temporary that ends with this declaration, so the getters below run
    // after the text passed to the constructor is gone.
    ScriptEngine t((std::string("<QuillGroupInstallation><Desc><ProductDesc>") + c.productDesc +
                    "</ProductDesc></Desc></QuillGroupInstallation>")
                       .c_str());
    char buffer[200];
    EXPECT_EQ(t.engine.getTitle(buffer, c.size), c.titleResult) << c.productDesc;
    EXPECT_STREQ(buffer, c.title) << c.productDesc;
    // The whole buffer is passed here, so a row's small size cuts only its title. The buffer still
    // holds that title, so an expected "" shows that the call cleared it. An incomplete version
    // returns -1 but leaves the parts found before the gap, such as "2.10.".
    EXPECT_EQ(t.engine.getVersionText(buffer, sizeof buffer), c.versionResult) << c.productDesc;
    EXPECT_STREQ(buffer, c.version) << c.productDesc;
  }
}

TEST(EngineProductTexts, UninstallPathsExpandVariables) {
  ScriptEngine t(kScript);
  char buffer[64] = "#";
  EXPECT_EQ(t.engine.getInstallLogFile(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "[INSTALLDIR]\\install.log");  // undefined: left visible
  t.engine.setVariable("INSTALLDIR", "C:\\Apps");
  EXPECT_EQ(t.engine.getInstallLogFile(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "C:\\Apps\\install.log");
  // The cut applies to the expanded path and keeps size - 1 characters: 8 bytes hold the 7 of
  // "C:\Apps".
  EXPECT_EQ(t.engine.getInstallLogFile(buffer, 8), 0);
  EXPECT_STREQ(buffer, "C:\\Apps");
  EXPECT_EQ(t.engine.getUninstallCmd(buffer, sizeof buffer), 1);  // empty expansion
  EXPECT_STREQ(buffer, "");
  // The call before left the buffer empty; the mark makes it visible that a missing element clears
  // the buffer as well as returning -1.
  std::strcpy(buffer, "#");
  EXPECT_EQ(t.engine.getInstallBackupFile(buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(t.engine.getUninstallXmlFile(nullptr, 10), -1);
}

// The destination is the expanded Dest plus the last part of the payload path:
// "payload/tools/a.exe" under "[INSTALLDIR]\bin" becomes "C:\Apps\bin\a.exe", without "tools".
TEST(EngineProductTexts, FileSetDestination) {
  ScriptEngine t(kScript);
  t.engine.setVariable("INSTALLDIR", "C:\\Apps");
  struct Case {
    const char* alias;
    int size;
    const char* expected;  // "#" when the destination is left untouched
  } cases[] = {
      {"tool", 64, "C:\\Apps\\bin\\a.exe"},  // the first file set that has the alias
      {"plain", 64, "C:\\Apps\\doc\\manual.pdf"},
      {"tool", 8, "C:\\Apps"},
      {"readme.txt", 64, "#"},  // an alias made from the file name is not an explicit one
      {"payloadreadme.txt", 64, "#"},
      {"nodest", 64, "#"},
      {"Tool", 64, "#"},  // aliases compare with case
  };
  for (const Case& c : cases) {
    // A fresh mark for each case keeps an earlier path from passing as the untouched buffer.
    char buffer[64] = "#";
    // The result is -1 for found and unfound aliases alike, so only the buffer tells them apart.
    EXPECT_EQ(t.engine.getFileSetDest(c.alias, buffer, c.size), -1) << c.alias;
    EXPECT_STREQ(buffer, c.expected) << c.alias;
  }
  char buffer[8] = "#";
  EXPECT_EQ(t.engine.getFileSetDest(nullptr, buffer, sizeof buffer), -1);
  // "tool" is a known alias, so it is the size of 0 that keeps the buffer from being written, even
  // with a terminator.
  EXPECT_EQ(t.engine.getFileSetDest("tool", buffer, 0), -1);
  EXPECT_STREQ(buffer, "#");
}

}  // namespace
