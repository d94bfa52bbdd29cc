// A timer of the thread that constructs it: its ticks run on that thread, and only while that
// thread pumps its messages (plat/MessageQueue.h), as a Windows timer of a hidden window of the
// thread does.
//
// Thread rules: construct and destroy on the owner thread. start may be called from any thread:
// from another thread it is handed to the owner thread, which starts the timer when it next pumps
// (the object must then outlive that). stop is safe from any thread: once it returns no new tick
// starts (a tick already running on the owner thread finishes; stop from another thread waits for
// it).
#pragma once

#include "pim/NativeTimerCallback.h"

#include <atomic>
#include <cstdint>

namespace TarnCef {

class WindowsTimerCallback : public NativeTimerCallback {
 public:
  WindowsTimerCallback();
  ~WindowsTimerCallback() override;
  WindowsTimerCallback(const WindowsTimerCallback&) = delete;
  WindowsTimerCallback& operator=(const WindowsTimerCallback&) = delete;

  // Period: the seconds times 1000, truncated to whole milliseconds (at least 1).
  void start(double seconds) override;
  void stop() override;

  // True while a timer runs (its id is not 0).
  bool running() const { return timerId_.load() != 0; }
  // The thread whose messages deliver the ticks (plat::currentThreadId of the constructor).
  int ownerThread() const { return ownerThread_; }

  // The timer procedure: calls the object's tick (nothing for null).
  static void timerProcedure(WindowsTimerCallback* object);

 private:
  std::atomic<uint64_t> timerId_{0};
  const int ownerThread_;
};

}  // namespace TarnCef
