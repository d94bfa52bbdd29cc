// Integer and float arguments of the geometry classes, converted as Ruby converts them. Failures
// pass Ruby's own error (TypeError, RangeError) as RubyJump (RubyBoundary.h).
#pragma once

#include "pim/RubyApi.h"

#include <cstdint>

namespace pim {

// Ruby's integer conversion (to_int), as a 64-bit number.
int64_t rubyInteger(VALUE value);

// Ruby's integer conversion cut to its low 32 bits.
inline int32_t rubyInteger32(VALUE value) {
  return int32_t(uint32_t(uint64_t(rubyInteger(value))));
}

// Ruby's float conversion (Float()), narrowed to a 32-bit float.
float rubyFloat32(VALUE value);

}  // namespace pim
