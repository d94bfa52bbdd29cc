/*
 * Keeps an in-process model of a desktop: a table of windows, the z-order of the top-level ones,
 * the foreground window and the installed event hooks, behind one mutex. Queries and hook
 * bookkeeping go through read, which holds the lock while a lambda runs; operations on windows go
 * through change, which collects their events under the lock and hands them to deliver once it is
 * released. deliver matches them against a snapshot of the hooks and posts a task to the thread of
 * each hook that fits, instead of calling the procedure itself.
 */
#include "plat/WindowRegistry.h"

#include "plat/Errors.h"
#include "plat/MessageQueue.h"
#include "plat/Process.h"
#include "plat/Threads.h"
#include "plat/Time.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

namespace {

// Links to other windows are handle values, not pointers, with 0 for none. The parent decides the
// tree and whether the window has a place in the z-order; the owner is a mere reference that is
// reset when the owner is destroyed.
struct Window {
  uint64_t handle = 0;
  int processId = 0;
  int threadId = 0;
  uint64_t parent = 0;
  uint64_t owner = 0;
  std::string title;
  bool visible = true;
  bool enabled = true;
  bool iconic = false;
  bool topmost = false;
};

// One installed hook. Process and thread 0 match any source. The procedure and the live flag are
// shared with tasks already posted, so both outlast the removal of the hook from the list.
struct Hook {
  uint64_t id = 0;
  uint32_t eventMin = 0;
  uint32_t eventMax = 0;
  int processId = 0;
  int threadId = 0;
  int deliveryThread = 0;
  std::shared_ptr<const WINEVENTPROC> procedure;
  std::shared_ptr<std::atomic<bool>> live;
};

// One event waiting to be posted to the hooks' threads once the lock is left.
struct PendingEvent {
  uint32_t event;
  uint64_t window;
  int32_t idObject;
  int32_t idChild;
  int processId;
  int threadId;
};

constexpr uint64_t kFirstHandle = 0x00020000;
constexpr uint64_t kHandleStep = 4;

// Every window without a parent stands in zOrder exactly once and child windows never do; each
// handle in zOrder is also a key of windows. Code that changes a parent, a topmost flag or the
// table must keep both in step. The members take no lock themselves; the caller holds the mutex.
class Desktop {
 public:
  std::mutex mutex;
  std::map<uint64_t, Window> windows;
  std::list<uint64_t> zOrder;  // top-level windows, top first; topmost ones before the others
  uint64_t foreground = 0;
  uint64_t nextHandle = kFirstHandle;
  std::vector<Hook> hooks;
  uint64_t nextHookId = 1;

  Window* find(HWND handle) {
    auto it = windows.find(windowValue(handle));
    return it == windows.end() ? nullptr : &it->second;
  }
  Window* findValue(uint64_t value) {
    auto it = windows.find(value);
    return it == windows.end() ? nullptr : &it->second;
  }
  bool topLevel(const Window& w) const { return w.parent == 0; }

  void unlink(uint64_t handle) { zOrder.remove(handle); }

  // The first place of the group: topmost windows start at the top, the others after the last
  // topmost window.
  std::list<uint64_t>::iterator groupStart(bool topmost) {
    if (topmost) return zOrder.begin();
    auto it = zOrder.begin();
    while (it != zOrder.end() && windows[*it].topmost) ++it;
    return it;
  }

  // Unlinking first keeps the window from being listed twice and from being counted while the
  // group border is sought. With A topmost above B and C, clearing A's flag and calling this
  // leaves B, C, finds B as the start and gives A, B, C again.
  void toTopOfGroup(Window& w) {
    unlink(w.handle);
    zOrder.insert(groupStart(w.topmost), w.handle);
  }

  void event(std::vector<PendingEvent>& out, uint32_t event, const Window& w) {
    out.push_back({event, w.handle, OBJID_WINDOW, CHILDID_SELF, w.processId, w.threadId});
  }

  // Climbs the parent links to the window that has none; an unknown handle gives 0.
  uint64_t rootOf(uint64_t handle) {
    Window* w = findValue(handle);
    while (w && w->parent != 0) {
      Window* up = findValue(w->parent);
      if (!up) break;
      w = up;
    }
    return w ? w->handle : 0;
  }

  // The window itself becomes the foreground one, even a child, but it is its top-level root that
  // is raised, since only roots have a place in the z-order. A root that is not topmost stays
  // below the topmost windows.
  void makeForeground(Window& w, std::vector<PendingEvent>& events) {
    foreground = w.handle;
    if (Window* root = findValue(rootOf(w.handle))) toTopOfGroup(*root);
    event(events, EVENT_SYSTEM_FOREGROUND, w);
  }
};

Desktop& desktop() {
  // Never deleted, so code that still runs while the process shuts down finds the mutex and the
  // tables alive.
  static Desktop* instance = new Desktop;
  return *instance;
}

bool fail(unsigned error) {
  setLastError(error);
  return false;
}

// These are the Win32 placement values (top, bottom, topmost, not topmost), and 0 also stands for
// no window here. A window with such a handle could not be named as the one to insert after.
bool isSpecial(uint64_t value) {
  return value <= 1 || value == uint64_t(-1) || value == uint64_t(-2);
}

// Posts the events to the threads of the hooks that want them. Called without the lock.
void deliver(const std::vector<PendingEvent>& events) {
  if (events.empty()) return;
  std::vector<Hook> hooks;
  {
    Desktop& d = desktop();
    std::lock_guard<std::mutex> guard(d.mutex);
    // The copy lets the posting run without the lock. A hook removed after this point may still be
    // posted to; its live flag then stops the call.
    hooks = d.hooks;
  }
  // One time for the whole batch, cut to 32 bits, so it wraps to 0 after about 49.7 days.
  const uint32_t now = static_cast<uint32_t>(tickCount());
  for (const PendingEvent& e : events) {
    for (const Hook& hook : hooks) {
      if (e.event < hook.eventMin || e.event > hook.eventMax) continue;
      if (hook.processId != 0 && hook.processId != e.processId) continue;
      if (hook.threadId != 0 && hook.threadId != e.threadId) continue;
      auto procedure = hook.procedure;
      auto live = hook.live;
      HWINEVENTHOOK handle = reinterpret_cast<HWINEVENTHOOK>(uintptr_t(hook.id));
      // The task captures by value, so it holds its own copy of the event and shares in the
      // procedure and the flag; the vectors here may be gone when it runs.
      postThreadTask(hook.deliveryThread, [=] {
        if (live->load(std::memory_order_acquire)) {
          (*procedure)(handle, e.event, windowFromValue(e.window), e.idObject, e.idChild,
                       e.threadId, now);
        }
      });
    }
  }
}

// Runs a change under the lock and delivers the events it reported after the lock is left.
template <typename Change>
auto change(Change&& body) {
  std::vector<PendingEvent> events;
  Desktop& d = desktop();
  std::unique_lock<std::mutex> guard(d.mutex);
  auto result = body(d, events);
  // deliver locks the same mutex, which is not recursive, so calling it before this unlock would
  // deadlock. After a failed change the list is empty and deliver returns at once.
  guard.unlock();
  deliver(events);
  return result;
}

// Takes the same exclusive lock as change but has no event list, so it also suits bodies that
// alter the hooks.
template <typename Read>
auto read(Read&& body) {
  Desktop& d = desktop();
  std::lock_guard<std::mutex> guard(d.mutex);
  return body(d);
}

}  // namespace

HWND createWindow(const WindowSpec& spec) {
  return change([&](Desktop& d, std::vector<PendingEvent>&) -> HWND {
    uint64_t handle = spec.handle;
    // Generated handles count up in steps of 4 and skip those that callers chose: after 0x20000,
    // with 0x20004 taken, comes 0x20008. The counter never goes back, so it does not hand out a
    // destroyed window's number again.
    if (handle == 0) {
      while (d.windows.count(d.nextHandle)) d.nextHandle += kHandleStep;
      handle = d.nextHandle;
      d.nextHandle += kHandleStep;
    } else if (isSpecial(handle) || d.windows.count(handle)) {
      fail(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (spec.parent && !d.find(spec.parent)) {
      fail(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    Window w;
    w.handle = handle;
    w.processId = spec.processId != 0 ? spec.processId : currentProcessId();
    w.threadId = spec.threadId != 0 ? spec.threadId : currentThreadId();
    w.parent = windowValue(spec.parent);
    w.title = spec.title;
    w.visible = spec.visible;
    w.enabled = spec.enabled;
    // A child has no place in the z-order, so the flag is dropped for it.
    w.topmost = spec.topmost && spec.parent == nullptr;
    Window& stored = d.windows[handle] = w;
    if (d.topLevel(stored)) d.zOrder.insert(d.groupStart(stored.topmost), handle);
    return windowFromValue(handle);
  });
}

bool destroyWindow(HWND window) {
  return change([&](Desktop& d, std::vector<PendingEvent>&) {
    if (!d.find(window)) return fail(ERROR_INVALID_WINDOW_HANDLE);
    // The window and every window below it in the parent tree.
    std::vector<uint64_t> doomed{windowValue(window)};
    // The list grows while it is walked, so it is indexed; iterators or references into it could
    // dangle after push_back. With C below B below A, destroying A adds B in the first round and C
    // in the second. A window has one parent, so none is added twice.
    for (size_t i = 0; i < doomed.size(); ++i) {
      for (const auto& [handle, w] : d.windows) {
        if (w.parent == doomed[i]) doomed.push_back(handle);
      }
    }
    for (uint64_t handle : doomed) {
      d.unlink(handle);
      d.windows.erase(handle);
      // No other window is chosen in its place, and no event is reported.
      if (d.foreground == handle) d.foreground = 0;
    }
    // Windows that were merely owned by a destroyed one survive without an owner, so no link to a
    // dead handle remains.
    for (auto& [handle, w] : d.windows) {
      if (std::find(doomed.begin(), doomed.end(), w.owner) != doomed.end()) w.owner = 0;
    }
    return true;
  });
}

bool isWindow(HWND window) {
  return read([&](Desktop& d) { return d.find(window) != nullptr; });
}

HWND getAncestor(HWND window, unsigned flags) {
  return read([&](Desktop& d) -> HWND {
    Window* w = d.find(window);
    if (!w) {
      fail(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // For a top-level window this is the handle of value 0, without an error being set.
    if (flags == GA_PARENT) return windowFromValue(w->parent);
    if (flags == GA_ROOT) return windowFromValue(d.rootOf(w->handle));
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  });
}

HWND setParent(HWND window, HWND parent) {
  return change([&](Desktop& d, std::vector<PendingEvent>& events) -> HWND {
    Window* w = d.find(window);
    if (!w || (parent && !d.find(parent))) {
      fail(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // A window cannot become a child of itself or of a window below it.
    for (uint64_t up = windowValue(parent); up != 0;) {
      if (up == w->handle) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      Window* above = d.findValue(up);
      up = above ? above->parent : 0;
    }
    uint64_t old = w->parent;
    w->parent = windowValue(parent);
    // A window that becomes a child leaves the z-order; for one that was a child already the
    // unlink does nothing. A child that becomes top-level enters behind the topmost windows,
    // because its flag is clear. A window that was and stays top-level keeps its place, as a
    // second insert would list it twice.
    if (parent) {
      d.unlink(w->handle);
      w->topmost = false;
    } else if (old != 0) {
      d.zOrder.insert(d.groupStart(w->topmost), w->handle);
    }
    d.event(events, EVENT_OBJECT_PARENTCHANGE, *w);
    return windowFromValue(old);
  });
}

int getWindowThreadProcessId(HWND window, int* processId) {
  return read([&](Desktop& d) {
    Window* w = d.find(window);
    if (!w) {
      fail(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // Written only on success; with an unknown window the caller's variable keeps its value.
    if (processId) *processId = w->processId;
    return w->threadId;
  });
}

int getWindowTextA(HWND window, char* text, int size) {
  return read([&](Desktop& d) {
    Window* w = d.find(window);
    if (!w) {
      fail(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (!text || size <= 0) return 0;
    // One byte is kept for the terminator: a title of 6 bytes read into a buffer of size 5 gives 4
    // bytes and a zero, and the result is 4.
    size_t count = std::min(w->title.size(), size_t(size - 1));
    std::memcpy(text, w->title.data(), count);
    text[count] = '\0';
    return int(count);
  });
}

bool setWindowTextA(HWND window, const char* text) {
  return change([&](Desktop& d, std::vector<PendingEvent>&) {
    Window* w = d.find(window);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE);
    w->title = text ? text : "";
    return true;
  });
}

HWND findWindowA(const char* className, const char* title) {
  return read([&](Desktop& d) -> HWND {
    // Windows here have no class, so a search by class name is refused instead of being silently
    // ignored.
    if (className || !title) {
      fail(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // Searches from the top and compares whole titles byte for byte, so of several equal titles
    // the frontmost wins. Children are not searched, and finding nothing sets no error.
    for (uint64_t handle : d.zOrder) {
      if (d.windows[handle].title == title) return windowFromValue(handle);
    }
    return nullptr;
  });
}

int64_t getWindowLongPtrA(HWND window, int index) {
  return read([&](Desktop& d) -> int64_t {
    Window* w = d.find(window);
    if (!w) {
      fail(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // 0 is also a valid answer, for a window that is not topmost or has no owner.
    if (index == GWL_EXSTYLE) return w->topmost ? WS_EX_TOPMOST : 0;
    if (index == GWLP_HWNDPARENT) return int64_t(w->owner);
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  });
}

int64_t setWindowLongPtrA(HWND window, int index, int64_t value) {
  return change([&](Desktop& d, std::vector<PendingEvent>&) -> int64_t {
    Window* w = d.find(window);
    if (!w) {
      fail(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // Only the owner can be set here; the topmost state changes through setWindowPos, which moves
    // the window in the z-order along with it. An owner must exist, and 0 removes it.
    if (index != GWLP_HWNDPARENT || (value != 0 && !d.findValue(uint64_t(value)))) {
      fail(ERROR_INVALID_PARAMETER);
      return 0;
    }
    int64_t old = int64_t(w->owner);
    w->owner = uint64_t(value);
    return old;
  });
}

// Position and size are ignored; only the z-order, the topmost flag and the activation are
// handled. The placement constants are compared before the value is looked up as a window, and a
// failed lookup returns before anything has changed.
bool setWindowPos(HWND window, HWND insertAfter, int, int, int, int, unsigned flags) {
  return change([&](Desktop& d, std::vector<PendingEvent>& events) {
    Window* w = d.find(window);
    if (!w || !d.topLevel(*w)) return fail(ERROR_INVALID_WINDOW_HANDLE);
    const uint64_t place = windowValue(insertAfter);
    if (insertAfter == HWND_TOPMOST) {
      w->topmost = true;
      d.toTopOfGroup(*w);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->topmost = false;
      d.toTopOfGroup(*w);
    } else if (insertAfter == HWND_TOP) {
      // The flag is kept, so an ordinary window rises only to just below the topmost ones.
      d.toTopOfGroup(*w);
    } else if (insertAfter == HWND_BOTTOM) {
      // The last place belongs to the ordinary group, so the flag has to go for topmost windows to
      // stay in front.
      w->topmost = false;
      d.unlink(w->handle);
      d.zOrder.push_back(w->handle);
    } else {
      Window* above = d.findValue(place);
      if (!above || !d.topLevel(*above)) return fail(ERROR_INVALID_WINDOW_HANDLE);
      // Placing a window after itself leaves the order alone. Without this test the unlink would
      // remove the very entry that is searched for next, and std::next would step past the end.
      if (place != w->handle) {
        d.unlink(w->handle);
        auto at = std::find(d.zOrder.begin(), d.zOrder.end(), place);
        d.zOrder.insert(std::next(at), w->handle);
      }
      // With T1 and T2 topmost above N, placing N after T1 gives T1, N, T2 and makes N topmost;
      // placing T1 after T2 gives T2, T1, N and takes the flag from T1.
      auto self = std::find(d.zOrder.begin(), d.zOrder.end(), w->handle);
      auto below = std::next(self);
      // The group is the one of the window below; at the border of the groups (or at the
      // bottom) the window is not topmost. The topmost windows stay in front either way.
      w->topmost = below != d.zOrder.end() && d.windows[*below].topmost;
    }
    // makeForeground is not used because it would raise the window to the top of its group and
    // undo the placement.
    if (!(flags & SWP_NOACTIVATE)) {
      d.foreground = w->handle;  // activated where it was placed
      d.event(events, EVENT_SYSTEM_FOREGROUND, *w);
    }
    return true;
  });
}

HWND getTopWindow(HWND window) {
  return read([&](Desktop& d) -> HWND {
    if (window) {
      fail(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return d.zOrder.empty() ? nullptr : windowFromValue(d.zOrder.front());
  });
}

HWND getWindow(HWND window, unsigned command) {
  return read([&](Desktop& d) -> HWND {
    Window* w = d.find(window);
    if (!w || !d.topLevel(*w)) {
      fail(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // The entry is always found, since the window was just checked to be top-level. Running off
    // either end of the order gives null without an error.
    auto at = std::find(d.zOrder.begin(), d.zOrder.end(), w->handle);
    if (command == GW_HWNDNEXT) {
      auto next = std::next(at);
      return next == d.zOrder.end() ? nullptr : windowFromValue(*next);
    }
    if (command == GW_HWNDPREV) {
      return at == d.zOrder.begin() ? nullptr : windowFromValue(*std::prev(at));
    }
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  });
}

// An unknown handle answers false and leaves the last error alone, as in the two queries that
// follow.
bool isWindowVisible(HWND window) {
  return read([&](Desktop& d) {
    Window* w = d.find(window);
    return w && w->visible;
  });
}

bool isWindowEnabled(HWND window) {
  return read([&](Desktop& d) {
    Window* w = d.find(window);
    return w && w->enabled;
  });
}

bool isIconic(HWND window) {
  return read([&](Desktop& d) {
    Window* w = d.find(window);
    return w && w->iconic;
  });
}

bool enableWindow(HWND window, bool enable) {
  return change([&](Desktop& d, std::vector<PendingEvent>& events) {
    Window* w = d.find(window);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE);
    // The result tells whether the window was disabled before, not whether the call succeeded;
    // false is also the answer for an unknown window.
    bool wasDisabled = !w->enabled;
    if (w->enabled != enable) {
      w->enabled = enable;
      d.event(events, EVENT_OBJECT_STATECHANGE, *w);
    }
    return wasDisabled;
  });
}

bool showWindow(HWND window, int command) {
  return change([&](Desktop& d, std::vector<PendingEvent>& events) {
    Window* w = d.find(window);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE);
    // Read before the switch, because the result is the earlier visibility and not the new one.
    const bool wasVisible = w->visible;
    // Both helpers report an event only on a real change. Restoring a hidden, minimized window
    // reports a show and then the end of minimizing; restoring it again reports nothing.
    auto setVisible = [&](bool visible) {
      if (w->visible == visible) return;
      w->visible = visible;
      d.event(events, visible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, *w);
    };
    auto setIconic = [&](bool iconic) {
      if (w->iconic == iconic) return;
      w->iconic = iconic;
      d.event(events, iconic ? EVENT_SYSTEM_MINIMIZESTART : EVENT_SYSTEM_MINIMIZEEND, *w);
    };
    switch (command) {
      case SW_HIDE:
        setVisible(false);
        break;
      case SW_SHOW:
        setVisible(true);
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        setVisible(true);
        setIconic(false);
        break;
      case SW_MINIMIZE:
        setIconic(true);
        break;
      case SW_SHOWMINIMIZED:
        setVisible(true);
        setIconic(true);
        break;
      default:
        return fail(ERROR_INVALID_PARAMETER);
    }
    return wasVisible;
  });
}

HWND getForegroundWindow() {
  return read([&](Desktop& d) { return windowFromValue(d.foreground); });
}

bool setForegroundWindow(HWND window) {
  return change([&](Desktop& d, std::vector<PendingEvent>& events) {
    Window* w = d.find(window);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE);
    d.makeForeground(*w, events);
    return true;
  });
}

void notifyWinEvent(uint32_t event, HWND window, int32_t idObject, int32_t idChild) {
  // The caller's own ids stand in when the window is unknown, so the event is still sent and
  // filters by process or thread have something to match.
  int processId = currentProcessId();
  int threadId = currentThreadId();
  read([&](Desktop& d) {
    if (Window* w = d.find(window)) {
      processId = w->processId;
      threadId = w->threadId;
    }
    return 0;
  });
  // Called after read has returned, because deliver takes the lock itself.
  deliver({{event, windowValue(window), idObject, idChild, processId, threadId}});
}

HWINEVENTHOOK setWinEventHook(uint32_t eventMin, uint32_t eventMax, void*, WINEVENTPROC procedure,
                              int processId, int threadId, uint32_t) {
  if (!procedure || eventMin > eventMax) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Obtained before the lock is taken and before the hook is listed, so deliver has a thread to
  // post to from the first matching event on.
  const int deliveryThread = ensureThreadQueue();
  return read([&](Desktop& d) {
    Hook hook;
    // Ids start at 1 and are not reused, so a null handle never names a hook and an old one never
    // names a newer hook.
    hook.id = d.nextHookId++;
    hook.eventMin = eventMin;
    hook.eventMax = eventMax;
    hook.processId = processId;
    hook.threadId = threadId;
    hook.deliveryThread = deliveryThread;
    hook.procedure = std::make_shared<const WINEVENTPROC>(std::move(procedure));
    hook.live = std::make_shared<std::atomic<bool>>(true);
    d.hooks.push_back(hook);
    return reinterpret_cast<HWINEVENTHOOK>(uintptr_t(hook.id));
  });
}

bool unhookWinEvent(HWINEVENTHOOK hook) {
  return read([&](Desktop& d) {
    const uint64_t id = uint64_t(reinterpret_cast<uintptr_t>(hook));
    auto it =
        std::find_if(d.hooks.begin(), d.hooks.end(), [&](const Hook& h) { return h.id == id; });
    if (it == d.hooks.end()) return fail(ERROR_INVALID_PARAMETER);
    // Tasks already posted hold the same flag and skip the call once they see it cleared. A
    // procedure that is running at this moment is not waited for, so it may still finish after
    // this returns.
    it->live->store(false, std::memory_order_release);
    d.hooks.erase(it);
    return true;
  });
}

}  // namespace plat
