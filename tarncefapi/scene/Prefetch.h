// Asks the processor to bring in the cache line of an address ahead of its use: for a loop over
// many records scattered on the heap, so that a step does not wait alone for memory it could have
// asked for several steps earlier.
#pragma once

namespace TarnCef {

inline void prefetchLine(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace TarnCef
