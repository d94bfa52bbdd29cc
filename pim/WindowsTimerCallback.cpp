/*
 * Runs a repeating tick on the thread that built the object; timerId_ holds the current timer, and
 * start and stop swap it atomically.
 */
#include "pim/WindowsTimerCallback.h"

#include "plat/MessageQueue.h"
#include "plat/Threads.h"

namespace TarnCef {

WindowsTimerCallback::WindowsTimerCallback() : ownerThread_(plat::ensureThreadQueue()) {}

WindowsTimerCallback::~WindowsTimerCallback() { stop(); }

void WindowsTimerCallback::start(double seconds) {
  if (plat::currentThreadId() != ownerThread_) {
    plat::postThreadTask(ownerThread_, [this, seconds] { start(seconds); });
    return;
  }
  double ms = seconds * 1000.0;
  if (!(ms >= 1.0)) ms = 1.0;                // also for NaN and negative periods
  // Clamped before the cast, since converting a double too large for uint32_t is undefined.
  if (ms > 4294967294.0) ms = 4294967294.0;  // below the wait-forever value
  const uint64_t id = plat::setTimer(uint32_t(ms), [this] { timerProcedure(this); });
  // The exchange hands each old id to one caller only, so a restart or a concurrent stop kills a
  // timer once.
  const uint64_t previous = timerId_.exchange(id);
  if (previous) plat::killTimer(previous);
}

void WindowsTimerCallback::stop() {
  const uint64_t id = timerId_.exchange(0);
  if (id) plat::killTimer(id);
}

void WindowsTimerCallback::timerProcedure(WindowsTimerCallback* object) {
  if (object) object->tick();
}

}  // namespace TarnCef
