/*
 * Reads the steady clock, which changes to the wall time do not move, and sleeps or yields the
 * calling thread.
 */
#include "plat/Time.h"

#include <chrono>
#include <thread>

namespace plat {

uint64_t tickCount() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepMs(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace plat
