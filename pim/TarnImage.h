// Tarn::TarnImage: a Ruby object wrapping a bitmap (TarnImageRecord): width, height (Integers) and
// bitmap (a new String of its bytes). Nothing in the module fills one: made from Ruby it answers
// 0, 0 and an empty String. Methods of an object without its record raise ArgumentError
// "invalid self".
#pragma once

#include "pim/RubyApi.h"

namespace pim {

void defineTarnImageClass(VALUE tarn);

}  // namespace pim
