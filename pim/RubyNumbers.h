// Numbers from Ruby values. Failures throw RubyRaise (RubyBoundary.h).
#pragma once

#include "pim/RubyApi.h"

#include <cstdint>

namespace pim {

// A Fixnum's value, keeping its low 32 bits (2**31 gives -2147483648); any other value (a Bignum
// and a Float included) raises StandardError "Expected Fixnum but got <type name>".
int32_t toInt32(VALUE value);

// A Float's value; any other value (an Integer included) raises StandardError
// "Expected Float but got <type name>".
double toDouble(VALUE value);

}  // namespace pim
