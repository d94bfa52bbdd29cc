// Keeps the top-level windows of the UI program and the renderer's frame buffer floating above the
// host's main window, as tool windows of the host would:
// - while the host, or a program that owns one of the registered windows, is in front, the
//   registered windows that are enabled are topmost;
// - while another program is in front, or a menu of the host is open, or the host is disabled by a
//   modal dialog, they stand directly above the host window and below the program in front;
// - while the host is minimised they are hidden (only those the keeper hid come back on restore).
//
// The keeper learns of focus, menu, minimise, state and parent changes through a window-event hook
// for every process, installed when the keeper is made; its reports arrive on the thread that made
// the keeper, only while that thread pumps its messages (the host's UI thread, which calls
// TarnCef_setParentWindow first and pumps in TarnCef_init and TarnCef_shutdown). Registered
// windows are never removed; a destroyed one is simply never met again in the z-order.
//
// Thread rules: addWindow also runs on the poll thread (the request parentBrowserWindow) while the
// hook reports run on the host's thread, so one mutex guards the host window, the registered
// windows and the process ids; it is held while the keeper moves windows, never while it waits.
#pragma once

#include "plat/WindowRegistry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace TarnCef {

class FloatingWindowKeeper {
 public:
  struct RegisteredWindow {
    plat::HWND window = nullptr;
    bool hiddenByKeeper = false;
  };

  // The keeper of this process, made (with its hook) on the first call; never destroyed.
  static FloatingWindowKeeper& instance();

  // Installs the hook on the calling thread. A keeper made for a test removes it when destroyed.
  FloatingWindowKeeper();
  ~FloatingWindowKeeper();
  FloatingWindowKeeper(const FloatingWindowKeeper&) = delete;
  FloatingWindowKeeper& operator=(const FloatingWindowKeeper&) = delete;

  // The host window becomes the top-level window of the given one (the window itself when it has
  // none); the process ids of both join the set.
  void setHostWindow(plat::HWND window);
  plat::HWND hostWindow();

  // Registers a window and makes it topmost; 0 for a handle that is not a window. A window titled
  // "Tarn frame buffer" becomes the owner of the window titled "Render history settings", and the
  // result is that window's previous owner (0 when there is no such window).
  int64_t addWindow(plat::HWND window);

  // Topmost: every registered enabled window becomes topmost. Otherwise each one that is not
  // already above the host window (and not topmost) goes directly above it.
  void restack(bool topmost);
  // Hide: every registered window that is visible and not minimised is hidden and marked. Show:
  // every marked window is shown again and unmarked.
  void setHidden(bool hide);
  // The registered windows met walking the top-level windows from the top (bottom first:
  // reversed).
  std::vector<RegisteredWindow> collectInZOrder(bool bottomFirst);

  // The hook's report: see the class comment for what each event does.
  void onWinEvent(uint32_t event, plat::HWND window);

  bool menuOpen();
  std::set<int> processIds();

 private:
  void restackLocked(bool topmost);
  void setHiddenLocked(bool hide);
  std::vector<RegisteredWindow*> collectLocked(bool bottomFirst);

  std::recursive_mutex mutex_;
  plat::HWND host_ = nullptr;
  std::map<plat::HWND, RegisteredWindow> windows_;
  std::set<int> processIds_;
  bool menuOpen_ = false;
  plat::HWINEVENTHOOK hook_ = nullptr;
};

// The title a frame-buffer window carries, and the window it then takes as owned.
constexpr const char* kFrameBufferTitle = "Tarn frame buffer";
constexpr const char* kHistorySettingsTitle = "Render history settings";
// How much of a window's title is read (GetWindowTextA with a buffer of 32 bytes).
constexpr int kWindowTitleBuffer = 32;

}  // namespace TarnCef
