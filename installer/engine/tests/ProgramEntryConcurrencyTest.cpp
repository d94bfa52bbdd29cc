// CTRL-C during a run: the console control handler runs on its own thread, and the cancel request
// reaches the engine's requestCancel on the thread that runs the engine and the front end.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

#include "engine/testing/EntryFixture.h"
#include "engine/ActivePointers.h"
#include "engine/CancelRequest.h"
#include "engine/ConsoleCtrlHandler.h"
#include "plat/ConsoleCtrl.h"

namespace {

TEST(EngineProgramEntryConcurrency, CtrlCDuringARunReachesRequestCancelOnTheEngineThread) {
  EntryFixture f;
  std::thread::id engineThread;
  std::vector<std::thread::id> cancelThreads;
  f.services.onFrontEnd = [&](RecordingUI& ui) {
    ui.cancelAnswer = 1;
    ui.onRun = [&] {
      engineThread = std::this_thread::get_id();
      auto* engine = static_cast<FakeOsInstaller*>(activeEngine.load());
      ::kill(::getpid(), SIGINT);
      // The front end's loop takes the request up while it waits.
      for (int i = 0; i < 3000 && engine->cancelThreads.empty(); ++i) {
        handleCancelRequest();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      cancelThreads = engine->cancelThreads;
      // The user confirmed: the run ends cancelled.
      if (!cancelThreads.empty()) engine->aborted = 1;
      return 1;
    };
  };
  // A cancelled run fails.
  EXPECT_NE(f.run({"-bin=" + f.installProduct(), "-gui=0"}), 0);
  ASSERT_EQ(cancelThreads.size(), 1u);
  EXPECT_EQ(cancelThreads[0], engineThread);

  // After the run a late CTRL-C reaches nothing: neither the engine nor the front end exists.
  EXPECT_EQ(activeEngine.load(), nullptr);
  EXPECT_EQ(activeFrontEnd.load(), nullptr);
  // The handler is called as the console-control thread would call it, so that no wait is needed.
  consoleCtrlHandler(plat::CTRL_C_EVENT);
  EXPECT_FALSE(cancelRequestPending());
}

}  // namespace
