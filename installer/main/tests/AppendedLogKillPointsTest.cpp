// A registry value set by the PostInstall actions, after the product's registration: its records
// are appended to the installed action log, whose digest the registration keeps; then the engine
// rewrites the log's variables block (a value the PostInstall page changed), which changes the
// log's digest too. The installer is killed (SIGKILL) at every change from the registration to the
// end of the rewrite; then the registered uninstall command must replay the log (whatever point of
// an append or of the rewrite the kill came at) and leave the machine as it was before the
// installation, with nothing left beside the log. Where the kill left a pending digest in the
// registration, a log planted over the real one (a record of a user's file added, with the right
// digest of its lines) is still refused, and the user's file stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KillPointRig.h"
#include "actions/logs/ActionLogDigest.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;
using namespace killpoints;

namespace {

const char kApp[] = "Upgrade Product";
const char kLog[] = "C:\\Program Files\\Upgrade\\uninstall\\install.log";
const char kPlanted[] = "C:\\User Data\\notes.txt";

// The first version of the upgrade product with a PostInstall page whose actions set a value in a
// key of two new levels (a REGKEY and a REGVAL record appended), and which changes a variable of
// the log; "" when it cannot be made.
std::string postInstallScript(const plat::testing::ScopedTempFolder& work) {
  const std::string folder = work.file("product");
  fs::copy(INSTALLER_FIXTURES "/upgrade/v1", folder, fs::copy_options::recursive);
  std::string script = readHostFile(folder + "/install.xml");
  const std::string dialogsEnd = "    </Install>\n";
  const std::string scriptEnd = "</QuillGroupInstallation>";
  const size_t dialog = script.find(dialogsEnd);
  if (dialog == std::string::npos || script.find(scriptEnd) == std::string::npos) return "";
  script.insert(dialog + dialogsEnd.size(),
                "    <PostInstall Condition=\"[INSTALL_ERROR]!=1\">\n"
                "      <Trigger EvaluateOn=\"Start\" Type=\"VarChange\" Variable=\"STAGE\" "
                "Value=\"registered\"/>\n"
                "    </PostInstall>\n");
  const std::string valuesEnd = "  </DefValues>";
  if (script.find(valuesEnd) == std::string::npos) return "";
  script.insert(script.find(valuesEnd),
                "    <Value Name=\"STAGE\" DataType=\"value\">copied</Value>\n");
  script.insert(
      script.find(scriptEnd),
      "  <PostInstall>\n    <Registry>\n"
      "      <AddValue Place=\"HKEY_LOCAL_MACHINE\" Path=\"SOFTWARE\\Upgrade Added\\Deep\" "
      "Value=\"Installed\" Type=\"REG_SZ\">yes</AddValue>\n"
      "    </Registry>\n  </PostInstall>\n");
  std::FILE* out = std::fopen((folder + "/install.xml").c_str(), "wb");
  if (!out) return "";
  std::fwrite(script.data(), 1, script.size(), out);
  std::fclose(out);
  return folder + "/install.xml";
}

// The log with a record of the user's file added and an end record carrying the digest of its
// lines, as anyone can compute it.
std::string plantedLog(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  const std::string record = "FILE\tCREATE\t" + std::string(kPlanted);
  lines.push_back(record);
  return log + record + "\r\nLOGEND\t" + actionLogDigestOfLines(lines) + "\r\n";
}

TEST(AppendedLogKillPoints, TheRegisteredUninstallationRemovesTheProductAfterAKillAtEveryPoint) {
  plat::testing::ScopedTempFolder work("appended-log");
  const std::string script = postInstallScript(work);
  ASSERT_FALSE(script.empty());
  const std::string setup = work.file("setup");
  const plat::testing::HostToolRun packed = plat::testing::runHostTool(
      {PACK_TOOL_PATH, "--out=" + setup, "--installer=" + std::string(INSTALLER_PATH), script}, "",
      120000);
  ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
  const std::vector<std::string> install = {setup, "-gui=0", "-auto"};
  // The registered uninstall command (its program is this installer).
  const std::vector<std::string> uninstall = {setup, "-gui=0", "-uninstall=" + std::string(kLog),
                                              "-uninstallApp=" + std::string(kApp)};

  const std::string before = work.file("before");
  fs::create_directories(before);
  prepareMachine(before, Sample::Upgrade);
  const MachineState stateBefore = takeMachineState(before, setup);

  // The run without a kill: its changes, the value set, the log vouched for.
  const std::string root = work.file("root");
  const std::string changes = work.file("changes.log");
  copyFolder(before, root);
  const ProgramRun counted = runInRoot(root, install, changes);
  ASSERT_EQ(counted.exitCode, 0) << counted.output;
  const MachineState installed = takeMachineState(root, setup);
  ASSERT_NE(installed.at("registry HKLM").find("\"Installed\"=\"yes\""), std::string::npos);
  ASSERT_NE(readHostFile(inRoot(root, kLog)).find("\r\nVAR\tSTAGE\tregistered\r\n"),
            std::string::npos);
  ASSERT_NE(installed.at("registry HKLM").find("InstallLogDigest"), std::string::npos);
  EXPECT_EQ(installed.at("registry HKLM").find("InstallLogDigestPending"), std::string::npos);
  const ProgramRun removed = runInRoot(root, uninstall);
  ASSERT_EQ(removed.exitCode, 0) << removed.output;
  ASSERT_EQ(stateDifference(stateBefore, takeMachineState(root, setup)), "");

  // The points from the registration on: the first rewrite of the machine's registry after the
  // action log took its place.
  const std::vector<std::string> lines = readLines(changes);
  long long first = 0;
  bool logPlaced = false;
  for (size_t i = 0; i < lines.size() && first == 0; ++i) {
    if (lines[i].find("\trename\t") == std::string::npos) continue;
    if (lines[i].find("/uninstall/install.log") != std::string::npos) logPlaced = true;
    if (logPlaced && lines[i].find("registry/HKLM.reg") != std::string::npos) first = i + 1;
  }
  ASSERT_GT(first, 0) << "no registration among the changes";
  // Up to the end of the PostInstall page's rewrite of the log's variables block (a file written
  // beside the log and renamed over it, its digest registered around it).
  long long last = 0;
  bool rewriting = false;
  for (size_t i = size_t(first); i < lines.size() && last == 0; ++i) {
    if (lines[i].find("/uninstall/~install.log.") != std::string::npos) rewriting = true;
    if (rewriting && lines[i].find("\trename\t") != std::string::npos &&
        lines[i].find("/uninstall/install.log") != std::string::npos) {
      last = static_cast<long long>(i) + 1;
    }
  }
  ASSERT_GT(last, 0) << "no rewrite of the log among the changes";
  while (last < static_cast<long long>(lines.size()) &&
         lines[size_t(last)].find("registry/") != std::string::npos) {
    ++last;
  }

  std::vector<long long> failed;
  int planted = 0;
  for (long long point = first; point <= last; ++point) {
    copyFolder(before, root);
    const std::string pointLog = work.file("point.log");
    fs::remove(pointLog);
    runInRoot(root, install, pointLog, point);
    if (static_cast<long long>(readLines(pointLog).size()) < point) continue;  // not reached
    const std::string change = lines[size_t(point - 1)];

    const MachineState killed = takeMachineState(root, setup);
    if (killed.at("registry HKLM").find("InstallLogDigestPending") != std::string::npos) {
      ++planted;
      const std::string other = work.file("other");
      copyFolder(root, other);
      const std::string log = inRoot(other, kLog);
      const std::string plantedBytes = plantedLog(readHostFile(log));
      std::FILE* out = std::fopen(log.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      std::fwrite(plantedBytes.data(), 1, plantedBytes.size(), out);
      std::fclose(out);
      std::FILE* user = std::fopen(inRoot(other, kPlanted).c_str(), "wb");
      ASSERT_NE(user, nullptr);
      std::fputs("the user's notes\r\n", user);
      std::fclose(user);
      const ProgramRun refused = runInRoot(other, uninstall);
      EXPECT_EQ(refused.exitCode, 255) << "point " << point << " (" << change << ")\n"
                                       << refused.output;
      EXPECT_EQ(readHostFile(inRoot(other, kPlanted)), "the user's notes\r\n")
          << "point " << point << " (" << change << ")\n"
          << refused.output;
    }

    const ProgramRun removal = runInRoot(root, uninstall);
    const std::string difference = stateDifference(stateBefore, takeMachineState(root, setup));
    if (removal.exitCode != 0 || !difference.empty()) {
      failed.push_back(point);
      ADD_FAILURE() << "point " << point << " of " << lines.size() << ", killed after: " << change
                    << "\n  the registered uninstallation (exit code " << removal.exitCode << "):\n"
                    << difference
                    << removal.output.substr(
                           removal.output.size() > 600 ? removal.output.size() - 600 : 0);
    }
  }
  EXPECT_GT(planted, 0) << "no point left a pending digest";
  std::printf("points %lld to %lld of %zu: %zu failing, %d with a planted log\n", first, last,
              lines.size(), failed.size(), planted);
}

}  // namespace
