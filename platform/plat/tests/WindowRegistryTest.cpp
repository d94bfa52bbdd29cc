// The window registry: z-order moves by SetWindowPos, the top-level and child relations, owners,
// titles, and the events each change reports to a hook on the calling thread.
#include "plat/MessageQueue.h"
#include "plat/Process.h"
#include "plat/Threads.h"
#include "plat/WindowRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace plat;

// Windows made by one test, destroyed at its end so that later tests in the process start clean.
class Desk {
 public:
  ~Desk() {
    for (auto& [name, window] : windows_) destroyWindow(window);
  }
  HWND make(const std::string& name, WindowSpec spec = {}) {
    spec.title = name;
    HWND window = createWindow(spec);
    EXPECT_NE(window, nullptr) << name;
    windows_[name] = window;
    names_[window] = name;
    return window;
  }
  HWND operator[](const std::string& name) { return windows_.at(name); }
  // This test's top-level windows top first, "*" after the name of a topmost one.
  std::string order() {
    std::string out;
    for (HWND at = getTopWindow(nullptr); at; at = getWindow(at, GW_HWNDNEXT)) {
      auto it = names_.find(at);
      if (it == names_.end()) continue;
      if (!out.empty()) out += " ";
      out += it->second + ((getWindowLongPtrA(at, GWL_EXSTYLE) & WS_EX_TOPMOST) ? "*" : "");
    }
    return out;
  }

 private:
  std::map<std::string, HWND> windows_;
  std::map<HWND, std::string> names_;
};

struct MoveCase {
  const char* name;
  const char* window;
  const char* insertAfter;  // a window's name, or TOP, BOTTOM, TOPMOST, NOTOPMOST
  const char* expected;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

// Start: T1* T2* A B C (T1, T2 topmost).
const MoveCase kMoves[] = {
    {"TopmostGoesToTheVeryTop", "C", "TOPMOST", "C* T1* T2* A B"},
    {"NotTopmostGoesToTheTopOfTheOthers", "T1", "NOTOPMOST", "T2* T1 A B C"},
    {"TopStaysInItsGroup", "T2", "TOP", "T2* T1* A B C"},
    {"TopOfTheOthers", "C", "TOP", "T1* T2* C A B"},
    {"BottomLosesTopmost", "T1", "BOTTOM", "T2* A B C T1"},
    {"BelowAnOrdinaryWindowLosesTopmost", "T1", "B", "T2* A B T1 C"},
    {"BelowTheLastTopmostIsNotTopmost", "T1", "T2", "T2* T1 A B C"},
    {"BetweenTopmostWindowsIsTopmost", "C", "T1", "T1* C* T2* A B"},
    {"BelowItselfStaysButLosesTopmostAtTheBorder", "T2", "T2", "T1* T2 A B C"},
    {"BelowItselfInsideItsGroupKeepsIt", "T1", "T1", "T1* T2* A B C"},
    {"OrdinaryMove", "A", "C", "T1* T2* B C A"},
};

class PlatWindowMoveTest : public ::testing::TestWithParam<MoveCase> {};

HWND place(Desk& desk, const std::string& name) {
  if (name == "TOP") return HWND_TOP;
  if (name == "BOTTOM") return HWND_BOTTOM;
  if (name == "TOPMOST") return HWND_TOPMOST;
  if (name == "NOTOPMOST") return HWND_NOTOPMOST;
  return desk[name];
}

TEST_P(PlatWindowMoveTest, SetWindowPosPlacesTheWindow) {
  const MoveCase& c = GetParam();
  Desk desk;
  // Each new window goes to the top of its group.
  for (const char* name : {"C", "B", "A"}) desk.make(name);
  WindowSpec topmost;
  topmost.topmost = true;
  desk.make("T2", topmost);
  desk.make("T1", topmost);
  ASSERT_EQ(desk.order(), "T1* T2* A B C");
  EXPECT_TRUE(setWindowPos(desk[c.window], place(desk, c.insertAfter), 0, 0, 0, 0,
                           SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(desk.order(), c.expected);
  EXPECT_EQ(getForegroundWindow() == desk[c.window], false) << "SWP_NOACTIVATE";
}

INSTANTIATE_TEST_SUITE_P(Moves, PlatWindowMoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlatWindowRegistryTest, WindowsAndTheirRelations) {
  Desk desk;
  WindowSpec other;
  other.processId = 424242;
  other.threadId = 77;
  HWND top = desk.make("Top", other);
  WindowSpec child;
  child.parent = top;
  HWND inner = desk.make("Inner", child);
  child.parent = inner;
  HWND innermost = desk.make("Innermost", child);

  int pid = 0;
  EXPECT_EQ(getWindowThreadProcessId(top, &pid), 77);
  EXPECT_EQ(pid, 424242);
  EXPECT_EQ(getWindowThreadProcessId(inner, &pid), currentThreadId());
  EXPECT_EQ(pid, currentProcessId());
  EXPECT_EQ(getAncestor(innermost, GA_ROOT), top);
  EXPECT_EQ(getAncestor(innermost, GA_PARENT), inner);
  EXPECT_EQ(getAncestor(top, GA_ROOT), top);
  // Children are not in the z-order.
  EXPECT_EQ(desk.order(), "Top");
  EXPECT_EQ(getWindow(inner, GW_HWNDNEXT), nullptr);

  // Titles: read into a short buffer, found by exact text.
  char title[4];
  EXPECT_EQ(getWindowTextA(innermost, title, sizeof title), 3);
  EXPECT_STREQ(title, "Inn");
  EXPECT_EQ(findWindowA(nullptr, "Top"), top);
  EXPECT_EQ(findWindowA(nullptr, "Inner"), nullptr) << "child windows are not searched";

  // Owners.
  HWND owned = desk.make("Owned");
  EXPECT_EQ(setWindowLongPtrA(owned, GWLP_HWNDPARENT, int64_t(windowValue(top))), 0);
  EXPECT_EQ(setWindowLongPtrA(owned, GWLP_HWNDPARENT, 0), int64_t(windowValue(top)));

  // Explicit handles: taken ones and the special values are refused.
  WindowSpec fixed;
  fixed.handle = 0x00010010;
  HWND mirrored = desk.make("Mirrored", fixed);
  EXPECT_EQ(windowValue(mirrored), 0x00010010u);
  EXPECT_EQ(createWindow(fixed), nullptr);
  fixed.handle = uint64_t(-1);
  EXPECT_EQ(createWindow(fixed), nullptr);

  // Destroying a window takes its children with it.
  EXPECT_TRUE(destroyWindow(inner));
  EXPECT_FALSE(isWindow(innermost));
  EXPECT_FALSE(isWindow(inner));
  EXPECT_TRUE(isWindow(top));
  EXPECT_FALSE(destroyWindow(inner));
}

// Every event a hook of this thread saw, in order, once the thread pumped.
struct EventLog {
  std::vector<std::pair<uint32_t, HWND>> seen;
  HWINEVENTHOOK hook = nullptr;
  explicit EventLog(uint32_t first = EVENT_MIN, uint32_t last = EVENT_MAX) {
    hook = setWinEventHook(
        first, last, nullptr,
        [this](HWINEVENTHOOK, uint32_t event, HWND window, int32_t, int32_t, int, uint32_t) {
          seen.emplace_back(event, window);
        },
        0, 0, WINEVENT_OUTOFCONTEXT);
  }
  ~EventLog() { unhookWinEvent(hook); }
  std::vector<std::pair<uint32_t, HWND>> pumped() {
    while (peekAndDispatchMessage()) {
    }
    return std::exchange(seen, {});
  }
};

using Events = std::vector<std::pair<uint32_t, HWND>>;

TEST(PlatWindowRegistryTest, ChangesReportTheirEventsWhenTheHookThreadPumps) {
  Desk desk;
  HWND host = desk.make("Host");
  HWND other = desk.make("Other");
  EventLog log;

  EXPECT_TRUE(setForegroundWindow(host));
  EXPECT_TRUE(log.seen.empty()) << "nothing runs before the thread pumps";
  EXPECT_EQ(log.pumped(), (Events{{EVENT_SYSTEM_FOREGROUND, host}}));
  EXPECT_EQ(getForegroundWindow(), host);
  EXPECT_EQ(desk.order(), "Host Other");

  EXPECT_FALSE(enableWindow(host, false));
  EXPECT_TRUE(enableWindow(host, false)) << "was disabled; no second event";
  EXPECT_TRUE(enableWindow(host, true));
  EXPECT_EQ(log.pumped(),
            (Events{{EVENT_OBJECT_STATECHANGE, host}, {EVENT_OBJECT_STATECHANGE, host}}));

  showWindow(host, SW_MINIMIZE);
  EXPECT_TRUE(isIconic(host));
  showWindow(host, SW_RESTORE);
  showWindow(other, SW_HIDE);
  EXPECT_FALSE(isWindowVisible(other));
  showWindow(other, SW_SHOWNORMAL);
  EXPECT_EQ(log.pumped(), (Events{{EVENT_SYSTEM_MINIMIZESTART, host},
                                  {EVENT_SYSTEM_MINIMIZEEND, host},
                                  {EVENT_OBJECT_HIDE, other},
                                  {EVENT_OBJECT_SHOW, other}}));

  // Moving without SWP_NOACTIVATE activates; with it, nothing is reported.
  setWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(log.pumped().empty());
  setWindowPos(host, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(log.pumped(), (Events{{EVENT_SYSTEM_FOREGROUND, host}}));

  setParent(other, host);
  notifyWinEvent(EVENT_SYSTEM_MENUSTART, host, 0, 0);
  EXPECT_EQ(log.pumped(),
            (Events{{EVENT_OBJECT_PARENTCHANGE, other}, {EVENT_SYSTEM_MENUSTART, host}}));
}

TEST(PlatWindowRegistryTest, HooksSeeOnlyTheirRangeAndNothingAfterUnhooking) {
  Desk desk;
  HWND host = desk.make("Host");
  EventLog menus(EVENT_SYSTEM_MENUSTART, EVENT_SYSTEM_MENUEND);
  auto* all = new EventLog;
  notifyWinEvent(EVENT_SYSTEM_MENUSTART, host, 0, 0);
  setForegroundWindow(host);
  notifyWinEvent(EVENT_SYSTEM_MENUEND, host, 0, 0);
  // Unhooked with two events still queued for it: they are dropped.
  auto allSeen = &all->seen;
  unhookWinEvent(all->hook);
  all->hook = nullptr;
  EXPECT_EQ(menus.pumped(), (Events{{EVENT_SYSTEM_MENUSTART, host}, {EVENT_SYSTEM_MENUEND, host}}));
  EXPECT_TRUE(allSeen->empty());
  delete all;
  EXPECT_FALSE(unhookWinEvent(nullptr));
}

}  // namespace
