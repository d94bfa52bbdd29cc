// A module that links the platform layer on its own, as tarncefapi.so and each extension module
// do: built twice (two separate copies of everything it links statically), the tests seed the C
// runtime's generator through one copy and draw through the other.
#include "plat/CrtRand.h"

extern "C" __attribute__((visibility("default"))) void crt_side_seed(unsigned seed) {
  plat::crtSrand(seed);
}

extern "C" __attribute__((visibility("default"))) int crt_side_draw() { return plat::crtRand(); }
