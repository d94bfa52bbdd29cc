// The firewall store of the emulated machine, the environment broadcast and folder identity.
#include "plat/Firewall.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "plat/Broadcast.h"
#include "plat/FileOps.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

// Takes a host path. A file that cannot be opened gives "", the same as an empty one, so absence
// is checked with hostFileExists.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool hostFileExists(const std::string& path) { return std::ifstream(path).good(); }

// Applications are matched by path without regard to case, ports by number and protocol together.
// The store's file exists only while it has entries, so removing the last one has to take the file
// away.
TEST(PlatFirewallTest, AddReportsPresenceFindAndRemoveGoBackToNoStore) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_EQ(plat::firewallConnect(), plat::FW_S_OK);
  // Starts as true so that the false expected below must have been written by the call.
  bool present = true;
  ASSERT_EQ(plat::firewallAddApplication("C:\\App\\app.exe", "App", &present), plat::FW_S_OK);
  EXPECT_FALSE(present);
  ASSERT_EQ(plat::firewallAddApplication("c:\\app\\APP.exe", "App again", &present), plat::FW_S_OK);
  EXPECT_TRUE(present);
  plat::FirewallApplication app;
  ASSERT_EQ(plat::firewallFindApplication("C:\\APP\\app.exe", &app), plat::FW_S_OK);
  // Adding the same program again changes the entry in place: the name is the new one, while the
  // path keeps its first spelling.
  EXPECT_EQ(app.path, "C:\\App\\app.exe");
  EXPECT_EQ(app.name, "App again");
  EXPECT_TRUE(app.enabled);

  ASSERT_EQ(plat::firewallAddPort(8080, plat::kFirewallProtocolTcp, "Web TCP", &present),
            plat::FW_S_OK);
  EXPECT_FALSE(present);
  // The same number with another protocol is a separate entry, so it is not reported as present.
  ASSERT_EQ(plat::firewallAddPort(8080, plat::kFirewallProtocolUdp, "Web UDP", &present),
            plat::FW_S_OK);
  EXPECT_FALSE(present);
  ASSERT_EQ(plat::firewallAddPort(8080, plat::kFirewallProtocolTcp, "Web TCP", &present),
            plat::FW_S_OK);
  EXPECT_TRUE(present);
  plat::FirewallPort port;
  EXPECT_EQ(plat::firewallFindPort(8080, plat::kFirewallProtocolUdp, &port), plat::FW_S_OK);
  EXPECT_EQ(port.name, "Web UDP");
  // kFirewallProtocolAny is no wildcard in a lookup: entries for both TCP and UDP exist, and still
  // nothing is found. The null pointer asks only whether there is an entry.
  EXPECT_EQ(plat::firewallFindPort(8080, plat::kFirewallProtocolAny, nullptr),
            plat::FW_E_NOT_FOUND);
  // Five additions leave three lines, because the repeated application and TCP port did not add
  // their own. Fields are separated by tabs, and 6 and 17 are the IP protocol numbers of TCP and
  // UDP.
  EXPECT_EQ(slurp(plat::firewallStorePath()),
            "APP\t1\tC:\\App\\app.exe\tApp again\n"
            "PORT\t8080\t6\t1\tWeb TCP\n"
            "PORT\t8080\t17\t1\tWeb UDP\n");

  // Texts that would break the store's lines are refused; removing what is absent succeeds.
  EXPECT_EQ(plat::firewallAddApplication("C:\\a\tb.exe", "x", nullptr), plat::FW_E_INVALIDARG);
  EXPECT_EQ(plat::firewallAddPort(1, plat::kFirewallProtocolTcp, "two\nlines", nullptr),
            plat::FW_E_INVALIDARG);
  EXPECT_EQ(plat::firewallRemovePort(9, plat::kFirewallProtocolTcp), plat::FW_S_OK);

  EXPECT_EQ(plat::firewallRemoveApplication("C:\\app\\app.exe"), plat::FW_S_OK);
  EXPECT_EQ(plat::firewallFindApplication("C:\\App\\app.exe", nullptr), plat::FW_E_NOT_FOUND);
  EXPECT_EQ(plat::firewallRemovePort(8080, plat::kFirewallProtocolTcp), plat::FW_S_OK);
  EXPECT_EQ(plat::firewallRemovePort(8080, plat::kFirewallProtocolUdp), plat::FW_S_OK);
  EXPECT_FALSE(hostFileExists(plat::firewallStorePath()));
}

TEST(PlatFirewallTest, SwitchFileMakesTheServiceUnreachable) {
  plat::testing::ScopedMachineRoot root;
  // The file's presence alone is the switch, as nothing is written to it. The temporary stream is
  // closed at the end of this statement, so the file is there before the connect.
  std::ofstream(plat::firewallSwitchPath()) << "";
  EXPECT_EQ(plat::firewallConnect(), plat::FW_E_SERVICE_UNREACHABLE);
  ASSERT_EQ(std::remove(plat::firewallSwitchPath().c_str()), 0);
  EXPECT_EQ(plat::firewallConnect(), plat::FW_S_OK);
}

// The log appears with the first broadcast, and equal broadcasts are not merged: two calls give
// two lines.
TEST(PlatBroadcastTest, OneLinePerBroadcast) {
  plat::testing::ScopedMachineRoot root;
  EXPECT_FALSE(hostFileExists(plat::broadcastLogPath()));
  ASSERT_TRUE(plat::broadcastSettingChange("Environment"));
  ASSERT_TRUE(plat::broadcastSettingChange("Environment"));
  EXPECT_EQ(slurp(root.path() + "/broadcast.log"),
            "WM_SETTINGCHANGE\tEnvironment\nWM_SETTINGCHANGE\tEnvironment\n");
}

TEST(PlatFolderIdentityTest, SameFolderHoweverSpelled) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_TRUE(plat::createDirectory("C:\\Tools"));
  ASSERT_TRUE(plat::createDirectory("C:\\Tools\\Sub"));
  // Spelling differences in case, slashes, a trailing separator or ".." do not matter, but both
  // folders must exist. Two empty paths are equal as strings and still not the same folder.
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\Tools", "c:/Tools/", true},
      {"C:\\Tools", "C:\\Tools\\Sub\\..", true},
      {"C:\\Tools", "C:\\Tools\\Sub", false},
      {"C:\\Tools", "C:\\Missing", false},
      {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::isSameFolder(c.a, c.b), c.same) << c.a << " " << c.b;
  EXPECT_TRUE(plat::canWrite("C:\\Tools"));
  EXPECT_FALSE(plat::canWrite("C:\\Missing"));
}

}  // namespace
