// Top-level windows of the desktop, with the calls and numbers of the Windows window API that the
// floating-window keeper uses, and a hook that reports window events (SetWinEventHook).
//
// The desktop is one registry per process. Windows of other programs are records whose process id
// is not this one: a test (or a host that mirrors another program's windows) makes them with
// createWindow, naming the process and, when it must match a handle the other program reported,
// the handle. Nothing is drawn; a record holds what the calls read and write: owning process and
// thread, parent (a child window has one and is not in the z-order), owner, title, visible,
// enabled, minimised (iconic) and topmost, and the place in the z-order.
//
// Z-order: one list of top-level windows, top first; the topmost windows always come before the
// others. SetWindowPos moves a window:
// - HWND_TOPMOST: it becomes topmost and goes to the top of the list;
// - HWND_NOTOPMOST: it stops being topmost and goes to the top of the other windows;
// - HWND_TOP: the top of its own group (topmost or not);
// - HWND_BOTTOM: it stops being topmost and goes to the bottom;
// - a window A: it goes directly below A (A itself: it stays where it is). It is then topmost only
//   when the window now below it is topmost too, so that a topmost window placed below the last
//   topmost window, or below any other window, loses its topmost state.
// Without SWP_NOACTIVATE the moved window also becomes the foreground window where it was placed.
//
// Events. The registry reports, as Windows does: EVENT_SYSTEM_FOREGROUND (setForegroundWindow,
// SetWindowPos without SWP_NOACTIVATE), EVENT_SYSTEM_MINIMIZESTART and EVENT_SYSTEM_MINIMIZEEND
// (ShowWindow minimising or restoring), EVENT_OBJECT_STATECHANGE (EnableWindow),
// EVENT_OBJECT_PARENTCHANGE (SetParent), EVENT_OBJECT_SHOW and EVENT_OBJECT_HIDE (ShowWindow), and
// whatever notifyWinEvent names (menus, mouse capture and task switching are not modelled, so a
// test reports them with notifyWinEvent). A hook's procedure runs on the thread that installed it,
// only while that thread pumps its message queue (MessageQueue.h), in the order the events came:
// WINEVENT_OUTOFCONTEXT, the only kind there is here. An event of a thread that installed a hook is
// delivered to that thread later, never from inside the call that caused it.
//
// Thread rules: every function may be called from any thread; the registry has one lock, never
// held while a hook procedure runs. Failures set lastError: ERROR_INVALID_WINDOW_HANDLE for a
// handle that is not a window, ERROR_INVALID_PARAMETER for a bad argument.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

struct WindowRecord;
using HWND = WindowRecord*;
struct WinEventHookRecord;
using HWINEVENTHOOK = WinEventHookRecord*;

// The handle whose value is the number, and the number of a handle (the handle's 8 bytes).
inline HWND windowFromValue(uint64_t value) { return reinterpret_cast<HWND>(uintptr_t(value)); }
inline uint64_t windowValue(HWND window) { return uint64_t(reinterpret_cast<uintptr_t>(window)); }

constexpr unsigned ERROR_INVALID_WINDOW_HANDLE = 1400;

// SetWindowPos: places.
inline HWND const HWND_TOP = windowFromValue(0);
inline HWND const HWND_BOTTOM = windowFromValue(1);
inline HWND const HWND_TOPMOST = windowFromValue(uint64_t(-1));
inline HWND const HWND_NOTOPMOST = windowFromValue(uint64_t(-2));
// SetWindowPos: flags (position and size are not kept, so only SWP_NOACTIVATE changes anything).
constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
constexpr unsigned SWP_NOACTIVATE = 0x0010;

// GetAncestor.
constexpr unsigned GA_PARENT = 1;
constexpr unsigned GA_ROOT = 2;
// GetWindow.
constexpr unsigned GW_HWNDNEXT = 2;
constexpr unsigned GW_HWNDPREV = 3;
// GetWindowLongPtr / SetWindowLongPtr.
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_EXSTYLE = -20;
constexpr int64_t WS_EX_TOPMOST = 0x00000008;
// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Window events.
constexpr uint32_t EVENT_MIN = 0x00000001;
constexpr uint32_t EVENT_MAX = 0x7FFFFFFF;
constexpr uint32_t EVENT_SYSTEM_SOUND = 0x0001;
constexpr uint32_t EVENT_SYSTEM_FOREGROUND = 0x0003;
constexpr uint32_t EVENT_SYSTEM_MENUSTART = 0x0004;
constexpr uint32_t EVENT_SYSTEM_MENUEND = 0x0005;
constexpr uint32_t EVENT_SYSTEM_CAPTURESTART = 0x0008;
constexpr uint32_t EVENT_SYSTEM_SWITCHEND = 0x0015;
constexpr uint32_t EVENT_SYSTEM_MINIMIZESTART = 0x0016;
constexpr uint32_t EVENT_SYSTEM_MINIMIZEEND = 0x0017;
constexpr uint32_t EVENT_OBJECT_SHOW = 0x8002;
constexpr uint32_t EVENT_OBJECT_HIDE = 0x8003;
constexpr uint32_t EVENT_OBJECT_STATECHANGE = 0x800A;
constexpr uint32_t EVENT_OBJECT_PARENTCHANGE = 0x800F;
constexpr uint32_t WINEVENT_OUTOFCONTEXT = 0x0000;
constexpr int32_t OBJID_WINDOW = 0;
constexpr int32_t CHILDID_SELF = 0;

// What a new window is. handle 0: the registry picks one; processId and threadId 0: the calling
// process and thread.
struct WindowSpec {
  uint64_t handle = 0;
  int processId = 0;
  int threadId = 0;
  HWND parent = nullptr;  // a child window (not in the z-order); null: a top-level window
  std::string title;
  bool visible = true;
  bool enabled = true;
  bool topmost = false;
};

// Makes a window. A top-level window goes to the top of its group in the z-order (without becoming
// the foreground window). Null with ERROR_INVALID_PARAMETER when the handle is taken or is one of
// the special values (0 to 1, -1, -2), or the parent is not a window.
HWND createWindow(const WindowSpec& spec);
// Removes the window and its children; windows it owned lose their owner. False for a handle that
// is not a window.
bool destroyWindow(HWND window);

bool isWindow(HWND window);
// The parent (GA_PARENT) or the top-level window above the window (GA_ROOT, the window itself for
// a top-level window); null for a handle that is not a window.
HWND getAncestor(HWND window, unsigned flags);
// Makes the window a child of the parent (null: a top-level window, placed at the top of its
// group) and reports EVENT_OBJECT_PARENTCHANGE. The old parent, or null with lastError.
HWND setParent(HWND window, HWND parent);
// The owning thread's id, and the process id into *processId (may be null); 0 for a handle that
// is not a window.
int getWindowThreadProcessId(HWND window, int* processId);
// Copies at most size - 1 bytes of the title and a terminating zero; the count copied (0 for a
// handle that is not a window or a size of 0).
int getWindowTextA(HWND window, char* text, int size);
bool setWindowTextA(HWND window, const char* text);
// The first top-level window (top first) whose title equals the text; className must be null
// (windows have no classes here). Null when there is none.
HWND findWindowA(const char* className, const char* title);

// GWL_EXSTYLE: WS_EX_TOPMOST when the window is topmost, else 0. GWLP_HWNDPARENT: the owner's
// handle value. 0 for other indices (ERROR_INVALID_PARAMETER) or a handle that is not a window.
int64_t getWindowLongPtrA(HWND window, int index);
// GWLP_HWNDPARENT only: the owner becomes the window whose handle value is the number (0: none);
// returns the previous owner's value. 0 with lastError for anything else.
int64_t setWindowLongPtrA(HWND window, int index, int64_t value);

// Moves a top-level window in the z-order (see above). False for a handle that is not a top-level
// window, or an insert-after handle that is neither a special value nor a top-level window.
bool setWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
// The top window (GetTopWindow of the desktop; window must be null), then the next lower
// (GW_HWNDNEXT) or next higher (GW_HWNDPREV) top-level window; null at either end.
HWND getTopWindow(HWND window);
HWND getWindow(HWND window, unsigned command);

bool isWindowVisible(HWND window);
bool isWindowEnabled(HWND window);
bool isIconic(HWND window);
// Enables or disables the window; reports EVENT_OBJECT_STATECHANGE when that changes. Returns
// whether it was disabled before.
bool enableWindow(HWND window, bool enable);
// SW_HIDE, SW_SHOW, SW_SHOWNORMAL (shown, and restored when minimised), SW_MINIMIZE,
// SW_SHOWMINIMIZED (minimised and shown) and SW_RESTORE. Returns whether it was visible before.
bool showWindow(HWND window, int command);

HWND getForegroundWindow();
// The window becomes the foreground window: its top-level window goes to the top of its group and
// EVENT_SYSTEM_FOREGROUND is reported for the window. False for a handle that is not a window.
bool setForegroundWindow(HWND window);

// Reports an event about the window to the hooks (as a program reports its menus or its mouse
// capture).
void notifyWinEvent(uint32_t event, HWND window, int32_t idObject, int32_t idChild);

// The procedure of a hook: hook, event, window, object id, child id, the reporting thread's id, the
// time (tick count).
using WINEVENTPROC =
    std::function<void(HWINEVENTHOOK, uint32_t event, HWND window, int32_t idObject,
                       int32_t idChild, int eventThread, uint32_t eventTime)>;
// Installs a hook for the events from eventMin to eventMax of a process (0: every process) and a
// thread (0: every thread), delivered to the calling thread (see above); the module argument is
// kept for the Windows form and not used. Null with ERROR_INVALID_PARAMETER for an empty procedure
// or eventMin above eventMax.
HWINEVENTHOOK setWinEventHook(uint32_t eventMin, uint32_t eventMax, void* module,
                              WINEVENTPROC procedure, int processId, int threadId, uint32_t flags);
// Removes the hook: once it returns no new event reaches it (events already queued for the hook's
// thread are dropped when they come to run). False for an unknown hook.
bool unhookWinEvent(HWINEVENTHOOK hook);

}  // namespace plat
