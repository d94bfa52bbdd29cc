// The sample product of the machine-wide actions (samples/desktop) installed and uninstalled by the
// Windows engine: environment variables, INI keys, shortcuts and firewall rules are made, read
// back by outside readers where one exists, and taken back so that the machine equals its
// snapshot again.
#include <gtest/gtest.h>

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

int countLines(const std::string& text, const std::string& start) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (text.compare(at, start.size(), start) == 0) ++n;
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return n;
}

TEST(ActionsDesktopProduct, InstallsTheMachineWideActionsAndUninstallsBackToTheSnapshot) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("desktop");
  const std::string payload = packProduct(temp, kSample + "/install.xml");
  ASSERT_EQ(plat::importRegistryText(readHostFile(kSample + "/machine.reg")), 0u);
  writeMachineFile(
      kHostIni, "[General]\r\nName=Host\r\nLast=old\r\n\r\n[Paths]\r\nData=C:\\Data\r\nEmpty=\r\n");
  ASSERT_EQ(plat::firewallAddPort(6000, plat::kFirewallProtocolTcp, "Other program", nullptr),
            plat::FW_S_OK);
  const std::vector<std::string> without = {cleanupLogFolder(), "broadcast.log"};
  const MachineSnapshot before = takeSnapshot(without);

  {
    EngineRun install;
    ASSERT_EQ(install.install(payload, [&] { return install.walk(); }), 0);
    ASSERT_EQ(install.engine.errorFlag, 0);
    EXPECT_EQ(install.engine.reportList->count(), 0);
  }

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

  {
    EngineRun uninstall;
    EXPECT_EQ(uninstall.uninstall(kActionLog, [&] { return uninstall.walk(); }), 0);
    EXPECT_EQ(uninstall.engine.reportList->count(), 0);
  }
  EXPECT_EQ(snapshotDifference(before, takeSnapshot(without)), "");
  EXPECT_EQ(readHostFile(root.path() + "/broadcast.log"),
            "WM_SETTINGCHANGE\tEnvironment\nWM_SETTINGCHANGE\tEnvironment\n");
  plat::FirewallPort kept;
  ASSERT_EQ(plat::firewallFindPort(6000, plat::kFirewallProtocolTcp, &kept), plat::FW_S_OK);
  EXPECT_EQ(kept.name, "Other program");
}

}  // namespace
