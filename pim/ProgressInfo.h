// Render progress and renderer log lines for the UI window "assetEditor": the texts of the UI
// action "updateProgress". A report with a new status text goes out at once; log lines wait in a
// queue that the 500 ms timer sends with the current percentage; the end of a render sends
// "Finished".
//
// Threads: the object is made and destroyed on the Ruby thread, whose messages deliver the timer
// (WindowsTimerCallback). onProgress and onLogMessage run on renderer threads, tick on the Ruby
// thread from the timer and on renderer threads through finish and the sequence end. One lock
// guards the status text, the two numbers and the queued lines; tick and onProgress hold it while
// they build and send their text, so reports and ticks never interleave. stop (of the timer) is
// never called under the lock: a stop from a renderer thread waits for a running tick.
#pragma once

#include "pim/WindowsTimerCallback.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace TarnCef {

class ProgressInfo : public WindowsTimerCallback {
 public:
  // Inactive, numbers 0, no status text, no lines; the timer does not run.
  ProgressInfo() = default;
  ~ProgressInfo() override;

  // Nothing while inactive or while total is 0. Otherwise sends {"percentage":P} (P = current × 100
  // / total, not capped), with "message" holding the queued lines (each escaped once more) when
  // there are any; the lines are then gone.
  void tick() override;

  // The renderer's progress report (the user data is the ProgressInfo): nothing for null user data
  // or while inactive. Keeps current and total; a message equal to the status text sends nothing;
  // otherwise the previous status text and "\r\n" go to the debugger output, {"status":"S",
  // "percentage":Q} is sent (Q capped at 100, 0 for total 0) and the message becomes the status.
  static void onProgress(Tarn::TarnRenderer* renderer, const char* message, int current, int total,
                         void* userData);
  // The renderer's log line: nothing for a null or empty message; the message and "\r\n" go to the
  // debugger output. Nothing more for null user data or while inactive. Otherwise the line is
  // trimmed (blanks, CR and LF at its end, then CR and LF at its start); a line beginning with
  // "The 'linear workflow'" is dropped, any other is queued as {"level":N,"message":"M"} and a line
  // feed.
  static void onLogMessage(Tarn::TarnRenderer* renderer, const char* message, int level,
                           void* userData);

  // Stops the timer, ticks once, sends {"status":"Finished","percentage":100.0} (with
  // "isSequenceDone" as the renderer reports it when one is given), then both numbers are 0. The
  // active flag stays.
  void finish(Tarn::TarnRenderer* renderer);

  // Sets the active flag; with a renderer, attaches onProgress and onLogMessage to it with this
  // object as user data.
  void attach(Tarn::TarnRenderer* renderer, bool active);

  bool active() const { return active_.load(); }

  // The UI window and action the texts go to.
  static constexpr const char* kWindow = "assetEditor";
  static constexpr const char* kAction = "updateProgress";
  // Log lines that begin with this are not shown.
  static constexpr const char* kDroppedLogPrefix = "The 'linear workflow'";

 private:
  // Builds and sends the tick's text; caller holds the lock.
  void tickLocked();

  std::mutex lock_;
  std::string status_;
  double total_ = 0;
  double current_ = 0;
  std::atomic<bool> active_{false};
  std::vector<std::string> lines_;
};

// A double as a stream writes it by default: six significant digits, no trailing zeros.
std::string streamNumber(double value);

}  // namespace TarnCef
