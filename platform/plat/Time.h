// Tick count and sleeping.
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds of a monotonic clock (since an arbitrary start; never goes back).
uint64_t tickCount();

// Sleeps the calling thread for at least ms milliseconds; 0 only yields.
void sleepMs(uint32_t ms);

}  // namespace plat
