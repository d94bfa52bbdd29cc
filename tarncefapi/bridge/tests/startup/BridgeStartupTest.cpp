// Bringing the bridge up and letting it go, with the stand-in UI program found beside this program
// and the stand-in SDK copied into a root folder. The bridge comes up once per process: each test
// expects a process of its own (as ctest runs them). The first port and the two waits are set
// small or free for each test, so tests running in parallel do not meet.
#include "rendersdk/testing/StandInSdk.h"
#include "TarnCef.h"
#include "bridge/BridgeStartup.h"
#include "bridge/BridgeState.h"
#include "bridge/LaunchUiProcess.h"
#include "plat/Env.h"
#include "plat/KnownFolders.h"
#include "plat/Process.h"
#include "plat/Time.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"
#include "rendersdk/StartSdk.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TarnCef::bridgeState;
using TarnCef::startupSettings;

// A TCP socket listening on a free port of the loopback interface, for as long as it lives.
class HeldPort {
 public:
  HeldPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 1) != 0)
      return;
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~HeldPort() { ::close(fd_); }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class BridgeStartupTest : public ::testing::Test {
 protected:
  BridgeStartupTest() {
    plat::setEnv("TARNKESTO_TRANSCRIPT", folder_.file("kesto.jsonl"));
    plat::setEnv("APPDATA", "");
    // A port of our own to start from, so that parallel tests do not take each other's.
    startupSettings().firstPort = HeldPort().port();
    startupSettings().launchWaitMs = 60000;
    startupSettings().shutdownWaitMs = 60000;
  }

  // The UI program runs this scenario.
  void scenario(const std::string& json) {
    const std::string path = folder_.file("scenario.json");
    std::ofstream(path) << json;
    plat::setEnv("TARNKESTO_SCENARIO", path);
  }

  std::string transcript() {
    std::ifstream in(folder_.file("kesto.jsonl"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Times the call in milliseconds.
  template <typename F>
  static uint64_t timed(F&& call) {
    const uint64_t start = plat::tickCount();
    call();
    return plat::tickCount() - start;
  }

  plat::testing::ScopedMachineRoot machine_;
  plat::testing::ScopedTempFolder folder_{"startup"};
};

TEST_F(BridgeStartupTest, AHeldPortMovesTheLinkToTheNextAndOnlyTheLoopbackListens) {
  HeldPort held;
  ASSERT_NE(held.port(), 0);
  startupSettings().firstPort = held.port();
  scenario(R"({"steps": []})");
  EXPECT_FALSE(TarnCef_init(folder_.path().c_str(), "Startup Test")) << "no SDK in the root";

  const std::string port = bridgeState().portText;
  ASSERT_FALSE(port.empty());
  EXPECT_GT(std::stoi(port), held.port());
  EXPECT_EQ(plat::getEnv("TARNCEF_SCENE_PORT").value_or(""), port);
  EXPECT_TRUE(bridgeState().launched.load());
  // Without APPDATA the cache folder lies in the roaming application data of the platform.
  EXPECT_EQ(
      plat::getEnv("TARNCEF_CACHE_FOLDER").value_or(""),
      plat::knownFolder(plat::KnownFolder::RoamingAppData) + "/Quill Group/Startup Test/cache");
  EXPECT_EQ(plat::getEnv("TARNCEF_HOST_APP").value_or(""), "Startup Test");

  const plat::testing::HostToolRun ss = plat::testing::runHostTool({"ss", "-ltnH"});
  ASSERT_TRUE(ss.started);
  std::istringstream lines(ss.out);
  int loopback = 0;
  int elsewhere = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string state, recvQ, sendQ, local;
    fields >> state >> recvQ >> sendQ >> local;
    const auto colon = local.rfind(':');
    if (colon == std::string::npos || local.substr(colon + 1) != port) continue;
    (local.substr(0, colon) == "127.0.0.1" ? loopback : elsewhere)++;
  }
  EXPECT_EQ(loopback, 1) << ss.out;
  EXPECT_EQ(elsewhere, 0) << ss.out;
}

TEST_F(BridgeStartupTest, ALateAnnouncementEndsTheWaitAndAMissingOneWaitsItsTime) {
  // A UI that never announces itself: the (short) wait runs out, nothing is connected.
  scenario(R"({"announce": "never", "steps": []})");
  startupSettings().launchWaitMs = 300;
  EXPECT_GE(timed([&] { TarnCef::startUi(0, "Late"); }), 300u);
  EXPECT_FALSE(bridgeState().launched.load());

  // The real start: a UI announcing itself 500 ms late ends a long wait at once.
  scenario(R"({"announce": {"delayMs": 500}, "steps": []})");
  startupSettings().launchWaitMs = 60000;
  const uint64_t elapsed = timed([&] { TarnCef_init(folder_.path().c_str(), "Late"); });
  EXPECT_TRUE(bridgeState().launched.load());
  EXPECT_GE(elapsed, 500u);
  EXPECT_LT(elapsed, 30000u);
}

TEST_F(BridgeStartupTest, InitTwiceAnswersTrueAndStartsNothingMore) {
  scenario(R"({"steps": []})");
  EXPECT_FALSE(TarnCef_init(folder_.path().c_str(), nullptr)) << "no SDK in the root";
  const std::string port = bridgeState().portText;
  EXPECT_EQ(plat::getEnv("TARNCEF_HOST_APP").value_or(""), "unknown_hostapp");
  rendersdk_testing::copyStandIn(folder_.path());
  EXPECT_TRUE(TarnCef_init(folder_.path().c_str(), "Other"));
  EXPECT_EQ(bridgeState().portText, port);
  EXPECT_EQ(plat::getEnv("TARNCEF_HOST_APP").value_or(""), "unknown_hostapp");
  EXPECT_EQ(processSdkLoader(), nullptr) << "the second call loads nothing";
}

TEST_F(BridgeStartupTest, ShutdownBeforeInitDoesNothing) {
  startupSettings().shutdownWaitMs = 60000;
  EXPECT_LT(timed([] { TarnCef_shutdown(); }), 30000u);
  EXPECT_FALSE(bridgeState().initialised.load());
  EXPECT_FALSE(bridgeState().shutdownConfirmed.load());
}

TEST_F(BridgeStartupTest, ShutdownWaitsForTheConfirmationAndFreesTheSdk) {
  rendersdk_testing::copyStandIn(folder_.path());
  scenario(R"({"steps": []})");
  ASSERT_TRUE(TarnCef_init(folder_.path().c_str(), "Shutdown Test"));
  ASSERT_TRUE(bridgeState().launched.load());
  ASSERT_NE(processSdkLoader(), nullptr);

  // The long wait ends with the UI's confirmation.
  EXPECT_LT(timed([] { TarnCef_shutdown(); }), 30000u);
  EXPECT_TRUE(bridgeState().shutdownConfirmed.load());
  EXPECT_EQ(processSdkLoader(), nullptr);
  EXPECT_NE(transcript().find(R"("name":"shutdown")"), std::string::npos) << transcript();
  // A second shutdown finds no library and returns at once; init still answers true.
  EXPECT_LT(timed([] { TarnCef_shutdown(); }), 30000u);
  EXPECT_TRUE(TarnCef_init(folder_.path().c_str(), "Shutdown Test"));
}

// The SDK did not start, yet the UI program was launched: shutdown still asks it to close (once),
// and it ends instead of staying up for the host's lifetime.
TEST_F(BridgeStartupTest, ShutdownAsksALaunchedUiToCloseAlsoWithoutTheSdk) {
  scenario(R"({"steps": []})");
  ASSERT_FALSE(TarnCef_init(folder_.path().c_str(), "No SDK")) << "no SDK in the root";
  ASSERT_TRUE(bridgeState().launched.load());
  ASSERT_EQ(processSdkLoader(), nullptr);

  EXPECT_LT(timed([] { TarnCef_shutdown(); }), 30000u);
  EXPECT_TRUE(bridgeState().shutdownConfirmed.load());
  // The UI program writes its end into the transcript as it exits.
  const uint64_t start = plat::tickCount();
  while (transcript().find(R"("reason":"shutdown")") == std::string::npos &&
         plat::tickCount() - start < 30000)
    plat::sleepMs(10);
  const std::string lines = transcript();
  EXPECT_NE(lines.find(R"("dir":"exit","reason":"shutdown")"), std::string::npos) << lines;

  size_t asked = 0;
  for (size_t at = lines.find(R"("name":"shutdown")"); at != std::string::npos;
       at = lines.find(R"("name":"shutdown")", at + 1))
    ++asked;
  EXPECT_EQ(asked, 1u) << lines;
  EXPECT_LT(timed([] { TarnCef_shutdown(); }), 30000u) << "a second shutdown returns";
}

TEST_F(BridgeStartupTest, AConfirmationThatNeverComesEndsAfterTheWait) {
  rendersdk_testing::copyStandIn(folder_.path());
  scenario(R"({"confirmShutdown": false, "steps": []})");
  ASSERT_TRUE(TarnCef_init(folder_.path().c_str(), "Shutdown Test"));
  startupSettings().shutdownWaitMs = 300;
  EXPECT_GE(timed([] { TarnCef_shutdown(); }), 300u);
  EXPECT_FALSE(bridgeState().shutdownConfirmed.load());
  EXPECT_EQ(processSdkLoader(), nullptr);
}

TEST(BridgeUiArgumentsTest, TheHostsArgumentsFollowOnlyInStandaloneMode) {
  const std::vector<std::string> plain = {"R/tarnkesto-win32-x64/tarnkesto.exe", "R/content"};
  std::vector<std::string> standalone = plain;
  const std::vector<std::string> host = plat::processArguments();
  ASSERT_GE(host.size(), 2u) << "ctest passes the test's name";
  standalone.insert(standalone.end(), host.begin() + 1, host.end());

  struct Case {
    const char* mode;
    const std::vector<std::string>& expected;
  } cases[] = {{"", plain}, {"0", plain}, {"1 ", plain}, {"true", plain}, {"1", standalone}};
  for (const Case& c : cases) {
    plat::setEnv("KESTO_STANDALONE_MODE", c.mode);
    EXPECT_EQ(TarnCef::uiArguments("R"), c.expected) << "mode \"" << c.mode << "\"";
  }
  plat::setEnv("KESTO_STANDALONE_MODE", "");
}

}  // namespace
