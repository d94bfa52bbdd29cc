/*
 * Reacts to window events by restacking, hiding or showing a registered set of windows relative to
 * the host window. onWinEvent filters the events, works out from the foreground process and the
 * menu state whether the windows should be topmost, and passes that to restackLocked, which takes
 * them in z-order from collectLocked. Methods ending in Locked expect the caller to hold the
 * mutex.
 */
#include "bridge/FloatingWindowKeeper.h"

#include <algorithm>
#include <cstring>

namespace TarnCef {

namespace {

using namespace plat;

constexpr unsigned kQuietMove = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;

int processOf(HWND window) {
  int pid = 0;
  getWindowThreadProcessId(window, &pid);
  return pid;
}

bool isTopmost(HWND window) {
  return (getWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// A window that is already topmost is left alone, so its place among the others does not change.
// When the quiet move does not take, it is repeated without SWP_NOACTIVATE, which may activate the
// window.
void makeTopmost(HWND window) {
  if (isTopmost(window)) return;
  setWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kQuietMove);
  if (!isTopmost(window)) setWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// True when the window is the host window or stands above it.
bool aboveHost(HWND window, HWND host) {
  for (HWND at = host; at; at = getWindow(at, GW_HWNDPREV)) {
    if (at == window) return true;
  }
  return false;
}

bool handledEvent(uint32_t event) {
  switch (event) {
    case EVENT_SYSTEM_FOREGROUND:
    case EVENT_SYSTEM_MENUSTART:
    case EVENT_SYSTEM_MENUEND:
    case EVENT_SYSTEM_CAPTURESTART:
    case EVENT_SYSTEM_SWITCHEND:
    case EVENT_SYSTEM_MINIMIZESTART:
    case EVENT_SYSTEM_MINIMIZEEND:
    case EVENT_OBJECT_STATECHANGE:
    case EVENT_OBJECT_PARENTCHANGE:
      return true;
    default:
      return false;
  }
}

}  // namespace

FloatingWindowKeeper& FloatingWindowKeeper::instance() {
  static FloatingWindowKeeper* keeper = new FloatingWindowKeeper;
  return *keeper;
}

FloatingWindowKeeper::FloatingWindowKeeper() {
  hook_ = setWinEventHook(
      EVENT_SYSTEM_SOUND, EVENT_MAX, nullptr,
      [this](HWINEVENTHOOK, uint32_t event, HWND window, int32_t, int32_t, int, uint32_t) {
        onWinEvent(event, window);
      },
      0, 0, WINEVENT_OUTOFCONTEXT);
}

FloatingWindowKeeper::~FloatingWindowKeeper() {
  if (hook_) unhookWinEvent(hook_);
}

void FloatingWindowKeeper::setHostWindow(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  host_ = window;
  processIds_.insert(processOf(window));
  HWND root = getAncestor(window, GA_ROOT);
  if (!root) return;
  processIds_.insert(processOf(root));
  host_ = root;
}

HWND FloatingWindowKeeper::hostWindow() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return host_;
}

int64_t FloatingWindowKeeper::addWindow(HWND window) {
  if (!isWindow(window)) return 0;
  {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Registering a window again keeps the first entry with its hiddenByKeeper mark, so a window
    // hidden by the keeper can still be shown later.
    windows_.emplace(window, RegisteredWindow{window, false});
    setWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kQuietMove);
    processIds_.insert(processOf(window));
  }
  char title[kWindowTitleBuffer] = {};
  getWindowTextA(window, title, kWindowTitleBuffer);
  // At most 31 characters are read, so the 17-character title is found only if it starts within
  // the first 15.
  if (!std::strstr(title, kFrameBufferTitle)) return 0;
  HWND history = findWindowA(nullptr, kHistorySettingsTitle);
  if (!history) return 0;
  return setWindowLongPtrA(history, GWLP_HWNDPARENT, int64_t(windowValue(window)));
}

// The walk stops once every registered window is met; a destroyed one makes it run to the end. The
// pointers lead into windows_ and are meant for use under the mutex.
std::vector<FloatingWindowKeeper::RegisteredWindow*> FloatingWindowKeeper::collectLocked(
    bool bottomFirst) {
  std::vector<RegisteredWindow*> found;
  for (HWND at = getTopWindow(nullptr); at && found.size() < windows_.size();
       at = getWindow(at, GW_HWNDNEXT)) {
    auto it = windows_.find(at);
    if (it != windows_.end()) found.push_back(&it->second);
  }
  if (bottomFirst) std::reverse(found.begin(), found.end());
  return found;
}

std::vector<FloatingWindowKeeper::RegisteredWindow> FloatingWindowKeeper::collectInZOrder(
    bool bottomFirst) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::vector<RegisteredWindow> out;
  for (RegisteredWindow* w : collectLocked(bottomFirst)) out.push_back(*w);
  return out;
}

void FloatingWindowKeeper::restack(bool topmost) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  restackLocked(topmost);
}

void FloatingWindowKeeper::restackLocked(bool topmost) {
  // Each raised window lands above the one before, so going bottom first keeps their order. In the
  // other case each lands directly above the host, so the walk goes top first: with X above the
  // host and A above B, moving A gives X, A, host, and moving B then gives X, A, B, host.
  for (RegisteredWindow* w : collectLocked(topmost)) {
    if (topmost && isWindowEnabled(w->window)) {
      makeTopmost(w->window);
      continue;
    }
    if (!isTopmost(w->window) && aboveHost(w->window, host_)) continue;
    setWindowPos(w->window, getWindow(host_, GW_HWNDPREV), 0, 0, 0, 0, kQuietMove);
  }
}

void FloatingWindowKeeper::setHidden(bool hide) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  setHiddenLocked(hide);
}

void FloatingWindowKeeper::setHiddenLocked(bool hide) {
  for (RegisteredWindow* w : collectLocked(false)) {
    if (hide) {
      // A window that is already hidden gets no new mark, so the later show does not bring up one
      // hidden for another reason. Repeated hides leave existing marks alone.
      if (isWindowVisible(w->window) && !isIconic(w->window)) {
        w->hiddenByKeeper = true;
        showWindow(w->window, SW_HIDE);
      }
    } else if (w->hiddenByKeeper) {
      w->hiddenByKeeper = false;
      showWindow(w->window, SW_SHOWNORMAL);
    }
  }
}

void FloatingWindowKeeper::onWinEvent(uint32_t event, HWND window) {
  if (!handledEvent(event)) return;
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  HWND host = host_;
  // The foreground event names the new front window itself, so that window is used instead of
  // asking for it.
  HWND foreground = event == EVENT_SYSTEM_FOREGROUND ? window : getForegroundWindow();
  const int foregroundProcess = processOf(foreground);
  const int hostProcess = processOf(host);
  switch (event) {
    case EVENT_OBJECT_STATECHANGE:
      if (window != host) return;
      break;
    case EVENT_OBJECT_PARENTCHANGE:
      if (window != host) return;
      if (HWND root = getAncestor(host, GA_ROOT)) {
        processIds_.insert(processOf(root));
        host_ = root;
      }
      break;
    case EVENT_SYSTEM_MINIMIZESTART:
      if (window == host) setHiddenLocked(true);
      break;
    case EVENT_SYSTEM_MINIMIZEEND:
      if (window == host) setHiddenLocked(false);
      break;
    default:
      break;
  }
  // Reads host_ and not the local host, because a parent change above may have replaced it.
  bool topmost = isWindowEnabled(host_) && processIds_.count(foregroundProcess) != 0;
  if (event == EVENT_SYSTEM_MENUSTART || event == EVENT_SYSTEM_MENUEND) {
    // Menus of other processes are ignored. While a host menu is open, the branch below forces
    // other events to non-topmost, so a focus change cannot lift the windows over the menu; the
    // end of the menu makes them topmost again.
    if (foregroundProcess != hostProcess) return;
    menuOpen_ = event == EVENT_SYSTEM_MENUSTART;
    topmost = !menuOpen_;
  } else if (menuOpen_) {
    topmost = false;
  }
  restackLocked(topmost);
}

bool FloatingWindowKeeper::menuOpen() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return menuOpen_;
}

std::set<int> FloatingWindowKeeper::processIds() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return processIds_;
}

}  // namespace TarnCef
