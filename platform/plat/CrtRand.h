// The Windows C runtime's pseudo-random generator (15-bit results), with one process-wide state.
#pragma once

namespace plat {

constexpr int CRT_RAND_MAX = 32767;

// Next value in 0..CRT_RAND_MAX; the sequence of the Windows runtime (seed 1: 41, 18467, 6334,
// ...).
int crtRand();

// Restarts the sequence from a seed. Before any call the seed is 1.
void crtSrand(unsigned seed);

}  // namespace plat
