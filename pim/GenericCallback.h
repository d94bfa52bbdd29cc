// A unit of work that the scene-event poller runs on the Ruby thread.
#pragma once

class GenericCallback {
 public:
  virtual ~GenericCallback() = default;
  // Runs the work. The result is 0, or the state of a Ruby non-local exit (an exception other than
  // StandardError, a throw) that the work left pending instead of jumping through the poller: the
  // poller resumes it (Tarn.send_pending_events) or drops it (dropJump).
  virtual int invoke() = 0;
  // Forgets the pending exit that invoke reported (its state): called when nobody resumes it.
  virtual void dropJump(int state) { (void)state; }
};
