// The keeper's windows are registered on the poll thread (the request parentBrowserWindow) while
// its hook reports run on the host's thread.
#include "bridge/FloatingWindowKeeper.h"
#include "plat/MessageQueue.h"
#include "plat/WindowRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace plat;

TEST(BridgeFloatingWindowKeeperConcurrencyTest, RegistrationsWhileTheHostThreadRestacks) {
  constexpr int kWindows = 200;
  WindowSpec spec;
  spec.title = "Host";
  HWND host = createWindow(spec);
  spec.title = "Other";
  spec.processId = 909090;
  HWND other = createWindow(spec);
  TarnCef::FloatingWindowKeeper keeper;
  keeper.setHostWindow(host);

  std::vector<HWND> ui;
  spec.processId = 808080;
  for (int i = 0; i < kWindows; ++i) {
    spec.title = "ui" + std::to_string(i);
    ui.push_back(createWindow(spec));
  }
  std::atomic<bool> done{false};
  std::thread poll([&] {
    for (HWND window : ui) keeper.addWindow(window);
    done.store(true);
  });
  for (int turn = 0; !done.load() || turn < 10; ++turn) {
    setForegroundWindow(turn % 2 ? host : other);
    while (peekAndDispatchMessage()) {
    }
  }
  poll.join();
  setForegroundWindow(other);
  while (peekAndDispatchMessage()) {
  }
  // Another program in front: every registered window stands between it and the host.
  EXPECT_EQ(keeper.collectInZOrder(false).size(), size_t(kWindows));
  EXPECT_EQ(getTopWindow(nullptr), other);
  for (HWND window : ui) {
    EXPECT_EQ(getWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    destroyWindow(window);
  }
  destroyWindow(host);
  destroyWindow(other);
}

}  // namespace
