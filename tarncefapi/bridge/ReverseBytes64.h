// The eight bytes of a 64-bit number in the opposite order.
#pragma once

#include <cstdint>

namespace TarnCef {

inline uint64_t reverseBytes64(uint64_t value) { return __builtin_bswap64(value); }

}  // namespace TarnCef
