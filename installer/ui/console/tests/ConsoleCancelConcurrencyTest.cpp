// CTRL-C while a console question waits for input: the console control thread only posts the
// request; the question's read wakes up and takes it up on the front end's thread, where the run
// state decides. Also an abort from another thread releases a waiting read.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ConsoleFixture.h"
#include "engine/ActivePointers.h"
#include "engine/CancelRequest.h"
#include "ui/console/User.h"

namespace {

// A latch the test thread waits on, with a time-out that only ends a hung test.
class Latch {
 public:
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// The console front end that opens a latch when it has answered a cancel request.
class ObservedConsole : public ConsoleUI {
 public:
  ObservedConsole() : ConsoleUI(0, 0, 0) {}
  Latch answered;
  int confirmCancel() override {
    const int result = ConsoleUI::confirmCancel();
    answered.open();
    return result;
  }
};

const std::string kFolderDialog = ScriptedEngine::script(
    "<Folder><Field Type=\"Directory\" Label=\"Install into\">DIR</Field>"
    "<Field Type=\"EditBox\" Label=\"Name\">NAME</Field></Folder>",
    "<Value Name=\"DIR\" DataType=\"value\">C:\\Tarn</Value>"
    "<Value Name=\"NAME\" DataType=\"value\">n</Value>");

// Makes the engine and the console the active ones, as the program entry does for a run.
struct ActiveRun {
  ActiveRun(Installer* engine, InstallerUI* ui) {
    dropCancelRequest();
    activeEngine = engine;
    activeFrontEnd = ui;
  }
  ~ActiveRun() {
    activeFrontEnd = nullptr;
    activeEngine = nullptr;
    dropCancelRequest();
  }
};

TEST(ConsoleCancel, CtrlCWhileAQuestionWaitsAbortsOnTheFrontEndsThread) {
  ConsoleFixture f;
  f.load(kFolderDialog);
  f.io = std::make_unique<ScopedConsoleIo>("", ScopedConsoleIo::Input::kStaysOpen);
  ObservedConsole console;
  console.setEngine(&f.engine);
  bool automated = false;
  ASSERT_EQ(console.createInputProvider("", &automated), 0);
  ActiveRun active(&f.engine, &console);

  std::thread controlThread([] { postCancelRequest(); });
  EXPECT_EQ(console.askDialogFields(0), 0);
  controlThread.join();

  EXPECT_TRUE(f.engine.isAborted());
  ASSERT_EQ(f.engine.cancelThreads.size(), 1u);
  EXPECT_EQ(f.engine.cancelThreads[0], std::this_thread::get_id());
  // The aborted question stored the default; the next question was not asked.
  EXPECT_EQ(f.variable("DIR"), "C:\\Tarn");
  EXPECT_EQ(f.io->output(), "Install into [C:\\Tarn]:\n[CTRL-C] Aborting installation...\n");
}

TEST(ConsoleCancel, CtrlCWhileInstallingIsRefusedAndTheQuestionGoesOn) {
  ConsoleFixture f;
  f.load(kFolderDialog);
  f.io = std::make_unique<ScopedConsoleIo>("", ScopedConsoleIo::Input::kStaysOpen);
  ObservedConsole console;
  console.setEngine(&f.engine);
  bool automated = false;
  ASSERT_EQ(console.createInputProvider("", &automated), 0);
  ActiveRun active(&f.engine, &console);
  f.engine.setRunState(1);

  std::thread controlThread([&] {
    postCancelRequest();
    // The answers come only after the refusal, so that the request meets a waiting question.
    if (console.answered.wait()) f.io->feed("D:/Here\nname\n");
  });
  EXPECT_EQ(console.askDialogFields(0), 0);
  controlThread.join();

  EXPECT_FALSE(f.engine.isAborted());
  EXPECT_EQ(f.variable("DIR"), "D:\\Here");
  EXPECT_EQ(f.variable("NAME"), "name");
  EXPECT_EQ(f.io->output(),
            "Install into [C:\\Tarn]:\n[CTRL-C] The installation of Tarn is running and cannot be "
            "stopped now: it will run to its end. To remove Tarn afterwards, uninstall it from the "
            "list of installed programs.\nName [n]:");
}

// The session ends (log-off, shut-down) while a question waits and a step is said to run: nobody
// is left to answer, so the question returns and the run ends as a confirmed cancel, without the
// refusal a CTRL-C gets in that state.
TEST(ConsoleCancel, TheSessionsEndWhileAQuestionWaitsEndsTheRunInAnyState) {
  ConsoleFixture f;
  f.load(kFolderDialog);
  f.io = std::make_unique<ScopedConsoleIo>("", ScopedConsoleIo::Input::kStaysOpen);
  ObservedConsole console;
  console.setEngine(&f.engine);
  bool automated = false;
  ASSERT_EQ(console.createInputProvider("", &automated), 0);
  ActiveRun active(&f.engine, &console);
  f.engine.setRunState(1);

  std::thread controlThread([] { postTerminationRequest(); });
  EXPECT_EQ(console.askDialogFields(0), 0);
  controlThread.join();

  EXPECT_TRUE(f.engine.isAborted());
  EXPECT_TRUE(f.engine.cancelThreads.empty()) << "no request that asks the front end again";
  EXPECT_EQ(f.variable("DIR"), "C:\\Tarn");
  EXPECT_EQ(f.io->output(),
            "Install into [C:\\Tarn]:\nThe session is ending. Aborting installation...\n");
}

TEST(ConsoleCancel, AnAbortFromAnotherThreadReleasesAWaitingRead) {
  ScopedConsoleIo io("", ScopedConsoleIo::Input::kStaysOpen);
  User user(false);
  std::thread other([&user] { user.abort(); });
  char answer[16];
  EXPECT_EQ(user.askString("Q", answer, sizeof answer, "", "", true), 0);
  other.join();
  EXPECT_TRUE(user.aborted());
  EXPECT_FALSE(user.inputEnded());
}

}  // namespace
