#include "plat/ConsoleCtrl.h"

#include "plat/Events.h"
#include "plat/Process.h"
#include "plat/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace {

struct Seen {
  std::atomic<unsigned> type{99};
  std::thread::id thread;
  plat::Event done;
};

// The handler owns what it records into: the console-control thread may still be finishing the
// last set() when the test ends, so the record lives until that thread lets the handler go.
TEST(PlatConsoleCtrlTest, SignalsReachTheHandlerOnItsOwnThread) {
  const auto shared = std::make_shared<Seen>();
  Seen& seen = *shared;
  plat::setConsoleCtrlHandler([shared](unsigned type) {
    shared->thread = std::this_thread::get_id();
    shared->type = type;
    shared->done.set();
    return true;
  });
  const std::pair<int, unsigned> cases[] = {{SIGINT, plat::CTRL_C_EVENT},
                                            {SIGHUP, plat::CTRL_CLOSE_EVENT},
                                            {SIGTERM, plat::CTRL_LOGOFF_EVENT}};
  for (const auto& [sig, type] : cases) {
    ASSERT_EQ(::kill(::getpid(), sig), 0);
    ASSERT_TRUE(seen.done.wait(30000)) << "signal " << sig;
    EXPECT_EQ(seen.type.load(), type);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
  }
  // Threads started after registration have the signals blocked too, so the handler still gets
  // them.
  std::thread([] { ::kill(::getpid(), SIGINT); }).join();
  ASSERT_TRUE(seen.done.wait(30000));
  EXPECT_EQ(seen.type.load(), plat::CTRL_C_EVENT);
  plat::setConsoleCtrlHandler([](unsigned) { return true; });
}

// Starts a probe with a handler that returns `result`, waits until it is ready and sends `sig`.
int probeExitAfter(const char* result, int sig, std::string* output) {
  plat::ChildProcess child;
  EXPECT_TRUE(plat::spawnProcess(
      std::vector<std::string>{PLAT_PROBE, std::string("--ctrl=") + result}, {"", true}, child));
  for (int i = 0; i < 3000 && child.output().find("ready") == std::string::npos; ++i)
    plat::waitProcess(child, 10);
  EXPECT_NE(child.output().find("ready"), std::string::npos);
  ::kill(child.pid(), sig);
  int code = -1;
  bool ended = false;
  for (int i = 0; i < 3000 && !ended; ++i) {
    ended = plat::waitProcess(child, 10, &code);
    if (!ended && child.output().find("ctrl ") != std::string::npos) {
      ended = plat::waitProcess(child, 300, &code);  // a handled event leaves the probe running
      break;
    }
  }
  if (!ended) {
    plat::terminateProcess(child.pid());
    plat::waitProcess(child, 30000, &code);
    code = -2;
  }
  *output = child.output();
  return code;
}

TEST(PlatConsoleCtrlTest, UnhandledEventsAndQuitTakeTheDefaultAction) {
  std::string out;
  EXPECT_EQ(probeExitAfter("false", SIGINT, &out), 128 + SIGINT);
  EXPECT_EQ(out, "ready\nctrl 0\n");
  EXPECT_EQ(probeExitAfter("false", SIGHUP, &out), 128 + SIGHUP);
  EXPECT_EQ(out, "ready\nctrl 2\n");
  EXPECT_EQ(probeExitAfter("true", SIGINT, &out), -2);
  EXPECT_EQ(out, "ready\nctrl 0\n");
  EXPECT_EQ(probeExitAfter("true", SIGQUIT, &out), 128 + SIGQUIT);
  EXPECT_EQ(out, "ready\n");
}

// The receiving thread may take a signal while the process ends and its static objects are
// destroyed: the handler's registration must still be there to read.
TEST(PlatConsoleCtrlTest, SignalsWhileTheProcessEndsLeaveItsExitAlone) {
  for (int run = 0; run < 5; ++run) {
    plat::ChildProcess child;
    ASSERT_TRUE(plat::spawnProcess(std::vector<std::string>{PLAT_PROBE, "--hup-while-exiting"},
                                   {"", true}, child));
    int code = -1;
    if (!plat::waitProcess(child, 30000, &code)) {
      plat::terminateProcess(child.pid());
      plat::waitProcess(child, 30000, &code);
      FAIL() << "run " << run << ": the probe never ended: " << child.output();
    }
    EXPECT_EQ(code, 0) << "run " << run << ": " << child.output();
    EXPECT_EQ(child.output(), "exiting\n") << "run " << run;
  }
}

}  // namespace
