#include "plat/CrtRand.h"

#include <pthread.h>

#include <cstdint>
#include <mutex>

namespace plat {

namespace {
std::mutex g_randLock;
uint32_t g_randState = 1;

// A fork takes the lock (held for two steps at a time, never while another is taken), so that a
// forked child never finds it held by a thread it lacks. This library stands apart from the
// platform library, so it has fork handlers of its own.
void takeRandLock() { g_randLock.lock(); }
void giveRandLock() { g_randLock.unlock(); }
[[maybe_unused]] const bool kRandLockHeldAcrossForks =
    pthread_atfork(&takeRandLock, &giveRandLock, &giveRandLock) == 0;
}  // namespace

int crtRand() {
  std::lock_guard<std::mutex> g(g_randLock);
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7fff);
}

void crtSrand(unsigned seed) {
  std::lock_guard<std::mutex> g(g_randLock);
  g_randState = seed;
}

}  // namespace plat
