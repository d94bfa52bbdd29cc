// The Windows C runtime's pseudo-random generator (15-bit results), with one process-wide state:
// state = state × 214013 + 2531011 (mod 2^32), result (state >> 16) & 0x7fff. The state lives in
// the shared library libplatcrt.so, so every library and module of a process that draws from it
// shares it, as they share the one C runtime on Windows.
#pragma once

#define PLAT_CRT_API __attribute__((visibility("default")))

namespace plat {

constexpr int CRT_RAND_MAX = 32767;

// Next value in 0..CRT_RAND_MAX; the sequence of the Windows runtime (seed 1: 41, 18467, 6334,
// ...).
PLAT_CRT_API int crtRand();

// Restarts the sequence from a seed. Before any call the seed is 1.
PLAT_CRT_API void crtSrand(unsigned seed);

}  // namespace plat
