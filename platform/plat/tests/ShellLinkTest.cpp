// Shortcut files: shell links read back by Debian's lnkinfo, Internet shortcuts by crudini.
#include "plat/ShellLink.h"

#include <gtest/gtest.h>

#include <string>

#include "plat/FileOps.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

using plat::testing::runHostTool;

// Writes shortcuts under a scoped machine root and has separate programs read them, so a mistake
// in the writer cannot be hidden by a matching one in a reader of its own. The tools know nothing
// of drive letters, so each test first turns the C: path into a host path. This helper uses checks
// that do not stop the test, so the report still reaches the caller and can be printed with a
// later failure. The last test needs no files and checks how addresses are completed.
std::string lnkinfo(const std::string& hostPath) {
  const auto run = runHostTool({"lnkinfo", hostPath});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  return run.out;
}

TEST(PlatShellLinkTest, LnkinfoReadsEveryFieldOfADriveTarget) {
  plat::testing::ScopedMachineRoot root;
  // The folder has to come first: writeShellLink does not create it.
  ASSERT_TRUE(plat::createDirectory("C:\\Tools"));
  plat::ShellLinkData link;
  // The test creates neither app.exe nor app.ico; a link can be written for a target that is not
  // there.
  link.target = "C:\\Tools\\app.exe";
  link.description = "Starts the app";
  // Quotes in the arguments are part of the text and must survive, unlike those around a target.
  link.arguments = "-x \"two words\"";
  link.workingDir = "C:\\Tools";
  link.iconLocation = "C:\\Tools\\app.ico";
  ASSERT_TRUE(plat::writeShellLink("C:\\Tools\\App.lnk", link));
  const std::string out = lnkinfo(root.hostPath("C:\\Tools\\App.lnk"));
  // Each field is searched for together with its label, so a value stored in the wrong field does
  // not pass.
  EXPECT_NE(out.find("Local path\t\t\t: C:\\Tools\\app.exe"), std::string::npos) << out;
  EXPECT_NE(out.find("Description\t\t\t: Starts the app"), std::string::npos) << out;
  EXPECT_NE(out.find("Command line arguments\t\t: -x \"two words\""), std::string::npos) << out;
  EXPECT_NE(out.find("Working directory\t\t: C:\\Tools"), std::string::npos) << out;
  EXPECT_NE(out.find("Icon location\t\t\t: C:\\Tools\\app.ico"), std::string::npos) << out;
}

TEST(PlatShellLinkTest, NonAsciiNamesQuotedTargetsAndNetworkPaths) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_TRUE(plat::createDirectory("C:\\Menü"));
  plat::ShellLinkData link;
  link.target = "\"C:\\Menü\\Ünïnstall ☃.exe\"";  // quotes are dropped
  // Windows-1252 has "ü" but neither "☃" nor Cyrillic, so these strings cannot all survive in that
  // one 8-bit code page.
  link.description = "Описание";
  ASSERT_TRUE(plat::writeShellLink("C:\\Menü\\Ärger ☃.lnk", link));
  std::string out = lnkinfo(root.hostPath("C:\\Menü\\Ärger ☃.lnk"));
  EXPECT_NE(out.find("C:\\Menü\\Ünïnstall ☃.exe"), std::string::npos) << out;
  EXPECT_NE(out.find("Описание"), std::string::npos) << out;

  plat::ShellLinkData share;
  share.target = "\\\\server\\share\\dir\\tool.exe";
  ASSERT_TRUE(plat::writeShellLink("C:\\Menü\\share.lnk", share));
  out = lnkinfo(root.hostPath("C:\\Menü\\share.lnk"));
  // Share and remaining path are looked for separately, so the check does not depend on how the
  // report joins them.
  EXPECT_NE(out.find("\\\\server\\share"), std::string::npos) << out;
  EXPECT_NE(out.find("dir\\tool.exe"), std::string::npos) << out;

  // A folder that does not exist: nothing is written.
  EXPECT_FALSE(plat::writeShellLink("C:\\Missing\\x.lnk", link));
  // The failed write must not leave the folder behind either.
  EXPECT_FALSE(plat::exists("C:\\Missing"));
}

TEST(PlatShellLinkTest, InternetShortcutIsIniTextWithTheAddress) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_TRUE(plat::writeInternetShortcut("C:\\Users\\Public\\Desktop\\Site.url",
                                          "https://example.org/a//b?q=1"));
  const std::string host = root.hostPath("C:\\Users\\Public\\Desktop\\Site.url");
  // Asking by section and key also proves that URL stands under InternetShortcut; the "=" inside
  // the address must not cut the value short.
  const auto run = runHostTool({"crudini", "--get", host, "InternetShortcut", "URL"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "https://example.org/a//b?q=1\n");
}

TEST(PlatShellLinkTest, GuessesTheProtocolOfABareAddress) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"www.example.org", "http://www.example.org"},
      {"ftp.example.org/pub", "ftp://ftp.example.org/pub"},
      {"https://example.org", "https://example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"C:/file.html", "http://C:/file.html"},  // a drive letter is no protocol
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::guessUrlProtocol(c.in), c.out) << c.in;
}

}  // namespace
