// The sample product of the machine-wide actions (samples/desktop) installed and uninstalled by the
// Windows engine: environment variables, INI keys, shortcuts and firewall rules are made, read
// back by outside readers where one exists, and taken back so that the machine equals its
// snapshot again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ActionsTestSupport.h"
#include "actions/wini/SystemEnvironment.h"
#include "engine/ReportList.h"
#include "plat/Firewall.h"
#include "plat/Paths.h"
#include "plat/Registry.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

using plat::testing::runHostTool;

const std::string kSample = DESKTOP_SAMPLE;
const char kActionLog[] = "C:\\Program Files\\Tarn Desktop\\uninstall\\install.log";
const char kHostIni[] = "C:\\Host App\\host.ini";
const char kMenu[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tarn Desktop";
const char kBin[] = "C:\\Program Files\\Tarn Desktop\\bin";

std::string variable(const char* name, uint32_t* type = nullptr) {
  std::string value;
  return getSystemEnvironmentVariable(name, &value, type) ? value : "<missing>";
}

std::string crudiniGet(const char* section, const char* key) {
  const auto run = runHostTool({"crudini", "--get", plat::toHostPath(kHostIni), section, key});
  return run.exitCode == 0 ? run.out : "<error>";
}

std::string lnkinfo(const std::string& windowsPath) {
  return runHostTool({"lnkinfo", plat::toHostPath(windowsPath)}).out;
}

// What lnkinfo reads of a link but its target's times.
std::string linkWithoutTimes(const std::string& windowsPath) {
  const std::string text = lnkinfo(windowsPath);
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.find(" time\t") == std::string::npos) kept += line + "\n";
    at = end + 1;
  }
  return kept;
}

int countLines(const std::string& text, const std::string& start) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (text.compare(at, start.size(), start) == 0) ++n;
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return n;
}

// The machine before the product: its variables, the host program's INI file and a firewall rule
// of another program on a port the product opens too.
void prepareMachine() {
  ASSERT_EQ(plat::importRegistryText(readHostFile(kSample + "/machine.reg")), 0u);
  writeMachineFile(
      kHostIni, "[General]\r\nName=Host\r\nLast=old\r\n\r\n[Paths]\r\nData=C:\\Data\r\nEmpty=\r\n");
  ASSERT_EQ(plat::firewallAddPort(6000, plat::kFirewallProtocolTcp, "Other program", nullptr),
            plat::FW_S_OK);
}

const std::vector<std::string> kWithout = {cleanupLogFolder(), "broadcast.log"};

void installDesktop(const std::string& payload) {
  EngineRun install;
  ASSERT_EQ(install.install(payload, [&] { return install.walk(); }), 0);
  ASSERT_EQ(install.engine.errorFlag, 0);
  EXPECT_EQ(install.engine.reportList->count(), 0);
}

void uninstallDesktop() {
  EngineRun uninstall;
  EXPECT_EQ(uninstall.uninstall(kActionLog, [&] { return uninstall.walk(); }), 0);
  EXPECT_EQ(uninstall.engine.reportList->count(), 0);
}

TEST(ActionsDesktopProduct, InstallsTheMachineWideActionsAndUninstallsBackToTheSnapshot) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("desktop");
  const std::string payload = packProduct(temp, kSample + "/install.xml");
  prepareMachine();
  const std::vector<std::string>& without = kWithout;
  const MachineSnapshot before = takeSnapshot(without);

  installDesktop(payload);

  // Environment: Path stays expandable, the address keeps its "//", the Insert comes first.
  uint32_t type = 0;
  EXPECT_EQ(
      variable("Path", &type),
      "%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\System32\\Wbem;" + std::string(kBin));
  EXPECT_EQ(type, plat::REG_EXPAND_SZ);
  EXPECT_EQ(variable("TARN_HOME"), "C:\\Program Files\\Tarn Desktop");
  EXPECT_EQ(variable("TARN_UPDATES"), "https://updates.tarn.example/desktop");
  EXPECT_EQ(variable("TARN_PLUGINS"),
            "C:\\Program Files\\Tarn Desktop\\plugins;C:\\Other\\plugins");
  EXPECT_EQ(variable("TARN_MODE"), "desktop");

  // INI keys as crudini reads them.
  EXPECT_EQ(crudiniGet("General", "TarnViewer"), std::string(kBin) + "\\tarnview.exe\n");
  EXPECT_EQ(crudiniGet("General", "Last"), "tarn\n");
  EXPECT_EQ(crudiniGet("Paths", "Tarn"), "C:\\Program Files\\Tarn Desktop\n");
  EXPECT_EQ(crudiniGet("Paths", "Empty"), "set by Tarn\n");

  // Shortcuts as lnkinfo and crudini read them.
  const std::string viewer = lnkinfo(std::string(kMenu) + "\\Tarn Ansicht ☃.lnk");
  EXPECT_NE(viewer.find(std::string("Local path\t\t\t: ") + kBin + "\\tarnview.exe"),
            std::string::npos)
      << viewer;
  EXPECT_NE(viewer.find("Command line arguments\t\t: -welcome"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("Working directory\t\t: C:\\Program Files\\Tarn Desktop"),
            std::string::npos)
      << viewer;
  const std::string uninstallLink = lnkinfo(std::string(kMenu) + "\\Uninstall.lnk");
  EXPECT_NE(uninstallLink.find("-uninstallApp=\"Tarn Desktop Tools\""), std::string::npos)
      << uninstallLink;
  const auto url = runHostTool({"crudini", "--get",
                                plat::toHostPath("C:\\Users\\Public\\Desktop\\Tarn on the web.url"),
                                "InternetShortcut", "URL"});
  EXPECT_EQ(url.out, "https://tarn.example/desktop\n");

  // Firewall: both rules of 5000, only the UDP rule of 6000 (its TCP rule was there), the viewer.
  EXPECT_EQ(readHostFile(plat::firewallStorePath()), "APP\t1\t" + std::string(kBin) +
                                                         "\\tarnview.exe\tTarn viewer\n"
                                                         "PORT\t6000\t6\t1\tOther program\n"
                                                         "PORT\t5000\t6\t1\tTarn render TCP\n"
                                                         "PORT\t5000\t17\t1\tTarn render UDP\n"
                                                         "PORT\t6000\t17\t1\tTarn sync UDP\n");

  const std::string log = readMachineFile(kActionLog);
  EXPECT_EQ(countLines(log, "ENV\t"), 5) << log;
  EXPECT_EQ(countLines(log, "INI\t"), 4) << log;
  EXPECT_EQ(countLines(log, "SHORTCUT\t"), 3) << log;
  EXPECT_NE(log.find("DIR\t1\t" + std::string(kMenu) + "\\\r\nSHORTCUT\t"), std::string::npos)
      << log;
  EXPECT_NE(log.find("FIREWALL\tPORT\t5000\tTCP;UDP\tTarn render\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("FIREWALL\tPORT\t6000\tUDP\tTarn sync\r\n"), std::string::npos) << log;
  EXPECT_EQ(readHostFile(root.path() + "/broadcast.log"), "WM_SETTINGCHANGE\tEnvironment\n");

  uninstallDesktop();
  EXPECT_EQ(snapshotDifference(before, takeSnapshot(without)), "");
  EXPECT_EQ(readHostFile(root.path() + "/broadcast.log"),
            "WM_SETTINGCHANGE\tEnvironment\nWM_SETTINGCHANGE\tEnvironment\n");
  plat::FirewallPort kept;
  ASSERT_EQ(plat::firewallFindPort(6000, plat::kFirewallProtocolTcp, &kept), plat::FW_S_OK);
  EXPECT_EQ(kept.name, "Other program");
}

// The script does not remove the product before its copy step: installed over itself (twice) and
// then uninstalled, the machine is as it was before the first installation, since each log carries
// the earlier one's records forward (the values, keys, folders and rules as they were before); and
// an installation over it that fails is reverted to the first one.
TEST(ActionsDesktopProduct, InstalledOverItselfTheUninstallationGivesBackTheMachineOfBefore) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("desktop");
  const std::string payload = packProduct(temp, kSample + "/install.xml");
  prepareMachine();
  const MachineSnapshot before = takeSnapshot(kWithout);

  installDesktop(payload);
  const std::string first = readMachineFile(kActionLog);
  // A link made again holds its target's times of then: the viewer's link is compared by what it
  // points to.
  std::vector<std::string> withoutLink = kWithout;
  withoutLink.push_back(
      "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarn "
      "Desktop/Tarn Ansicht ☃.lnk");
  const MachineSnapshot installed = takeSnapshot(withoutLink);
  const std::string viewerLink = linkWithoutTimes(std::string(kMenu) + "\\Tarn Ansicht ☃.lnk");

  // One that fails (its firewall stage) is reverted: the first installation is back whole, its
  // links (which the failed one had made again) and its log and backup file included.
  {
    EngineRun failing;
    failing.engine.stage = [&failing](int bit) {
      return bit == Wini::kStageFirewall ? -1 : failing.engine.runOwnStage(bit, &failing.ui);
    };
    failing.install(payload, [&] { return failing.walk(); });
    EXPECT_NE(failing.engine.errorFlag, 0);
  }
  EXPECT_EQ(snapshotDifference(installed, takeSnapshot(withoutLink)), "");
  EXPECT_EQ(readMachineFile(kActionLog), first);
  EXPECT_EQ(linkWithoutTimes(std::string(kMenu) + "\\Tarn Ansicht ☃.lnk"), viewerLink);

  installDesktop(payload);
  installDesktop(payload);
  // The log still names what was there before the first installation, once.
  const std::string log = readMachineFile(kActionLog);
  for (const std::string& record :
       {std::string("INI\tREPLACE\tC:\\Host App\\host.ini\tGeneral\tLast\told\r\n"),
        std::string("ENV\tREPLACE\tTARN_MODE\tstandalone\r\n"),
        std::string("DIR\t2\tC:\\Program Files\\Tarn Desktop\\uninstall\\\r\n"),
        std::string("FIREWALL\tPORT\t6000\tUDP\tTarn sync\r\n")}) {
    const size_t at = log.find(record);
    EXPECT_NE(at, std::string::npos) << record << log;
    EXPECT_EQ(log.find(record, at + 1), std::string::npos) << record << log;
  }
  EXPECT_EQ(countLines(log, "INI\t"), 4) << log;
  EXPECT_EQ(countLines(log, "SHORTCUT\t"), 3) << log;

  uninstallDesktop();
  EXPECT_EQ(snapshotDifference(before, takeSnapshot(kWithout)), "");
}

}  // namespace
