// The C runtime's generator is one per process: two modules that each link the platform layer
// draw from the same state, as the library and the extension module share one C runtime on
// Windows.
#include "plat/CrtRand.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <memory>

namespace {

struct Closer {
  void operator()(void* handle) const { dlclose(handle); }
};
using Module = std::unique_ptr<void, Closer>;

// The runtime's formula, computed here.
int nextRand(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return int((state >> 16) & 0x7fff);
}

TEST(PlatCrtRandSharing, SeedInOneModuleDrawInAnother) {
  Module a(dlopen(PLAT_CRT_SIDE_A, RTLD_NOW | RTLD_LOCAL));
  Module b(dlopen(PLAT_CRT_SIDE_B, RTLD_NOW | RTLD_LOCAL));
  ASSERT_TRUE(a && b) << dlerror();
  auto seedA = reinterpret_cast<void (*)(unsigned)>(dlsym(a.get(), "crt_side_seed"));
  auto drawA = reinterpret_cast<int (*)()>(dlsym(a.get(), "crt_side_draw"));
  auto drawB = reinterpret_cast<int (*)()>(dlsym(b.get(), "crt_side_draw"));
  ASSERT_TRUE(seedA && drawA && drawB);

  for (unsigned seed : {1u, 0u, 12345u, 0xdeadbeefu}) {
    seedA(seed);
    uint32_t state = seed;
    // Draws alternate between the modules and this program: one sequence.
    for (int i = 0; i < 6; ++i) {
      const int expected = nextRand(state);
      const int got = i % 3 == 0 ? drawB() : i % 3 == 1 ? drawA() : plat::crtRand();
      EXPECT_EQ(got, expected) << "seed " << seed << ", draw " << i;
    }
  }
}

}  // namespace
