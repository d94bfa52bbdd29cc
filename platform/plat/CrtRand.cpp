#include "plat/CrtRand.h"

#include <cstdint>
#include <mutex>

namespace plat {

namespace {
std::mutex g_randLock;
uint32_t g_randState = 1;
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
