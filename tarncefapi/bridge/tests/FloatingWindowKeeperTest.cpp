// The floating-window keeper on the window registry: a host window of this process, the UI
// program's windows (another process), a frame buffer of this process and another program's
// window. The registry reports the changes to the keeper's hook, which runs when this thread
// pumps.
#include "bridge/FloatingWindowKeeper.h"
#include "plat/MessageQueue.h"
#include "plat/WindowRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace plat;
using TarnCef::FloatingWindowKeeper;

constexpr int kUiProcess = 515151;
constexpr int kOtherProcess = 626262;

class BridgeFloatingWindowKeeperTest : public ::testing::Test {
 protected:
  BridgeFloatingWindowKeeperTest() {
    make("Other", kOtherProcess);
    make("Host", 0);
    make("Editor", kUiProcess);
    make("Tarn frame buffer", 0);
    keeper_.setHostWindow(windows_["Host"]);
    setForegroundWindow(windows_["Host"]);
    pump();
  }
  ~BridgeFloatingWindowKeeperTest() override {
    for (auto& [name, window] : windows_) destroyWindow(window);
  }

  HWND make(const std::string& name, int process, HWND parent = nullptr) {
    WindowSpec spec;
    spec.title = name;
    spec.processId = process;
    spec.parent = parent;
    HWND window = createWindow(spec);
    windows_[name] = window;
    names_[window] = name;
    return window;
  }
  HWND operator[](const std::string& name) { return windows_.at(name); }

  // Lets the hook see what happened so far.
  void pump() {
    while (peekAndDispatchMessage()) {
    }
  }

  void registerUi() {
    keeper_.addWindow(windows_["Editor"]);
    keeper_.addWindow(windows_["Tarn frame buffer"]);
  }

  // The test's top-level windows top first, "*" after a topmost one, "(hidden)" after a hidden one.
  std::string order() {
    std::string out;
    for (HWND at = getTopWindow(nullptr); at; at = getWindow(at, GW_HWNDNEXT)) {
      auto it = names_.find(at);
      if (it == names_.end()) continue;
      if (!out.empty()) out += ", ";
      out += it->second;
      if (getWindowLongPtrA(at, GWL_EXSTYLE) & WS_EX_TOPMOST) out += "*";
      if (!isWindowVisible(at)) out += "(hidden)";
    }
    return out;
  }

  FloatingWindowKeeper keeper_;
  std::map<std::string, HWND> windows_;
  std::map<HWND, std::string> names_;
};

TEST_F(BridgeFloatingWindowKeeperTest,
       RegisteredWindowsFloatWhileTheHostIsInFrontAndDropBelowOthers) {
  registerUi();
  EXPECT_EQ(order(), "Tarn frame buffer*, Editor*, Host, Other");

  // Another program in front: just above the host, below that program.
  setForegroundWindow((*this)["Other"]);
  pump();
  EXPECT_EQ(order(), "Other, Tarn frame buffer, Editor, Host");

  // The host in front again, or one of the UI's windows: topmost, in the same order.
  setForegroundWindow((*this)["Host"]);
  pump();
  EXPECT_EQ(order(), "Tarn frame buffer*, Editor*, Host, Other");
  setForegroundWindow((*this)["Other"]);
  pump();
  setForegroundWindow((*this)["Editor"]);
  pump();
  EXPECT_EQ(order(), "Editor*, Tarn frame buffer*, Other, Host");
}

TEST_F(BridgeFloatingWindowKeeperTest, AModalHostIsNeverTopmost) {
  registerUi();
  enableWindow((*this)["Host"], false);  // a modal dialog opened
  pump();
  EXPECT_EQ(order(), "Tarn frame buffer, Editor, Host, Other");
  setForegroundWindow((*this)["Host"]);
  pump();
  EXPECT_EQ(order(), "Tarn frame buffer, Editor, Host, Other");
  enableWindow((*this)["Host"], true);
  pump();
  EXPECT_EQ(order(), "Tarn frame buffer*, Editor*, Host, Other");
}

TEST_F(BridgeFloatingWindowKeeperTest, MinimiseAndRestoreShowExactlyWhatTheKeeperHid) {
  registerUi();
  showWindow((*this)["Tarn frame buffer"], SW_HIDE);  // the user closed it
  showWindow((*this)["Host"], SW_MINIMIZE);
  pump();
  EXPECT_FALSE(isWindowVisible((*this)["Editor"]));
  EXPECT_FALSE(isWindowVisible((*this)["Tarn frame buffer"]));

  showWindow((*this)["Host"], SW_RESTORE);
  pump();
  EXPECT_TRUE(isWindowVisible((*this)["Editor"]));
  EXPECT_FALSE(isWindowVisible((*this)["Tarn frame buffer"])) << "not hidden by the keeper";

  // A minimised registered window is not hidden, so it stays minimised and shown.
  showWindow((*this)["Editor"], SW_MINIMIZE);
  showWindow((*this)["Host"], SW_MINIMIZE);
  pump();
  EXPECT_TRUE(isWindowVisible((*this)["Editor"]));
  EXPECT_TRUE(isIconic((*this)["Editor"]));
}

TEST_F(BridgeFloatingWindowKeeperTest, MenusOfTheHostDemoteAndMenusOfOthersChangeNothing) {
  registerUi();
  // The other program in front opens a menu; the windows were just made topmost, and the menu of
  // another process leaves them so.
  setForegroundWindow((*this)["Other"]);
  pump();
  keeper_.restack(true);
  const std::string before = order();
  notifyWinEvent(EVENT_SYSTEM_MENUSTART, (*this)["Other"], 0, 0);
  pump();
  EXPECT_EQ(order(), before);
  EXPECT_FALSE(keeper_.menuOpen());

  // A menu of the host, which is in front: demoted until it ends.
  setForegroundWindow((*this)["Host"]);
  pump();
  ASSERT_EQ(order(), "Tarn frame buffer*, Editor*, Host, Other");
  notifyWinEvent(EVENT_SYSTEM_MENUSTART, (*this)["Host"], 0, 0);
  pump();
  EXPECT_TRUE(keeper_.menuOpen());
  EXPECT_EQ(order(), "Tarn frame buffer, Editor, Host, Other");
  notifyWinEvent(EVENT_SYSTEM_CAPTURESTART, (*this)["Host"], 0, 0);
  pump();
  EXPECT_EQ(order(), "Tarn frame buffer, Editor, Host, Other") << "still in the menu";
  notifyWinEvent(EVENT_SYSTEM_MENUEND, (*this)["Host"], 0, 0);
  pump();
  EXPECT_EQ(order(), "Tarn frame buffer*, Editor*, Host, Other");
}

TEST_F(BridgeFloatingWindowKeeperTest, HostAndRegistrationRules) {
  // The host given as a child window is its top-level window; the parent's process joins.
  HWND inner = make("Inner", 0, (*this)["Host"]);
  FloatingWindowKeeper keeper;
  keeper.setHostWindow(inner);
  EXPECT_EQ(keeper.hostWindow(), (*this)["Host"]);

  // Not a window: refused.
  EXPECT_EQ(keeper.addWindow(windowFromValue(0x7ffffff0)), 0);
  EXPECT_TRUE(keeper.collectInZOrder(false).empty());

  // A frame buffer becomes the owner of the history settings window; the result is the previous
  // owner.
  HWND history = make("Render history settings", 0);
  setWindowLongPtrA(history, GWLP_HWNDPARENT, int64_t(windowValue((*this)["Other"])));
  EXPECT_EQ(keeper.addWindow((*this)["Tarn frame buffer"]), int64_t(windowValue((*this)["Other"])));
  EXPECT_EQ(getWindowLongPtrA(history, GWLP_HWNDPARENT),
            int64_t(windowValue((*this)["Tarn frame buffer"])));
  EXPECT_EQ(keeper.addWindow((*this)["Editor"]), 0);
  EXPECT_EQ(keeper.processIds().count(kUiProcess), 1u);

  // Registered twice: one record.
  keeper.addWindow((*this)["Editor"]);
  EXPECT_EQ(keeper.collectInZOrder(false).size(), 2u);
}

TEST_F(BridgeFloatingWindowKeeperTest, WithoutAHostWindowNothingBecomesTopmost) {
  keeper_.setHostWindow(nullptr);  // the host gave none
  registerUi();
  setWindowPos((*this)["Editor"], HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
  for (const char* front : {"Editor", "Host", "Tarn frame buffer"}) {
    setForegroundWindow((*this)[front]);
    pump();
    EXPECT_EQ(getWindowLongPtrA((*this)["Editor"], GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << front;
  }
}

TEST_F(BridgeFloatingWindowKeeperTest, AHostThatGetsANewParentIsFollowed) {
  registerUi();
  HWND frame = make("Frame", 0);
  setParent((*this)["Host"], frame);
  pump();
  EXPECT_EQ(keeper_.hostWindow(), frame);
}

}  // namespace
