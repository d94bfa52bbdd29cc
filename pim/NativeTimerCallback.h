// The interface of a timer that calls back on the thread that owns it.
#pragma once

namespace TarnCef {

class NativeTimerCallback {
 public:
  virtual ~NativeTimerCallback() = default;
  // Called by the timer on its owner thread.
  virtual void tick() = 0;
  // Starts the timer with the period in seconds, or changes the period of the running timer.
  virtual void start(double seconds) = 0;
  // Stops the timer; nothing when it does not run.
  virtual void stop() = 0;
};

}  // namespace TarnCef
